"""What the docs state of the build, held to the build: a version given to a file or a
program the build makes is the build's own, the ABI versions that docs/testing.md lists are
those the library's test holds, and the sizes given of the web package's module and of a
compressed glTF are those the build makes."""

import glob
import os
import re
import subprocess
import tempfile
import unittest

from requirements import needs
from tool_output import run_tool

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
# What users read; the changelog names past versions on purpose.
DOCS = ["README.md", "src/web/README.md", *sorted(
    os.path.relpath(p, SOURCE) for pattern in ["docs/*.md", "data/man/*.1"]
    for p in glob.glob(os.path.join(SOURCE, pattern)))]
# A version after the name of a file or program the build makes: zelkrin-export 4.0.0,
# libzelkrin 4.0.0, zelkrin-4.0.0-py3-none-...whl, libzelkrin4_4.0.0_amd64.deb; and what
# version() returns, in a comment beside it.
NAMED_VERSION = re.compile(
    r"\b(?:python3-)?(?:lib)?zelkrin\d*(?:-export|-dev)?[ _-](\d+\.\d+\.\d+)(?!\.?\d)"
    r"|version\(\)\S*\s*(?:#|//)\s*\"(\d+\.\d+\.\d+)\"")
WEB = os.environ.get("ZELKRIN_WEB", "")
EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
WASM = os.path.join(WEB, "zelkrin_wasm.wasm")
TOLERANCE = 0.05


def read(relative):
    with open(os.path.join(SOURCE, relative), encoding="utf-8") as f:
        return f.read()


def build_version():
    """The version the build makes, from the header it reads it from."""
    parts = dict(re.findall(r"#define ZELKRIN_VERSION_([A-Z]+) (\d+)",
                            read("include/zelkrin/version.h")))
    return f"{parts['MAJOR']}.{parts['MINOR']}.{parts['PATCH']}"


def stated(relative, pattern):
    """The figures of the one place where a doc states them, its lines joined."""
    found = re.search(pattern, " ".join(read(relative).split()))
    if not found:
        raise AssertionError(f"{relative} no longer says /{pattern}/: change the test with it")
    return found.groups()


class Versions(unittest.TestCase):
    def test_every_version_given_to_what_the_build_makes_is_its_own(self):
        version = build_version()
        stale = [f"{doc}:{read(doc).count(chr(10), 0, m.start()) + 1}: {m.group(0)}"
                 for doc in DOCS for m in NAMED_VERSION.finditer(read(doc))
                 if (m.group(1) or m.group(2)) != version]
        self.assertEqual(stale, [], f"the build makes version {version}; where a name "
                                    "holds the version, write VERSION or a glob")

    def test_testing_lists_every_abi_the_librarys_test_holds(self):
        held = sorted(re.fullmatch(r"zelkrin-(\d+\.\d+)\.abi\.xz", os.path.basename(p)).group(1)
                      for p in glob.glob(os.path.join(SOURCE, "tests/library/zelkrin-*.abi.xz")))
        (listed,) = stated("docs/testing.md", r"its ABI through `abidiff` against those of "
                                              r"versions? ([^;]*);")
        self.assertEqual(re.findall(r"(\d+\.\d+)\.0", listed), held)


class Sizes(unittest.TestCase):
    def assert_near(self, what, stated_size, measured):
        self.assertLessEqual(abs(stated_size - measured), TOLERANCE * measured,
                             f"{what}: the docs say {stated_size}, the build makes {measured}")

    @needs(os.path.exists(WASM), "the web package (the target web, built with Emscripten)")
    def test_the_wasm_is_as_large_as_the_web_page_says(self):
        plain, gzipped = map(int, stated("docs/web.md", r"its `\.wasm` \(about (\d+) KiB, "
                                                        r"(\d+) KiB gzipped"))
        # As the page measures it: gzip names the file in its header.
        packed = subprocess.run(["gzip", "-9c", WASM], capture_output=True, check=True).stdout
        self.assert_near("KiB of the .wasm", plain, os.path.getsize(WASM) / 1024)
        self.assert_near("KiB of the .wasm gzipped", gzipped, len(packed) / 1024)

    def test_a_compressed_glb_is_as_large_as_the_exporters_page_says(self):
        if not EXPORTER:
            self.fail("ZELKRIN_EXPORT must name the built exporter")
        seed, compressed, plain, ratio = stated(
            "docs/export.md", r"seed (\d+) takes (\d+) KB against (\d+) KB plain, ([\d.]+) times")
        with tempfile.TemporaryDirectory() as folder:
            sizes = {}
            for name, options in [("c.glb", ["--compress"]), ("p.glb", [])]:
                path = os.path.join(folder, name)
                run_tool([EXPORTER, "-q", "--seed", seed, *options, path], check=True, timeout=120)
                sizes[name] = os.path.getsize(path)
        self.assert_near("KB compressed", int(compressed), sizes["c.glb"] / 1000)
        self.assert_near("KB plain", int(plain), sizes["p.glb"] / 1000)
        self.assert_near("times", float(ratio), sizes["c.glb"] / sizes["p.glb"])


if __name__ == "__main__":
    unittest.main()
