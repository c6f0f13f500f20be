"""One Add > Mesh > Toadstool in Blender at each detail, best of three: the add-on installed
from its zip (which builds in Blender's process) against it installed as its file alone
(which runs zelkrin-export and reads its OBJ), each in a Blender of its own. Prints a
Markdown table.

    python3 bench/blender_add.py build/blender/zelkrin_toadstool.zip \\
        build/blender/zelkrin_toadstool.py build/zelkrin-export

Blender runs this file again with one add-on: it prints that add-on's times as JSON."""

import json
import os
import subprocess
import sys
import tempfile
import time

DETAILS = (64, 256, 512)


def inside_blender(addon):
    import addon_utils
    import bpy

    bpy.ops.preferences.addon_install(filepath=addon, overwrite=True)
    addon_utils.enable("zelkrin_toadstool", default_set=True, handle_error=None)
    carried = sys.modules["zelkrin_toadstool"].library is not None
    assert carried == addon.endswith(".zip"), f"{addon} is not the add-on enabled"
    found = {}
    for detail in DETAILS:
        took = []
        for _ in range(3):
            for obj in list(bpy.data.objects):
                bpy.data.objects.remove(obj)
            for mesh in list(bpy.data.meshes):
                bpy.data.meshes.remove(mesh)
            started = time.perf_counter()
            bpy.ops.mesh.zelkrin_toadstool(seed="1797933600", detail=detail)
            took.append(time.perf_counter() - started)
        found[detail] = min(took)
    print("TIMES " + json.dumps(found))


def in_blender(addon, exporter):
    with tempfile.TemporaryDirectory() as folder:
        # Debian's Python first, whose packages Blender's Python takes.
        env = dict(os.environ, BLENDER_USER_SCRIPTS=os.path.join(folder, "scripts"),
                   BLENDER_USER_CONFIG=os.path.join(folder, "config"),
                   PATH=os.pathsep.join([os.path.dirname(os.path.abspath(exporter)), "/usr/bin",
                                         os.environ["PATH"]]))
        ran = subprocess.run(["blender", "--background", "--factory-startup", "--python",
                              os.path.abspath(__file__), "--", os.path.abspath(addon)],
                             env=env, capture_output=True, text=True, check=True)
    line = next(l for l in ran.stdout.splitlines() if l.startswith("TIMES "))
    return {int(k): v for k, v in json.loads(line[len("TIMES "):]).items()}


if __name__ == "__main__":
    if "--" in sys.argv:
        inside_blender(sys.argv[sys.argv.index("--") + 1])
    else:
        zip_path, file_path, exporter = sys.argv[1:]
        from_zip, from_file = in_blender(zip_path, exporter), in_blender(file_path, exporter)
        print("| detail | from its zip, in Blender's process | from its file, through "
              "zelkrin-export | ratio |\n|---:|---:|---:|---:|")
        for detail in DETAILS:
            print(f"| {detail} | {from_zip[detail]:.3f} s | {from_file[detail]:.3f} s | "
                  f"{from_file[detail] / from_zip[detail]:.1f} |")
