"""A file of levels of detail through Blender's own glTF importer (Debian's Blender 3.4, in
the background), as docs/export.md says it comes in: every level, each visible, one inside
another; and one level's file of --split as one toadstool."""

import json
import os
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


@needs(BLENDER, "Blender (Debian's blender)")
class LevelsInBlender(unittest.TestCase):
    def test_every_level_comes_in_and_a_split_level_alone(self):
        with tempfile.TemporaryDirectory() as folder:
            game = os.path.join(folder, "game.glb")
            subprocess.run([EXPORTER, "-q", "--seed", "7", "--lods", "128,64,32,16", "--split",
                            game], check=True, timeout=120)
            out = os.path.join(folder, "report.json")
            # Blender's Python takes its library from the first python3 on PATH: Debian's,
            # beside Blender, whose packages hold NumPy for its glTF importer.
            env = dict(os.environ, PATH=os.pathsep.join([os.path.dirname(BLENDER),
                                                         os.environ.get("PATH", "")]))
            ran = subprocess.run([BLENDER, "--background", "--factory-startup",
                                  "--python-exit-code", "1", "--python",
                                  os.path.join(HERE, "levels_in_blender.py"), "--", out, game,
                                  os.path.join(folder, "game_LOD0.glb")],
                                 env=env, capture_output=True, timeout=600)
            self.assertEqual(ran.returncode, 0, (ran.stdout + ran.stderr).decode(errors="replace")[-3000:])
            with open(out) as f:
                report = json.load(f)
            levels, alone = report[game], report[os.path.join(folder, "game_LOD0.glb")]
        # The importer adds every node that has no parent, MSFT_lod's levels among them.
        self.assertEqual([(root["name"], root["visible"], root["shown in renders"], sorted(root["meshes"]))
                          for root in levels],
                         [(f"toadstool_LOD{k}", True, True,
                           [f"cap_LOD{k}", f"spots_LOD{k}", f"stem_LOD{k}"]) for k in range(4)])
        # All in one place: each level's stem as tall as the finest level's.
        stems = [root["meshes"][f"stem_LOD{k}"]["height"] for k, root in enumerate(levels)]
        self.assertEqual(stems, [stems[0]] * 4)
        self.assertEqual([(root["name"], sorted(root["meshes"])) for root in alone],
                         [("toadstool", ["cap", "spots", "stem"])])


if __name__ == "__main__":
    unittest.main()
