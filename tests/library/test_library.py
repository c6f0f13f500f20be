"""The library as its users get it: a DESTDIR install, an out-of-tree project that finds it
with find_package and another built through pkg-config, both growing toadstools on several
threads against the exporter's OBJ files; the library built alone, and inside another
project, without the packages that only the programs need; the header alone under strict
flags; a shared object that exports the public names only; and the C program's files,
traits and all, against the exporter's byte for byte."""

import lzma
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from requirements import missing
from tool_output import run_tool

BUILD = os.environ.get("ZELKRIN_BUILD_DIR", "")
EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
C_PROGRAM = os.environ.get("ZELKRIN_C_PROGRAM", "")
CXX = os.environ.get("ZELKRIN_CXX", "c++")
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", ".."))
# What only the programs look for: GLUT, EGL (through OpenGL), CLI11, and Cairo (through
# pkg-config).
PROGRAMS_PACKAGES = ["OpenGL", "GLUT", "CLI11", "PkgConfig"]
VERSION = os.environ.get("ZELKRIN_VERSION", "")
MAJOR = VERSION.split(".")[0]
SONAME = f"libzelkrin.so.{MAJOR}"
# The C interface of <zelkrin/zelkrin_c.h>, which the library exports beside the C++ one.
C_FUNCTIONS = sorted(re.findall(r"ZELKRIN_C_API [^(]*\b(zelkrin_[a-z_]+)\(", open(
    os.path.join(HERE, "..", "..", "include", "zelkrin", "zelkrin_c.h")).read()))
CASES = [("1797933600", "1"), ("7", "3"), ("4294967295", "12")]


def run(*args, **kwargs):
    kwargs.setdefault("timeout", 600)
    return run_tool(list(args), **kwargs)


class Library(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-library-")
        installed = run("cmake", "--install", BUILD, "--prefix", "/usr",
                        env=dict(os.environ, DESTDIR=os.path.join(cls.tmp, "dest")))
        if installed.returncode != 0:
            raise AssertionError(installed.stdout + installed.stderr)
        cls.prefix = os.path.join(cls.tmp, "dest", "usr")
        cls.libdir = os.path.join(cls.prefix, os.environ.get("ZELKRIN_LIBDIR", "lib"))
        cls.objs = []
        for seed, generation in CASES:
            obj = os.path.join(cls.tmp, f"{seed}-{generation}.obj")
            made = run(EXPORTER, "-q", "--seed", seed, "--generation", generation, obj)
            if made.returncode != 0:
                raise AssertionError(made.stderr)
            cls.objs += [seed, generation, obj]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_consumer(self, program, env=None):
        result = run(program, *self.objs, env=env or dict(os.environ, LD_LIBRARY_PATH=self.libdir))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f"{len(CASES)} toadstools grown on {len(CASES)} threads match", result.stdout)

    def configure_without_the_programs_packages(self, source, build, *definitions):
        """Configures `source` in `build` (in the main build's build type) where looking for
        any package that only the programs need is an error."""
        stubs = os.path.join(self.tmp, "find-stubs")
        os.makedirs(stubs, exist_ok=True)
        for package in PROGRAMS_PACKAGES:
            with open(os.path.join(stubs, f"Find{package}.cmake"), "w") as f:
                f.write('message(FATAL_ERROR "${CMAKE_FIND_PACKAGE_NAME} is looked for")\n')
        with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
            build_type = re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", f.read(), re.M).group(1)
        configured = run("cmake", "-S", source, "-B", build, f"-DCMAKE_MODULE_PATH={stubs}",
                         f"-DCMAKE_BUILD_TYPE={build_type}", f"-DCMAKE_CXX_COMPILER={CXX}",
                         *definitions)
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        jobs = max(1, len(os.sched_getaffinity(0)) // 2)
        built = run("cmake", "--build", build, "--parallel", str(jobs))
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)

    def installed_files(self, build, *arguments):
        dest = tempfile.mkdtemp(prefix="dest-", dir=self.tmp)
        installed = run("cmake", "--install", build, "--prefix", "/usr", *arguments,
                        env=dict(os.environ, DESTDIR=dest))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        return dest, sorted(os.path.relpath(os.path.join(folder, name), dest)
                            for folder, _, names in os.walk(dest) for name in names)

    def test_built_alone_it_needs_no_package_of_the_programs_and_installs_all_but_them(self):
        build = os.path.join(self.tmp, "library-alone")
        self.configure_without_the_programs_packages(SOURCE, build, "-DZELKRIN_PROGRAMS=OFF")
        dest, files = self.installed_files(build)
        _, everything = self.installed_files(BUILD)
        _, programs = self.installed_files(BUILD, "--component", "programs")
        self.assertGreater(len(programs), 2)
        self.assertEqual(files, sorted(set(everything) - set(programs)))
        consumer = os.path.join(self.tmp, "alone-consumer")
        prefix = os.path.join(dest, "usr")
        configured = run("cmake", "-S", os.path.join(HERE, "consumer"), "-B", consumer,
                         f"-DCMAKE_PREFIX_PATH={prefix}", f"-DCMAKE_CXX_COMPILER={CXX}")
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        built = run("cmake", "--build", consumer)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        libdir = os.path.join(prefix, os.environ.get("ZELKRIN_LIBDIR", "lib"))
        self.run_consumer(os.path.join(consumer, "consumer"),
                          dict(os.environ, LD_LIBRARY_PATH=libdir))

    def test_inside_another_project_it_builds_the_library_alone_and_installs_nothing(self):
        project = os.path.join(self.tmp, "garden")
        os.makedirs(project, exist_ok=True)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(garden LANGUAGES CXX)\n"
                    f"add_subdirectory({SOURCE} zelkrin)\nfind_package(Threads REQUIRED)\n"
                    f"add_executable(garden {os.path.join(HERE, 'consumer', 'consumer.cpp')})\n"
                    "target_link_libraries(garden PRIVATE Zelkrin::zelkrin Threads::Threads)\n")
        build = os.path.join(project, "build")
        self.configure_without_the_programs_packages(project, build)
        # The library that the program's run path names, in the build tree.
        self.run_consumer(os.path.join(build, "garden"),
                          {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"})
        self.assertEqual(self.installed_files(build)[1], [])
        self.assertFalse(os.path.exists(os.path.join(build, "CPackConfig.cmake")))

    def test_a_cmake_project_finds_the_package_and_gets_the_exporters_meshes(self):
        build = os.path.join(self.tmp, "cmake-consumer")
        configured = run("cmake", "-S", os.path.join(HERE, "consumer"), "-B", build,
                         f"-DCMAKE_PREFIX_PATH={self.prefix}", f"-DCMAKE_CXX_COMPILER={CXX}")
        self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
        built = run("cmake", "--build", build)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        self.run_consumer(os.path.join(build, "consumer"))

    def test_a_request_for_the_next_version_is_refused(self):
        project = os.path.join(self.tmp, "wants-next")
        os.makedirs(project, exist_ok=True)
        with open(os.path.join(project, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.16)\nproject(p LANGUAGES CXX)\n"
                    f"find_package(Zelkrin {int(MAJOR) + 1} CONFIG REQUIRED)\n")
        configured = run("cmake", "-S", project, "-B", os.path.join(project, "build"),
                         f"-DCMAKE_PREFIX_PATH={self.prefix}")
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn(VERSION, configured.stdout + configured.stderr)

    def test_pkg_config_leaves_out_the_systems_folders(self):
        flags = run("pkg-config", "--cflags", "--libs", "zelkrin",
                    env=dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.libdir, "pkgconfig")))
        self.assertEqual(flags.returncode, 0, flags.stderr)
        self.assertEqual(flags.stdout.split(), ["-lzelkrin"])

    def test_pkg_config_gives_what_builds_the_same_program_under_any_prefix(self):
        dest = os.path.join(self.tmp, "opt-dest")
        installed = run("cmake", "--install", BUILD, "--prefix", "/opt/zelkrin",
                        env=dict(os.environ, DESTDIR=dest))
        self.assertEqual(installed.returncode, 0, installed.stdout + installed.stderr)
        libdir = os.path.join(dest, "opt", "zelkrin", os.environ.get("ZELKRIN_LIBDIR", "lib"))
        flags = run("pkg-config", "--cflags", "--libs", "zelkrin",
                    env=dict(os.environ, PKG_CONFIG_PATH=os.path.join(libdir, "pkgconfig"),
                             PKG_CONFIG_SYSROOT_DIR=dest))
        self.assertEqual(flags.returncode, 0, flags.stderr)
        words = flags.stdout.split()
        self.assertIn("-lzelkrin", words)
        paths = {w[:2]: os.path.normpath(w[2:]) for w in words if w[:2] in ("-I", "-L")}
        self.assertEqual(paths, {"-I": os.path.join(dest, "opt", "zelkrin", "include"),
                                 "-L": libdir})
        program = os.path.join(self.tmp, "pkg-config-consumer")
        built = run(CXX, "-std=c++17", "-pthread", os.path.join(HERE, "consumer", "consumer.cpp"),
                    "-o", program, *words)
        self.assertEqual(built.returncode, 0, built.stderr)
        result = run(program, *self.objs, env=dict(os.environ, LD_LIBRARY_PATH=libdir))
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_documented_examples_compile_and_run(self):
        for page, heading in [("README.md", "**The library**"), ("docs/library.md", "# The library")]:
            with self.subTest(page):
                with open(os.path.join(HERE, "..", "..", page)) as f:
                    section = f.read().split(heading, 1)[1]
                self.assert_example_runs(section.split("```cpp\n", 1)[1].split("```", 1)[0])

    def assert_example_runs(self, example):
        example = example.splitlines()
        includes = [line for line in example if line.startswith("#include")]
        body = [line for line in example if not line.startswith("#include")]
        source = os.path.join(self.tmp, "example.cpp")
        with open(source, "w") as f:
            f.write("\n".join(includes) + "\nint main() {\n    std::uint32_t seed = 1797933600;\n"
                    "    int generation = 2;\n" + "\n".join(body) + "\n    return 0;\n}\n")
        program = os.path.join(self.tmp, "example")
        built = run(CXX, "-std=c++17", "-Wno-unused-value", source, "-o", program,
                    f"-I{os.path.join(self.prefix, 'include')}", f"-L{self.libdir}", "-lzelkrin")
        self.assertEqual(built.returncode, 0, built.stderr)
        ran = run(program, env=dict(os.environ, LD_LIBRARY_PATH=self.libdir))
        self.assertEqual(ran.returncode, 0, ran.stderr)

    def test_the_header_compiles_alone_under_strict_flags(self):
        header = os.path.join(self.prefix, "include", "zelkrin", "zelkrin.h")
        alone = os.path.join(self.tmp, "alone.cpp")
        with open(alone, "w") as f:
            f.write("#include <zelkrin/zelkrin.h>\n")
        for compiler, package in [("g++", "g++"), ("clang++", "clang")]:
            for standard in ["c++17", "c++20"]:
                with self.subTest(compiler=compiler, standard=standard):
                    if not shutil.which(compiler):
                        missing(f"{compiler} (Debian's {package})")
                    result = run(compiler, f"-std={standard}", "-Wall", "-Wextra", "-Werror",
                                 "-pedantic", "-fsyntax-only",
                                 f"-I{os.path.join(self.prefix, 'include')}", alone)
                    self.assertEqual(result.returncode, 0, result.stderr)
        # Every public header names only the standard library and its siblings.
        folder = os.path.dirname(header)
        for name in os.listdir(folder):
            with open(os.path.join(folder, name)) as f:
                includes = re.findall(r"#include\s*<([^>]+)>", f.read())
            own = [i for i in includes if i.startswith("zelkrin/")]
            self.assertTrue(all(os.path.exists(os.path.join(folder, "..", i)) for i in own), own)
            others = [i for i in includes if i not in own]
            # The C interface's header names C's own.
            allowed = {"stddef.h", "stdint.h"} if name.endswith("_c.h") else set()
            self.assertTrue(all(("/" not in i and "." not in i) or i in allowed
                                for i in others), (name, others))

    def abidiff_against(self, version):
        """abidiff's report of this library against a version's ABI, as abidw wrote it from
        that library's debug information; abidiff needs this one's too."""
        if not shutil.which("abidiff"):
            missing("abidiff (Debian's abigail-tools)")
        library = os.path.join(self.libdir, SONAME)
        if ".debug_info" not in run("readelf", "-S", "-W", library).stdout:
            missing("the library's debug information, from which abidiff reads its types "
                    "(CMAKE_BUILD_TYPE=Release leaves it out; RelWithDebInfo, as the test "
                    "command builds, or Debug has it)")
        reference = os.path.join(self.tmp, f"zelkrin-{version}.abi")
        with lzma.open(os.path.join(HERE, f"zelkrin-{version}.abi.xz")) as packed, \
                open(reference, "wb") as f:
            f.write(packed.read())
        return run("abidiff", "--suppressions", os.path.join(HERE, "abi.suppr"), reference,
                   library)

    def test_version_3_changed_the_options_and_raised_the_soname(self):
        # Against 2.0.0 (the library of 856d052): MeshOptions gained its origin, in what was
        # its padding, which a program built against 2.0.0 leaves undefined; the overloads
        # of a bare scale and a bare bool are templates of the header now.
        report = self.abidiff_against("2.0")
        incompatible = 8  # abidiff's exit status bit for an incompatible change
        self.assertTrue(report.returncode & incompatible, report.stdout + report.stderr)
        self.assertIn(f"SONAME changed from 'libzelkrin.so.2' to '{SONAME}'", report.stdout)
        self.assertRegex(report.stdout, r"in unqualified underlying type 'struct "
                                        r"zelkrin::MeshOptions'[^\n]*\n[^\n]*\n\s*1 data member "
                                        r"insertion:\n\s*'zelkrin::Origin origin'")
        removed = re.findall(r"\[D\] 'function [^']*'", report.stdout)
        self.assertEqual(len(removed), 3, removed)
        self.assertTrue(all("double)" in r or "bool)" in r for r in removed), removed)

    def test_version_4_changed_the_mesh_raised_the_soname_and_keeps_every_c_function(self):
        # Against 3.1.0 (the first with the C interface) and 3.2.0 (the last of soname 3):
        # Mesh gained the traits that its files record, so its size changed, and with it the
        # soname; no C function was taken away or changed.
        incompatible = 8  # abidiff's exit status bit for an incompatible change
        for version in ["3.1", "3.2"]:
            with self.subTest(version=version):
                report = self.abidiff_against(version)
                self.assertTrue(report.returncode & incompatible, report.stdout + report.stderr)
                self.assertIn(f"SONAME changed from 'libzelkrin.so.3' to '{SONAME}'",
                              report.stdout)
                self.assertRegex(report.stdout, r"'function zelkrin::Mesh zelkrin::buildMesh\("
                                                r"[^\n]*\n\s*return type changed:\n\s*type size "
                                                r"changed[^\n]*\n\s*1 data member insertion:\n"
                                                r"\s*'zelkrin::Traits traits'")
                self.assertNotRegex(report.stdout, r"\[[DC]\] 'function [^']*\bzelkrin_[a-z_]+\(")

    def test_an_incompatible_change_against_version_1_raised_the_soname(self):
        report = self.abidiff_against("1.0")
        incompatible = 8  # abidiff's exit status bit for an incompatible change
        self.assertTrue(report.returncode & incompatible, report.stdout + report.stderr)
        self.assertIn(f"SONAME changed from 'libzelkrin.so.1' to '{SONAME}'", report.stdout)
        self.assertRegex(report.stdout, r"'struct zelkrin::Part'[^\n]*\n\s*type size changed")
        self.assertIn("data member insertion:\n", report.stdout)
        self.assertIn("uvs", report.stdout)
        added = re.findall(r"\[A\] 'function [^']*zelkrin::[^']*'", report.stdout)
        # buildMesh and gltfBytes with their options, gltfLodBytes, stlBytes; then 3.2's
        # traits: grow with them, traitsOf, their JSON both ways and the presets.
        for name in ["zelkrin::buildMesh(const zelkrin::Toadstool&, const zelkrin::MeshOptions&)",
                     "zelkrin::gltfBytes(const zelkrin::Mesh&, const zelkrin::GltfOptions&)",
                     "zelkrin::gltfLodBytes", "zelkrin::stlBytes",
                     "zelkrin::grow(uint32_t, int, const zelkrin::Traits&)", "zelkrin::traitsOf",
                     "zelkrin::traitsJson", "zelkrin::traitsFromJson", "zelkrin::presetNames",
                     "zelkrin::presetTraits"]:
            self.assertEqual(len([a for a in added if name in a]), 1, (name, added))
        self.assertEqual(len(added), 10, added)

    def test_the_shared_object_has_its_soname_and_exports_only_the_public_names(self):
        library = os.path.join(self.libdir, SONAME)
        self.assertEqual(os.readlink(os.path.join(self.libdir, "libzelkrin.so")), SONAME)
        self.assertEqual(os.readlink(library), f"libzelkrin.so.{VERSION}")
        dynamic = run("readelf", "-d", library).stdout
        self.assertIn(f"Library soname: [{SONAME}]", dynamic)
        symbols = run("nm", "-DC", "--defined-only", library).stdout.splitlines()
        names = sorted({re.sub(r"\(.*", "", line.split(" ", 2)[2]) for line in symbols
                        if line.split(" ", 2)[1] in "TDBR"})
        self.assertEqual(names, ["zelkrin::Toadstool::Toadstool", "zelkrin::Toadstool::capColor",
                                 "zelkrin::Toadstool::hasTraitsOf",
                                 "zelkrin::Toadstool::linearCapColor",
                                 "zelkrin::buildMesh", "zelkrin::gltfBytes[abi:cxx11]",
                                 "zelkrin::gltfLodBytes[abi:cxx11]",
                                 "zelkrin::grow", "zelkrin::mtlText[abi:cxx11]",
                                 "zelkrin::objText", "zelkrin::presetNames[abi:cxx11]",
                                 "zelkrin::presetTraits", "zelkrin::stlBytes[abi:cxx11]",
                                 "zelkrin::traitsFromJson", "zelkrin::traitsJson[abi:cxx11]",
                                 "zelkrin::traitsOf", "zelkrin::version", *C_FUNCTIONS])


def glb_chunks(data):
    """A .glb's JSON, without the spaces that pad it, and its binary chunk."""
    json_length = struct.unpack_from("<I", data, 12)[0]
    return data[20:20 + json_length].rstrip(b" "), data[20 + json_length + 8:]


def comparable(name, data, generator=None):
    """A file with its `generator`, if given, named as the exporter, and without the OBJ's note on its
    frame, which measures the mesh in the library's file where the exporter's speaks of
    --scale: what the two doors' files must share byte for byte."""
    def renamed(text):
        return text.replace(generator, f"zelkrin-export {VERSION}".encode(), 1) if generator \
            else text
    if name.endswith(".glb"):
        text, binary = glb_chunks(data)
        return renamed(text), binary
    if name.endswith(".stl"):
        return renamed(data[:80]).rstrip(b"\0").ljust(80, b"\0") + data[80:]
    data = renamed(data)
    if name.endswith(".obj"):
        return re.sub(rb"(?m)^# Y up, .*\n", b"", data, count=1)
    return data


class CProgram(unittest.TestCase):
    """Each case of the C program's table, its files against those of the exporter's options
    that it names: the same bytes but for the generator's name."""

    def test_its_files_are_the_exporters_traits_and_all(self):
        with tempfile.TemporaryDirectory(prefix="zelkrin-c-program-") as tmp:
            ours, theirs = os.path.join(tmp, "c"), os.path.join(tmp, "exporter")
            os.makedirs(ours)
            os.makedirs(theirs)
            ran = run(C_PROGRAM, ours)
            self.assertEqual(ran.returncode, 0, ran.stderr)
            with open(os.path.join(ours, "exporter-cases.txt")) as f:
                cases = [line.rstrip("\n").split(": ", 1) for line in f]
            self.assertGreater(len(cases), 16)
            with_traits = 0
            for files, options in cases:
                names = files.split()
                written = names + [n[:-4] + ".mtl" for n in names if n.endswith(".obj")]
                made = run(EXPORTER, "-q", *options.split(),
                           *[os.path.join(theirs, n) for n in names], cwd=ours)
                self.assertEqual(made.returncode, 0, made.stderr)
                with_traits += "--traits" in options
                for name in written:
                    with self.subTest(name, options=options), \
                            open(os.path.join(ours, name), "rb") as a, \
                            open(os.path.join(theirs, name), "rb") as b:
                        mine, exporters = a.read(), b.read()
                        if "--traits" in options:
                            self.assertIn(b"traits", mine[:80] if name.endswith(".stl") else mine)
                        # Compared whole, not printed: a file is too long for a message.
                        self.assertTrue(
                            comparable(name, mine, f"libzelkrin {VERSION}".encode()) ==
                            comparable(name, exporters), "differs from the exporter's")
            self.assertGreaterEqual(with_traits, 4)

if __name__ == "__main__":
    unittest.main()
