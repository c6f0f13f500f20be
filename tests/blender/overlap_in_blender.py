"""Run by Blender (--background --factory-startup --python): imports each model file given
with Blender's own importer (STL, OBJ or glTF), welds the parts' corners where their
positions are the same, and finds the pairs of triangles that overlap with
mathutils.bvhtree's BVHTree.overlap. Arguments after "--": OUT_JSON FILE...; writes, for
each file, its triangles, the overlapping pairs and the first pair's corners."""

import json
import sys

import bpy
from mathutils.bvhtree import BVHTree

out_json, *files = sys.argv[sys.argv.index("--") + 1:]

# Debian 12's Blender 3.4 glTF importer still names np.bool, which its NumPy 1.24 has dropped.
import numpy  # noqa: E402
if not hasattr(numpy, "bool"):
    numpy.bool = bool

# Pairs that share a corner count only where they meet along more than this (Blender's
# test squares the length): in float, its test finds a few float steps of meeting between
# the fan's triangles around the apex, which share only the apex. A crossing found by
# these files' sampling is tenths of a unit deep.
SHARED_CORNER_EPSILON = 1e-6


def imported(path):
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for mesh in list(bpy.data.meshes):
        bpy.data.meshes.remove(mesh)
    if path.endswith(".stl"):
        bpy.ops.import_mesh.stl(filepath=path)
    elif path.endswith(".obj"):
        bpy.ops.wm.obj_import(filepath=path)
    else:
        bpy.ops.import_scene.gltf(filepath=path)
    return [obj for obj in bpy.data.objects if obj.type == "MESH"]


def overlaps(objects):
    """The triangles of every object, their corners one vertex wherever their positions
    are equal, and the pairs that BVHTree.overlap finds among them."""
    number, positions, triangles = {}, [], []
    for obj in objects:
        world = obj.matrix_world
        corners = [tuple(world @ v.co) for v in obj.data.vertices]
        for polygon in obj.data.polygons:
            face = []
            for v in polygon.vertices:
                face.append(number.setdefault(corners[v], len(positions)))
                if face[-1] == len(positions):
                    positions.append(corners[v])
            triangles.append(face)
    tree = BVHTree.FromPolygons(positions, triangles, epsilon=SHARED_CORNER_EPSILON)
    # Each pair is listed both ways round.
    pairs = [(a, b) for a, b in tree.overlap(tree) if a < b]
    first = [[positions[v] for v in triangles[t]] for t in pairs[0]] if pairs else None
    return {"triangles": len(triangles), "pairs": len(pairs), "first": first}


report = {path: overlaps(imported(path)) for path in files}
with open(out_json, "w") as f:
    json.dump(report, f)
