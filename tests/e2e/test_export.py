"""zelkrin-export as a user runs it: its pictures against the viewer's window, its files
against the reference tools of each format, and its answers to bad input."""

import json
import os
import re
import subprocess
import tempfile
import unittest

import harness
from harness import SEED, parse_ppm

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
VALIDATOR = os.environ.get("ZELKRIN_GLTF_VALIDATOR", "")
HERE = os.path.dirname(os.path.abspath(__file__))


def export(*args, env=None, cwd=None):
    return subprocess.run([EXPORTER, *args], capture_output=True, text=True, env=env, cwd=cwd,
                          timeout=120)


def read_png(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    return parse_ppm(data)


def differing_pixels(a, b):
    return [(x, y, p, b.at(x, y)) for x, y, p in a.points() if p != b.at(x, y)]


class ExporterTest(unittest.TestCase):
    def setUp(self):
        if not EXPORTER:
            self.fail("ZELKRIN_EXPORT must name the built exporter")
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def exported(self, *args):
        result = export(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result.stdout


class PictureTest(ExporterTest, harness.ViewerTest):
    """The PNG is the viewer's frame: the same seed under Xvfb, compared pixel by pixel."""

    def setUp(self):
        ExporterTest.setUp(self)
        harness.ViewerTest.setUp(self)

    def assert_same_picture(self, png, window):
        self.assertEqual((png.width, png.height), (window.width, window.height))
        differing = differing_pixels(window, png)
        worst = max((max(abs(a - b) for a, b in zip(p, q)) for _, _, p, q in differing), default=0)
        print(f"\n{self.id()}: {len(differing)} of {window.width * window.height} pixels "
              f"differ, by at most {worst}", flush=True)
        self.assertEqual(differing, [])

    def test_png_is_the_viewers_first_frame(self):
        out = self.exported("--seed", str(SEED), self.path("first.png"))
        self.assertEqual(out, f"wrote {self.path('first.png')}: seed {SEED}, generation 1, "
                              "640x480 pixels\n")
        self.assert_same_picture(read_png(self.path("first.png")), self.viewer.last)

    def test_generation_two_is_the_viewer_after_one_r(self):
        self.exported("--seed", str(SEED), "--generation", "2", self.path("second.png"))
        window = self.viewer.press("r", "the second toadstool")
        self.assert_same_picture(read_png(self.path("second.png")), window)


class ContactSheetTest(ExporterTest):
    def test_sheet_holds_consecutive_seeds_row_by_row(self):
        out = self.exported("--seed", "4294967294", "--count", "3", "--size", "64x48",
                            self.path("sheet.png"))
        lines = out.splitlines()
        self.assertEqual(lines[1:], ["row 1: 4294967294 4294967295", "row 2: 0"])
        sheet = read_png(self.path("sheet.png"))
        self.assertEqual((sheet.width, sheet.height), (128, 96))
        self.exported("--seed", "0", "--size", "64x48", self.path("zero.png"))
        zero = read_png(self.path("zero.png"))
        self.assertTrue(zero.bounds(), "a toadstool in the cell")
        for x, y, p in zero.points():
            self.assertEqual(sheet.at(x, 48 + y), p)
        self.assertIsNone(crop(sheet, 64, 48, 64, 48).bounds(), "the unused cell is black")


def crop(image, left, top, width, height):
    pixels = bytearray()
    for y in range(top, top + height):
        start = 3 * (y * image.width + left)
        pixels += image.pixels[start:start + 3 * width]
    return harness.Image(width, height, bytes(pixels))


class ModelFileTest(ExporterTest):
    def setUp(self):
        super().setUp()
        self.out = self.exported("--seed", str(SEED), "--generation", "4", self.path("t.glb"),
                                 self.path("t.gltf"), self.path("t.obj"))
        self.triangles = int(re.search(r"(\d+) triangles", self.out).group(1))
        with open(self.path("t.gltf")) as f:
            self.gltf = json.load(f)

    def part_triangles(self):
        """Triangles per mesh by name, from the .gltf's index accessors."""
        counts = {}
        for mesh in self.gltf["meshes"]:
            (primitive,) = mesh["primitives"]
            counts[mesh["name"]] = self.gltf["accessors"][primitive["indices"]]["count"] // 3
        return counts

    def test_output_lines_and_recorded_seed(self):
        lines = self.out.splitlines()
        self.assertEqual(len(lines), 4)
        for line, name in zip(lines, ["t.glb", "t.gltf", "t.obj"]):
            self.assertEqual(line, f"wrote {self.path(name)}: seed {SEED}, generation 4, "
                                   f"{self.triangles} triangles")
        self.assertEqual(lines[3], f"wrote {self.path('t.mtl')}: materials cap, spots, stem")
        self.assertEqual(self.gltf["asset"]["extras"], {"seed": SEED, "generation": 4})
        self.assertEqual(sum(self.part_triangles().values()), self.triangles)
        with open(self.path("t.obj")) as f:
            self.assertIn(f"seed {SEED}, generation 4", f.readline())

    def test_khronos_validator_reports_no_error_and_no_warning(self):
        if not VALIDATOR:
            self.fail("ZELKRIN_GLTF_VALIDATOR must name the installed gltf-validator")
        for name in ["t.glb", "t.gltf"]:
            with self.subTest(name):
                out = subprocess.run(["node", os.path.join(HERE, "validate_gltf.js"), VALIDATOR,
                                      self.path(name)], check=True, capture_output=True,
                                     text=True, timeout=120).stdout
                report = json.loads(out)
                self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                 report["messages"])

    def test_assimp_imports_three_meshes_with_their_faces(self):
        expected = self.part_triangles()
        self.assertEqual(sorted(expected), ["cap", "spots", "stem"])
        for name in ["t.glb", "t.gltf", "t.obj"]:
            with self.subTest(name):
                out = subprocess.run(["assimp", "info", self.path(name)], check=True,
                                     capture_output=True, text=True, timeout=120).stdout
                self.assertRegex(out, r"Meshes:\s+3\n")
                self.assertRegex(out, rf"Faces:\s+{self.triangles}\n")
                meshes = dict((m[0], int(m[1])) for m in
                              re.findall(r"\d+ \((\w+)\): \[\d+ / \d+ / (\d+) \| triangle\]", out))
                self.assertEqual(meshes, expected)


class BadInputTest(ExporterTest):
    def assert_refused(self, args, status, message, cwd=None, env=None):
        result = export(*args, cwd=cwd or self.dir.name, env=env)
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("zelkrin-export: error: "), lines[0])
        self.assertIn(message, lines[0])

    def test_each_is_one_line_a_status_and_no_file(self):
        os.mkdir(self.path("adir"))
        cases = [
            (["--seed", "abc", "a.glb"], 2, "--seed must be a whole number from 0 to 4294967295, not 'abc'"),
            (["--seed", "4294967296", "a.glb"], 2, "not '4294967296'"),
            (["--generation", "0", "a.glb"], 2, "--generation must be a whole number from 1 to 1000000, not '0'"),
            (["--generation", "1000001", "a.glb"], 2, "not '1000001'"),
            (["--size", "0x480", "a.png"], 2, "not '0x480'"),
            (["--size", "16385x2", "a.png"], 2, "not '16385x2'"),
            (["a.fbx"], 2, "unknown output format '.fbx' of 'a.fbx': the known ones are .glb, .gltf, .obj and .png"),
            ([], 2, "no output file given"),
            (["--count", "4", "a.png", "a.obj"], 2, "only a .png can hold, not 'a.obj'"),
            (["--bogus", "a.glb"], 2, "--bogus"),
            (["missing/a.glb"], 1, "directory does not exist: missing"),
            (["adir"], 2, "unknown output format 'adir'"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                self.assert_refused(args, status, message)
        os.mkdir(self.path("b.glb"))
        self.assert_refused(["b.glb"], 1, "output is a directory: b.glb")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["adir", "b.glb"], "nothing written")

    def test_an_unwritable_directory_fails_before_anything_is_written(self):
        if os.geteuid() == 0:
            self.skipTest("skipped: root may write into any directory, so none is unwritable")
        os.mkdir(self.path("locked"), 0o500)
        self.assert_refused(["ok.glb", "locked/a.glb"], 1, "cannot write into directory locked")
        self.assertEqual(os.listdir(self.path("locked")), [])
        self.assertFalse(os.path.exists(self.path("ok.glb")))

    def test_a_full_disk_leaves_no_partial_file(self):
        disk = self.path("disk")
        os.mkdir(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk],
                                 capture_output=True, text=True)
        if mounted.returncode != 0:
            self.skipTest("skipped: this machine cannot mount a small tmpfs "
                          f"({mounted.stderr.strip() or 'not root'})")
        self.addCleanup(subprocess.run, ["umount", disk])
        self.assert_refused(["--seed", "5", os.path.join(disk, "big.glb")], 1,
                            "cannot write " + os.path.join(disk, "big.glb"))
        self.assertEqual(os.listdir(disk), [])

    def test_without_an_egl_display_models_work_and_pictures_say_what_is_missing(self):
        env = dict(os.environ, __EGL_VENDOR_LIBRARY_DIRS=self.path("no-vendors"),
                   EGL_PLATFORM="surfaceless")
        env.pop("DISPLAY", None)
        result = export("--seed", "3", self.path("m.glb"), env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assert_refused(["--seed", "3", "p.png"], 1, "cannot render a PNG without a display: ",
                            env=env)
        self.assertFalse(os.path.exists(self.path("p.png")))

    def test_help_and_version(self):
        out = self.exported("--help")
        for option in ["--seed", "--generation", "--size", "--count", "--scale", "OUTPUT"]:
            self.assertIn(option, out)
        self.assertEqual(self.exported("--version"), "zelkrin-export 1.0.0\n")

    def test_without_a_seed_the_current_second_is_the_seed(self):
        env = dict(os.environ, LD_PRELOAD=harness.FAKETIME_LIBRARY,
                   FAKETIME="@" + harness.FAKE_START, FAKETIME_DONT_FAKE_MONOTONIC="1", TZ="UTC")
        result = export(self.path("now.obj"), env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f": seed {SEED}, generation 1,", result.stdout)


if __name__ == "__main__":
    unittest.main()
