"""Run by Blender (--background --factory-startup --python): takes the add-on through a list
of steps as a user does, in one running Blender, and writes what each step did as JSON.
Arguments after "--": STEPS_JSON OUT_JSON, the steps being

    ["install", ZIP]   Preferences > Add-ons > Install... (again, where it is installed)
    ["enable"], ["disable"]
    ["add", SEED]      Add > Mesh > Toadstool at detail 32
    ["no exporter"]    PATH without zelkrin-export from here on

The report is written after each step, so that it shows how far a Blender that crashed got."""

import hashlib
import json
import os
import re
import shutil
import sys

import addon_utils
import bpy

ADDON = "zelkrin_toadstool"
steps_json, out_json = sys.argv[sys.argv.index("--") + 1:]


def made():
    """The toadstool added, part by part: counts and a digest of its vertices."""
    root = bpy.data.objects.get("toadstool")
    if root is None:
        return None
    parts = {}
    for child in root.children:
        mesh = child.data
        positions = hashlib.sha256()
        for v in mesh.vertices:
            positions.update(repr(tuple(round(c, 5) for c in v.co)).encode())
        parts[child.name] = {"vertices": len(mesh.vertices), "triangles": len(mesh.polygons),
                             "positions": positions.hexdigest()}
    return {"seed": root.get("seed"), "parts": parts}


def libraries_loaded():
    """How many of the add-on's libraries this process has loaded, each from a copy."""
    with open("/proc/self/maps") as f:
        return len(set(re.findall(r"/_lib/\.libzelkrin\.so\.\d+-\w+", f.read())))


def clear():
    for collection in (bpy.data.objects, bpy.data.meshes, bpy.data.materials):
        for item in list(collection):
            collection.remove(item)


def enabled():
    return addon_utils.check(ADDON)[1]


def step(kind, *values):
    if kind == "install":
        result = bpy.ops.preferences.addon_install(filepath=values[0], overwrite=True)
        if not enabled():
            addon_utils.enable(ADDON, default_set=True, handle_error=None)
        return {"result": sorted(result)}
    if kind == "enable":
        addon_utils.enable(ADDON, default_set=True, handle_error=None)
        return {}
    if kind == "disable":
        addon_utils.disable(ADDON, default_set=True)
        return {}
    if kind == "no exporter":
        os.environ["PATH"] = os.pathsep.join(
            f for f in os.environ["PATH"].split(os.pathsep)
            if not os.path.exists(os.path.join(f, "zelkrin-export")))
        return {"exporter": shutil.which("zelkrin-export")}
    if kind == "add":
        clear()
        try:
            result, error = sorted(bpy.ops.mesh.zelkrin_toadstool(seed=values[0], detail=32)), None
        except RuntimeError as e:
            result, error = None, str(e)
        addon = sys.modules.get(ADDON)
        return {"result": result, "error": error, "made": made(),
                "in process": getattr(addon, "library", None) is not None,
                "libraries loaded": libraries_loaded()}
    raise ValueError(f"no step {kind}")


report = []
for kind, *values in json.loads(steps_json):
    done = step(kind, *values)
    report.append(dict(done, step=kind, enabled=enabled()))
    with open(out_json, "w") as f:
        json.dump(report, f)
