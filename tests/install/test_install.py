"""Zelkrin installed like any other program: the install tree, the installed programs, the
desktop entry and manual pages, the Debian package, and the set-up script as a user."""

import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from requirements import not_here  # noqa: E402
from tool_output import run_tool  # noqa: E402

BUILD = os.environ.get("ZELKRIN_BUILD_DIR", "")
SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
VERSION = os.environ.get("ZELKRIN_VERSION", "")
# The library's soname and its package are named for the major version.
MAJOR = VERSION.split(".")[0]
LIBDIR = os.environ.get("ZELKRIN_LIBDIR", "lib")

# Every file an install puts under its prefix, and nothing else, by Debian package.
PACKAGES = {
    "zelkrin": [
        "bin/zelkrin",
        "bin/zelkrin-export",
        "share/applications/zelkrin.desktop",
        "share/doc/zelkrin/README.md",
        *[f"share/doc/zelkrin/docs/{name}" for name in sorted(os.listdir(
            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs")))],
        "share/doc/zelkrin/changelog.gz",
        "share/doc/zelkrin/copyright",
        "share/icons/hicolor/256x256/apps/zelkrin.png",
        "share/man/man1/zelkrin-export.1.gz",
        "share/man/man1/zelkrin.1.gz",
        "share/zelkrin/blender/zelkrin_toadstool.py",
    ],
    f"libzelkrin{MAJOR}": [
        f"{LIBDIR}/libzelkrin.so.{MAJOR}",
        f"{LIBDIR}/libzelkrin.so.{VERSION}",
        f"share/doc/libzelkrin{MAJOR}/changelog.gz",
        f"share/doc/libzelkrin{MAJOR}/copyright",
    ],
    "python3-zelkrin": [
        "lib/python3/dist-packages/zelkrin/__init__.py",
        "lib/python3/dist-packages/zelkrin/py.typed",
        "share/doc/python3-zelkrin/changelog.gz",
        "share/doc/python3-zelkrin/copyright",
    ],
    "libzelkrin-dev": [
        "include/zelkrin/limits.h",
        "include/zelkrin/mesh.h",
        "include/zelkrin/traits.h",
        "include/zelkrin/version.h",
        "include/zelkrin/zelkrin.h",
        "include/zelkrin/zelkrin_c.h",
        LIBDIR + "/cmake/Zelkrin/ZelkrinConfig.cmake",
        LIBDIR + "/cmake/Zelkrin/ZelkrinConfigVersion.cmake",
        LIBDIR + "/cmake/Zelkrin/ZelkrinTargets-relwithdebinfo.cmake",
        LIBDIR + "/cmake/Zelkrin/ZelkrinTargets.cmake",
        LIBDIR + "/libzelkrin.so",
        LIBDIR + "/pkgconfig/zelkrin.pc",
        "share/doc/libzelkrin-dev/changelog.gz",
        "share/doc/libzelkrin-dev/copyright",
    ],
}
INSTALLED = sorted(f for files in PACKAGES.values() for f in files)
ICON = "share/icons/hicolor/256x256/apps/zelkrin.png"
DESKTOP_ENTRY = "share/applications/zelkrin.desktop"
PAGES = ["share/man/man1/zelkrin.1.gz", "share/man/man1/zelkrin-export.1.gz"]


def run(*args, **kwargs):
    kwargs.setdefault("timeout", 300)
    return run_tool(list(args), **kwargs)


def files_below(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


def lint_messages(page):
    """mandoc -Tlint's messages for a page. mandoc finds the pages that one refers to only
    in the system's manual path, so the reference to a sibling not installed there yet is
    the one message let through."""
    out = run("mandoc", "-Tlint", page)
    kept = []
    for line in (out.stdout + out.stderr).splitlines():
        sibling = re.search(r"STYLE: referenced manual not found: Xr (zelkrin(-export)?) 1", line)
        if sibling and not os.path.exists(f"/usr/share/man/man1/{sibling.group(1)}.1.gz"):
            continue
        kept.append(line)
    return kept


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dest = tempfile.mkdtemp(prefix="zelkrin-destdir-")
        out = run("cmake", "--install", BUILD, "--prefix", "/usr",
                  env=dict(os.environ, DESTDIR=cls.dest))
        if out.returncode != 0:
            raise AssertionError(out.stdout + out.stderr)
        cls.prefix = os.path.join(cls.dest, "usr")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dest, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.prefix, name)

    def test_the_tree_holds_the_programs_library_pages_entry_icon_and_docs_only(self):
        self.assertEqual(files_below(self.dest), ["usr/" + f for f in INSTALLED])
        for program in ["bin/zelkrin", "bin/zelkrin-export"]:
            self.assertTrue(os.stat(self.path(program)).st_mode & stat.S_IXOTH)
        icon = harness.parse_ppm(subprocess.run(["convert", self.path(ICON), "-depth", "8",
                                                 "ppm:-"], capture_output=True, check=True,
                                                timeout=300).stdout)
        self.assertEqual((icon.width, icon.height), (256, 256))
        self.assertTrue(any(not harness.is_grey(p) for _, _, p in icon.lit()), "a coloured cap")
        # Its background is transparent: the corners' alpha is 0, the middle's 255.
        alpha = [run("convert", self.path(ICON), "-format", f"%[fx:int(255*p{{{x},{y}}}.a)]",
                     "info:").stdout for x, y in [(0, 0), (255, 255), (128, 128)]]
        self.assertEqual(alpha, ["0", "0", "255"])

    def test_the_installed_exporter_writes_a_model(self):
        with tempfile.TemporaryDirectory() as out:
            result = run(self.path("bin/zelkrin-export"), "--seed", "7",
                         os.path.join(out, "t.glb"))
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("wrote "))
            self.assertGreater(os.path.getsize(os.path.join(out, "t.glb")), 10000)

    def test_the_installed_viewer_opens_and_quits_with_q(self):
        display = harness.Display()
        self.addCleanup(display.close)
        harness.VIEWER = self.path("bin/zelkrin")
        viewer = harness.Viewer(display)
        self.addCleanup(viewer.close)
        viewer.key("q")
        self.assertEqual(viewer.wait_exit(), 0)

    def test_desktop_entry_validates_without_a_message(self):
        out = run("desktop-file-validate", self.path(DESKTOP_ENTRY))
        self.assertEqual((out.returncode, out.stdout + out.stderr), (0, ""))

    def test_manual_pages_lint_clean_and_read_correctly(self):
        for page in PAGES:
            with self.subTest(page):
                self.assertEqual(lint_messages(self.path(page)), [])
        def shown(page):  # as man -l prints it, white space folded
            out = run("man", "-l", self.path(page), env=dict(os.environ, MANWIDTH="80"))
            self.assertEqual(out.returncode, 0, out.stderr)
            return " ".join(out.stdout.split())

        exporter = shown(PAGES[1])
        for expected in ["zelkrin-export — write a seed's toadstool as glTF, OBJ, STL or PNG",
                         "[--seed S]", "[--generation N]", "[--count K]", "EXIT STATUS",
                         "2 A usage error", "EXAMPLES", "--seed 1797933600 cap.glb cap.obj"]:
            self.assertIn(expected, exporter)
        viewer = shown(PAGES[0])
        for expected in ["zelkrin — grow a random toadstool in a window", "“[r] Regenerate”",
                         "left-button drag", "EXIT STATUS", "prints nothing"]:
            self.assertIn(expected, viewer)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="zelkrin-deb-")
        made = run("cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                   "-B", cls.out)
        if made.returncode != 0:
            raise AssertionError(made.stdout + made.stderr)
        cls.debs = {f.split("_")[0]: os.path.join(cls.out, f) for f in os.listdir(cls.out)
                    if f.endswith(".deb")}
        cls.deb = cls.debs.get("zelkrin", "")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name, package="zelkrin"):
        return run("dpkg-deb", "--field", self.debs[package], name).stdout.strip()

    def test_one_package_per_component_each_holding_its_part_of_the_tree(self):
        self.assertEqual(sorted(self.debs), sorted(PACKAGES))
        for package, expected in PACKAGES.items():
            with self.subTest(package):
                listing = run("dpkg-deb", "--contents", self.debs[package]).stdout
                files = sorted(line.split()[-3 if " -> " in line else -1][len("./usr/"):]
                               for line in listing.splitlines() if not line.startswith("d"))
                self.assertEqual(files, sorted(expected))
                # The Python package holds no machine code.
                architecture = "all" if package == "python3-zelkrin" else "amd64"
                self.assertEqual(os.path.basename(self.debs[package]),
                                 f"{package}_{VERSION}_{architecture}.deb")

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "zelkrin")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Section"), "graphics")
        self.assertRegex(self.field("Maintainer"), r".+ <.+@.+>")
        description = self.field("Description").splitlines()
        self.assertEqual(description[0], "random toadstool viewer and exporter")
        self.assertIn("glTF, OBJ, STL for printers or a PNG picture",
                      " ".join(" ".join(description).split()))
        self.assertTrue(all(len(line) <= 80 for line in description))
        depends = self.field("Depends")
        for library in ["libglut3.12", "libopengl0", "libegl1", "zlib1g",
                        "libcairo2", "fonts-dejavu-core"]:
            self.assertIn(library, depends)
        self.assertNotIn("libzelkrin", depends, "the programs link the model statically")

    def test_the_library_packages_follow_debians_conventions(self):
        self.assertEqual(self.field("Section", f"libzelkrin{MAJOR}"), "libs")
        self.assertEqual(self.field("Section", "libzelkrin-dev"), "libdevel")
        self.assertEqual(self.field("Depends", "libzelkrin-dev"), f"libzelkrin{MAJOR} (= {VERSION})")
        self.assertIn("libstdc++6", self.field("Depends", f"libzelkrin{MAJOR}"))
        control = run("dpkg-deb", "--info", self.debs[f"libzelkrin{MAJOR}"], "shlibs").stdout
        self.assertEqual(" ".join(control.split()), f"libzelkrin {MAJOR} libzelkrin{MAJOR} (= {VERSION})")
        triggers = run("dpkg-deb", "--info", self.debs[f"libzelkrin{MAJOR}"], "triggers").stdout
        self.assertIn("activate-noawait ldconfig", triggers)
        for package in [f"libzelkrin{MAJOR}", "libzelkrin-dev"]:
            self.assertTrue(all(len(line) <= 80 for line in
                                self.field("Description", package).splitlines()))

    def test_packaging_builds_only_what_it_installs(self):
        with tempfile.TemporaryDirectory() as tmp:
            tree = os.path.join(tmp, "tree")
            configured = run("cmake", "-S", SOURCE, "-B", tree, "-DZELKRIN_TESTS=ON",
                             "-DZELKRIN_BENCHMARKS=ON", "-DZELKRIN_E2E=OFF")
            self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
            made = run("cpack", "-G", "DEB", "-B", os.path.join(tmp, "debs"), cwd=tree,
                       env=dict(os.environ, MAKEFLAGS=f"-j{os.cpu_count()}"), timeout=1200)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            self.assertEqual(len([f for f in os.listdir(os.path.join(tmp, "debs"))
                                  if f.endswith(".deb")]), len(PACKAGES))
            for unwanted in ["tests/model_tests", "tests/library_tests", "bench/model_bench"]:
                self.assertFalse(os.path.exists(os.path.join(tree, unwanted)), unwanted)

    def test_lintian_reports_no_error_and_no_warning(self):
        for package, deb in self.debs.items():
            with self.subTest(package):
                out = run("lintian", "--tag-display-limit", "0", deb)
                found = [line for line in out.stdout.splitlines() if line[:2] in ("E:", "W:")]
                self.assertEqual(found, [])

    def test_apt_installs_them_and_removes_every_file(self):
        if os.environ.get("CI") != "true" or os.geteuid() != 0:
            not_here("installing into the system runs only as root in a throwaway "
                     "environment (CI=true)")
        present = [p for p in PACKAGES if run("dpkg-query", "-W", "-f=${Status}", p).stdout
                   == "install ok installed"]
        self.assertEqual(present, [], "the packages are installed already")
        files = ["/usr/" + f for f in INSTALLED]
        pages = [f for f in files if "/man1/" in f]
        # Another apt (unattended upgrades, say) may hold the lock for a while.
        apt = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        try:
            installed = run(*apt, "install", *self.debs.values(), env=env, timeout=900)
            self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
            for f in files:
                self.assertTrue(os.path.lexists(f), f)
            self.assertEqual(run("zelkrin-export", "--version").stdout,
                             f"zelkrin-export {VERSION}\n")
            self.assertIn(f"libzelkrin.so.{MAJOR} ", run("ldconfig", "-p").stdout)
            # Debian's Python finds the package, which loads the system's library.
            grown = run("/usr/bin/python3", "-c", "import zelkrin; m = zelkrin.build_mesh("
                        "zelkrin.grow(7), detail=16); print(zelkrin.version(), "
                        "[p.name for p in m.parts], zelkrin.__file__)", cwd="/")
            self.assertEqual(grown.stdout, f"{VERSION} ['cap', 'spots', 'stem'] "
                             "/usr/lib/python3/dist-packages/zelkrin/__init__.py\n", grown.stderr)
            self.assertEqual(run("pkg-config", "--modversion", "zelkrin").stdout.strip(), VERSION)
            # The system's own folders are left out.
            self.assertEqual(run("pkg-config", "--cflags", "--libs", "zelkrin").stdout.split(),
                             ["-lzelkrin"])
            self.assert_the_consumer_builds_against_the_system()
            # mandoc looks pages up in its own database, which apt does not update.
            run("makewhatis", "-d", "/usr/share/man", *pages)
            for page in pages:
                out = run("mandoc", "-Tlint", page)
                self.assertEqual(out.stdout + out.stderr, "", page)
        finally:
            # The system as it was, whatever happened above.
            run("makewhatis", "-u", "/usr/share/man", *pages)
            removed = run(*apt, "purge", *PACKAGES, env=env, timeout=900)
        self.assertEqual(removed.returncode, 0, removed.stdout + removed.stderr)
        self.assertEqual([f for f in files if os.path.lexists(f)], [])

    def assert_the_consumer_builds_against_the_system(self):
        with tempfile.TemporaryDirectory() as tmp:
            obj = os.path.join(tmp, "t.obj")
            self.assertEqual(run("zelkrin-export", "-q", "--seed", "7", obj).returncode, 0)
            consumer = os.path.join(SOURCE, "tests", "library", "consumer")
            configured = run("cmake", "-S", consumer, "-B", os.path.join(tmp, "b"))
            self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
            built = run("cmake", "--build", os.path.join(tmp, "b"))
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            ran = run(os.path.join(tmp, "b", "consumer"), "7", "1", obj)
            self.assertEqual(ran.returncode, 0, ran.stdout + ran.stderr)


class SetUpScript(unittest.TestCase):
    def test_as_a_user_it_says_what_and_why_then_asks_sudo(self):
        with tempfile.TemporaryDirectory() as tmp:
            os.chmod(tmp, 0o755)
            packages = os.path.join(tmp, "packages.txt")
            with open(packages, "w") as f:
                f.write("# Build\ncmake\n# Something the tests need\nzelkrin-no-such-package\n")
            log = os.path.join(tmp, "sudo.log")
            fake = os.path.join(tmp, "bin")
            os.mkdir(fake)
            with open(os.path.join(fake, "sudo"), "w") as f:
                f.write(f'#!/bin/sh\necho "$@" >> {log}\n')
            os.chmod(os.path.join(fake, "sudo"), 0o755)
            os.chmod(tmp, 0o777)
            env = dict(os.environ, PATH=fake + ":" + os.environ["PATH"])
            command = ["bash", os.path.join(SOURCE, "tools", "install-deps.sh"), packages]
            if os.geteuid() == 0:
                command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                           *command]
            out = run(*command, env=env)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertIn("zelkrin-no-such-package", out.stdout)
            self.assertIn("Something the tests need", out.stdout)
            self.assertNotRegex(out.stdout, r"\bcmake\b", "installed ones are not listed")
            self.assertIn("through sudo", out.stdout)
            with open(log) as f:
                calls = f.read().splitlines()
            self.assertEqual(calls[0], "apt-get update -qq")
            self.assertTrue(calls[1].endswith("zelkrin-no-such-package"), calls)


if __name__ == "__main__":
    unittest.main()
