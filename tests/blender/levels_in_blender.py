"""Run inside Blender: each glTF file given through Blender's own importer, into an empty
scene, and what it made of it as JSON: each object without a parent, whether it shows in
the viewport and in renders, and the mesh objects below it with their height.

    blender --background --factory-startup --python levels_in_blender.py -- OUT.json FILE...
"""

import json
import sys

import bpy

out_json, *files = sys.argv[sys.argv.index("--") + 1:]

# Debian 12's Blender 3.4 importer still names np.bool, which its NumPy 1.24 has dropped.
import numpy  # noqa: E402
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def height(obj):
    corners = [obj.matrix_world @ obj.data.vertices[0].co.copy()] if obj.data.vertices else []
    zs = [(obj.matrix_world @ v.co).z for v in obj.data.vertices]
    return max(zs) - min(zs) if corners else 0.0


def described(root):
    meshes = [o for o in root.children_recursive if o.type == "MESH"]
    return {"name": root.name, "visible": root.visible_get(),
            "shown in renders": not root.hide_render,
            "meshes": {o.name: {"visible": o.visible_get(), "height": round(height(o), 4)}
                       for o in meshes}}


report = {}
for path in files:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=path)
    roots = [o for o in bpy.context.scene.objects if o.parent is None]
    report[path] = [described(root) for root in sorted(roots, key=lambda o: o.name)]
with open(out_json, "w") as f:
    json.dump(report, f)
