"""Blender's own overlap test on the exporter's model files: mathutils.bvhtree's
BVHTree.overlap over every triangle of each file, imported with Blender's importers, finds
no two that cross, for seeds whose stem rises inside the cap, at the ends of the traits'
ranges, on either foot, cut or painted."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from requirements import needs  # noqa: E402

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
HERE = os.path.dirname(os.path.abspath(__file__))
BLENDER = shutil.which("blender")

# Where the stem rises inside the cap most: its shoulder level with where it meets the cap,
# swollen wide, under a rim hanging low and turned far in.
RISING = {"stemShoulder": -0.7, "stemSwell": 1.3, "stemBulge": 1, "capRim": -3.3, "capTuck": 2.5}

# File name, exporter options. Seeds 1137122202 and 3142368016 are the users' report's.
FILES = [
    ("print.stl", ["--seed", "1137122202"]),
    ("round.stl", ["--seed", "1137122202", "--base", "round"]),
    ("cut.glb", ["--seed", "1137122202"]),
    ("painted.glb", ["--seed", "1137122202", "--texture", "256", "--detail", "16"]),
    ("fine.obj", ["--seed", "3142368016", "--detail", "256"]),
    ("rising.stl", ["--seed", "7", "--traits", "rising.json"]),
    ("rising-coarse.glb", ["--seed", "7", "--traits", "rising.json", "--detail", "16"]),
]


@needs(BLENDER, "Blender (Debian's blender)")
class BlenderOverlap(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-overlap-")
        with open(os.path.join(cls.tmp, "rising.json"), "w") as f:
            json.dump(RISING, f)
        cls.printed = {}
        for name, options in FILES:
            out = subprocess.run([EXPORTER, *options, name], cwd=cls.tmp, check=True,
                                 capture_output=True).stdout.decode(errors="replace")
            cls.printed[name] = int(re.search(r"(\d+) triangles", out).group(1))
        report = os.path.join(cls.tmp, "overlap.json")
        # Blender's Python takes its library from the first python3 on PATH: Debian's,
        # beside Blender, whose NumPy its glTF importer needs.
        env = dict(os.environ, BLENDER_USER_CONFIG=os.path.join(cls.tmp, "config"),
                   BLENDER_USER_SCRIPTS=os.path.join(cls.tmp, "scripts"),
                   PATH=os.pathsep.join([os.path.dirname(BLENDER), os.environ["PATH"]]))
        ran = subprocess.run([BLENDER, "--background", "--factory-startup", "--python-exit-code",
                              "1", "--python", os.path.join(HERE, "overlap_in_blender.py"), "--",
                              report, *(os.path.join(cls.tmp, name) for name, _ in FILES)],
                             env=env, capture_output=True, timeout=600)
        if ran.returncode != 0 or not os.path.exists(report):
            raise AssertionError(f"Blender exited with {ran.returncode}:\n"
                                 f"{ran.stdout.decode(errors='replace')}\n"
                                 f"{ran.stderr.decode(errors='replace')}")
        with open(report) as f:
            cls.report = {os.path.basename(path): found for path, found in json.load(f).items()}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_no_two_triangles_of_a_file_overlap(self):
        for name, _ in FILES:
            with self.subTest(file=name):
                found = self.report[name]
                self.assertEqual(found["triangles"], self.printed[name], "all imported")
                self.assertEqual(found["pairs"], 0, f"the first: {found['first']}")


if __name__ == "__main__":
    unittest.main()
