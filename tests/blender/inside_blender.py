"""Run by Blender (--background --factory-startup --python): installs the add-on from its
file (which runs the exporter found on PATH) or its zip (which builds in this process),
runs its operator for each case, and writes what it made as JSON; imports the exporter's OBJ with Blender's own importer; renders the first
case from the front with Workbench, then from above the front with a checker texture on
its UV maps (RENDER_PNG with -checker before .png). Arguments after "--":
ADDON CASES_JSON OUT_JSON RENDER_PNG."""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import types

import addon_utils
import bpy

addon, cases_json, out_json, render_png = sys.argv[sys.argv.index("--") + 1:]
cases = json.loads(cases_json)
# The add-on's zip builds the meshes in this process, with no exporter to be found.
from_zip = addon.endswith(".zip")

bpy.ops.preferences.addon_install(filepath=addon, overwrite=True)
addon_utils.enable("zelkrin_toadstool", default_set=True, handle_error=None)
preferences = bpy.context.preferences.addons["zelkrin_toadstool"].preferences


def clear():
    for obj in list(bpy.data.objects):
        bpy.data.objects.remove(obj)
    for mesh in list(bpy.data.meshes):
        bpy.data.meshes.remove(mesh)
    for material in list(bpy.data.materials):
        bpy.data.materials.remove(material)


def front_camera(scene):
    """The viewer's first frame: an orthographic camera on the front axis, the shorter side
    of 640 x 480 spanning 40 units at zoom 3."""
    camera = bpy.data.objects.new("camera", bpy.data.cameras.new("camera"))
    scene.collection.objects.link(camera)
    camera.location = (0, -100, 0)
    camera.rotation_euler = (math.pi / 2, 0, 0)
    camera.data.type = "ORTHO"
    camera.data.ortho_scale = 40 * 640 / 480 / 3
    camera.data.clip_end = 1000
    scene.camera = camera
    return camera


def described(root):
    parts = {}
    for child in sorted(root.children, key=lambda c: c.name):
        mesh = child.data
        mesh.calc_loop_triangles()
        corners = [child.matrix_world @ v.co for v in mesh.vertices]
        parts[child.name] = {
            "type": child.type,
            "polygons": len(mesh.polygons),
            "triangles": len(mesh.loop_triangles),
            "smooth": any(p.use_smooth for p in mesh.polygons),
            "material": mesh.materials[0].name if mesh.materials else None,
            "color": list(mesh.materials[0].diffuse_color)[:3] if mesh.materials else None,
            "min": [min(c[k] for c in corners) for k in range(3)],
            "max": [max(c[k] for c in corners) for k in range(3)],
            "normals": [list(p.normal) for p in mesh.polygons],
            "uv maps": [layer.name for layer in mesh.uv_layers],
            "uvs": [list(d.uv) for d in mesh.uv_layers[0].data] if mesh.uv_layers else [],
        }
    return {
        "name": root.name,
        "type": root.type,
        "location": list(root.location),
        "seed": root.get("seed"),
        "generation": root.get("generation"),
        "scale": root.get("scale"),
        "detail": root.get("detail"),
        "parts": parts,
        "objects": sorted(o.name for o in bpy.data.objects),
    }


def run(**values):
    try:
        result = bpy.ops.mesh.zelkrin_toadstool(**values)
        return sorted(result), None
    except RuntimeError as error:
        return None, str(error)


report = {"cases": [], "refusals": {}}
for case in cases:
    clear()
    bpy.context.scene.cursor.location = case.get("cursor", (0, 0, 0))
    result, error = run(seed=case["seed"], generation=case["generation"], scale=case["scale"],
                        detail=case.get("detail", 64))
    root = bpy.data.objects.get("toadstool")
    report["cases"].append({"result": result, "error": error,
                            "made": described(root) if root else None})

# Traits: a preset, under the boxes ticked; the panel then shows the toadstool's own value
# of each trait left unset, so that ticking its box alone keeps the toadstool.
clear()
bpy.context.scene.cursor.location = (0, 0, 0)
TRAITS_OPERATOR = {"seed": "7", "preset": "fly-agaric", "set_spot_count": True, "spot_count": 3,
                   "set_stem_color": True, "stem_color": (0.25, 0.5, 0.75),
                   "set_spot_size": (False, True) + (False,) * 10, "spot_size": (3.0,) * 12}
result, error = run(**TRAITS_OPERATOR)
root = bpy.data.objects.get("toadstool")
report["traits"] = {"result": result, "error": error,
                    "traits": json.loads(root["traits"]) if root else None,
                    "made": described(root) if root else None}
# The panel's values, as the add-on fills them in from every trait of the toadstool (the
# Adjust Last Operation panel, which a background Blender does not keep).
addon_module = sys.modules["zelkrin_toadstool"]
if from_zip:
    every = addon_module.library.traits_of(addon_module.library.grow(7, traits=root and json.loads(root["traits"])))
else:
    with tempfile.NamedTemporaryFile("w", suffix=".json") as f:
        json.dump(json.loads(root["traits"]), f)
        f.flush()
        every = json.loads(subprocess.run(["zelkrin-export", "--seed", "7", "--traits", f.name,
                                           "--print-traits"], check=True,
                                          capture_output=True).stdout.decode(errors="replace"))
panel = types.SimpleNamespace()
for trait in [*addon_module.NUMBER_TRAITS, "spotCount", *addon_module.COLOR_TRAITS]:
    name = addon_module.property_name(trait)
    setattr(panel, "set_" + name, False)
    setattr(panel, name, None)
for trait in addon_module.TRAIT_RANGES["spots"]:
    setattr(panel, "set_spot_" + trait, (False,) * addon_module.SPOTS)
    setattr(panel, "spot_" + trait, (0.0,) * addon_module.SPOTS)
for name, value in TRAITS_OPERATOR.items():
    setattr(panel, name, value)
addon_module.show_traits(panel, every, (0.5, 0.5, 0.5))
report["traits"]["panel"] = {"every": every, "cap_crown": panel.cap_crown,
                             "cap_width": panel.cap_width, "cap_color": list(panel.cap_color),
                             "spot_place": list(panel.spot_place),
                             "spot_size": list(panel.spot_size)}


# The panel as the operator draws it, into a layout that notes what it is asked to show.
class NotedLayout:
    def __init__(self, noted):
        self.noted, self.active = noted, True

    def prop(self, owner, name, **options):
        getattr(owner, name)
        self.noted.append(name if options.get("index") is None else f"{name}[{options['index']}]")

    def row(self, **options):
        return NotedLayout(self.noted)

    def label(self, text):
        self.noted.append(text)


drawn = []
panel.layout = NotedLayout(drawn)
for name, value in {"generation": 1, "scale": 1.0, "detail": 64, "align": "WORLD",
                    "location": (0, 0, 0), "rotation": (0, 0, 0)}.items():
    setattr(panel, name, value)
addon_module.ZELKRIN_OT_toadstool.draw(panel, bpy.context)
report["traits"]["drawn"] = drawn
clear()
run(**TRAITS_OPERATOR, set_cap_crown=True, cap_crown=panel.cap_crown)
report["traits"]["ticked"] = described(bpy.data.objects["toadstool"])

# A second toadstool of the same colours takes the add-on's materials again; another cap
# colour makes one more.
clear()
run(seed="11")
run(seed="11")
same = sorted(m.name for m in bpy.data.materials)
run(seed="12")
report["materials"] = {"same colours": same, "another cap": sorted(m.name for m in bpy.data.materials)}

# Scales at and past the ends of the range, as Blender's single precision holds them.
report["scales"] = {}
for scale in (1e-6, 0.0, -1.0, 1e6):
    clear()
    result, error = run(seed="5", scale=scale)
    root = bpy.data.objects.get("toadstool")
    report["scales"][repr(scale)] = {"result": result, "error": error,
                                     "stored": root.get("scale") if root else None}

# Adds with no seed, each called as Blender's menu calls the operator, which starts from its
# last values (bpy.ops's second argument, True, makes a script's call such a call): each a
# new seed, and the seed used shown in the Adjust Last Operation panel's values.
clear()
for _ in range(3):
    bpy.ops.mesh.zelkrin_toadstool("EXEC_DEFAULT", True, detail=16)
report["new seeds"] = {
    "added": [o["seed"] for o in sorted(bpy.data.objects, key=lambda o: o.name)
              if o.type == "EMPTY"],
    "shown": [op.properties.seed for op in bpy.context.window_manager.operators
              if op.bl_idname == "MESH_OT_zelkrin_toadstool"][-3:]}

clear()
refused_seeds = {"bad seed": "12x", "large seed": "4294967296", "superscript digit": "\u00b2",
                 "Arabic-Indic digits": "\u0663\u0664", "4301 digits": "9" * 4301}
for name, values in {name: {"seed": seed} for name, seed in refused_seeds.items()}.items():
    result, error = run(**values)
    report["refusals"][name] = {"result": result, "error": error,
                                "objects": len(bpy.data.objects)}
# What the exporter is asked and does, where the add-on runs it.
if not from_zip:
    preferences.exporter_path = "/nonexistent/zelkrin-export"
    result, error = run(seed="5")
    report["refusals"]["no exporter at the path set"] = {"result": result, "error": error,
                                                         "objects": len(bpy.data.objects)}
    preferences.exporter_path = ""
    path, os.environ["PATH"] = os.environ["PATH"], "/nonexistent"
    result, error = run(seed="5")
    report["refusals"]["no exporter on PATH"] = {"result": result, "error": error,
                                                 "objects": len(bpy.data.objects)}
    os.environ["PATH"] = path

    # Stand-ins for the exporter: one that writes its OBJ cut short, one whose faces name a
    # texture coordinate that is not a number, one that never ends; and the exporter's folder
    # set in place of the program, with and without the program in it.
    stand_ins = tempfile.mkdtemp(prefix="zelkrin-stand-ins-")
    real_exporter = shutil.which("zelkrin-export")
    STAND_IN = """#!/usr/bin/env python3
import subprocess, sys, time
if {hang}:
    time.sleep(3600)
subprocess.run([{real!r}] + sys.argv[1:], check=True)
path = sys.argv[-1]
text = open(path).read()
if {cut}:
    text = text[:len(text) // 2]
else:
    text = text.replace("\\nf ", "\\nf 1/x/1 2/2/2 3/3/3\\n#", 1)
open(path, "w").write(text)
"""
    for name, hang, cut in [("cut", False, True), ("garbled", False, False), ("hangs", True, False)]:
        with open(os.path.join(stand_ins, name), "w") as f:
            f.write(STAND_IN.format(hang=hang, cut=cut, real=real_exporter))
        os.chmod(os.path.join(stand_ins, name), 0o755)
    preferences.time_limit = 2.0
    for name in ["cut", "garbled", "hangs"]:
        clear()
        preferences.exporter_path = os.path.join(stand_ins, name)
        started = time.monotonic()
        result, error = run(seed="5")
        report["refusals"]["exporter " + name] = {"result": result, "error": error,
                                                  "objects": len(bpy.data.objects),
                                                  "seconds": time.monotonic() - started}
    clear()
    preferences.exporter_path = stand_ins
    result, error = run(seed="5")
    report["refusals"]["a folder without the exporter"] = {"result": result, "error": error,
                                                           "objects": len(bpy.data.objects)}
    clear()
    preferences.exporter_path = os.path.dirname(real_exporter)
    result, error = run(seed="5")
    report["folder with the exporter"] = {"result": result, "error": error,
                                          "objects": len(bpy.data.objects)}
    preferences.exporter_path = ""
clear()

# The exporter's own OBJ through Blender's OBJ importer: its parts, materials and pieces.
def islands(mesh):
    """How many connected pieces the mesh's faces make."""
    parent = list(range(len(mesh.vertices)))

    def root(v):
        while parent[v] != v:
            parent[v] = parent[parent[v]]
            v = parent[v]
        return v

    for edge in mesh.edges:
        parent[root(edge.vertices[0])] = root(edge.vertices[1])
    return len({root(v) for p in mesh.polygons for v in p.vertices})


# The exporter's own OBJ through Blender's OBJ importer, where the exporter is found.
if not from_zip:
    clear()
    with tempfile.TemporaryDirectory() as folder:
        obj = os.path.join(folder, "t.obj")
        subprocess.run(["zelkrin-export", "-q", "--seed", cases[0]["seed"], obj], check=True)
        bpy.ops.wm.obj_import(filepath=obj)
    imported = {}
    for o in bpy.data.objects:
        material = o.data.materials[0] if o.data.materials else None
        shader = material.node_tree.nodes.get("Principled BSDF") if material and material.use_nodes else None
        imported[o.name] = {"islands": islands(o.data), "polygons": len(o.data.polygons),
                            "material": material.name if material else None,
                            "color": list(shader.inputs["Base Color"].default_value)[:3] if shader else None}
    report["obj import"] = imported

# The viewer's first frame: an orthographic camera on the front axis, 640 x 480, the
# shorter side spanning 40 units at zoom 3; colours as they are, on black.
clear()
first = cases[0]
# The toadstool stands on the cursor; its foot is 5 units below the viewer's centre.
bpy.context.scene.cursor.location = (0, 0, -5)
run(seed=first["seed"], generation=first["generation"], scale=1.0)
scene = bpy.context.scene
camera = front_camera(scene)
scene.render.engine = "BLENDER_WORKBENCH"
scene.render.resolution_x, scene.render.resolution_y = 640, 480
scene.render.resolution_percentage = 100
scene.display.shading.light = "FLAT"
scene.display.shading.color_type = "MATERIAL"
scene.view_settings.view_transform = "Standard"
scene.world.color = (0, 0, 0)
scene.render.dither_intensity = 0
scene.render.filepath = render_png
bpy.ops.render.render(write_still=True)

# The same toadstool from 35 degrees above its front, each part showing Blender's UV grid
# checker through its UV map, on blue so that the dark squares stand out.
checker = bpy.data.images.new("checker", 1024, 1024)
checker.generated_type = "UV_GRID"
for material in bpy.data.materials:
    texture = material.node_tree.nodes.new("ShaderNodeTexImage")
    texture.image = checker
    material.node_tree.nodes.active = texture
camera.location = (0, -100 * math.cos(math.radians(35)), 100 * math.sin(math.radians(35)))
camera.rotation_euler = (math.radians(55), 0, 0)
scene.display.shading.color_type = "TEXTURE"
scene.world.color = (0.05, 0.1, 0.4)
scene.render.filepath = render_png[:-len(".png")] + "-checker.png"
bpy.ops.render.render(write_still=True)

# A coarse level painted by its spot texture and the finest level's cut spots, each through
# Blender's glTF importer, in the front view of the first frame: colours as they are, the
# texture's where the material has one.
def imported_front_view(name, *args):
    clear()
    with tempfile.TemporaryDirectory() as folder:
        glb = os.path.join(folder, name + ".glb")
        subprocess.run(["zelkrin-export", "-q", "--seed", first["seed"], "--origin", "centre",
                        *args, glb], check=True)
        # Shading: Flat Shading, as the docs say: Debian 12's Blender 3.4 importer, left to
        # its default, Use Normal Data, names np.bool, which Debian's NumPy 1.24 has dropped.
        bpy.ops.import_scene.gltf(filepath=glb, import_shading="FLAT")
    # The importer turns a Workbench scene to Eevee.
    scene.render.engine = "BLENDER_WORKBENCH"
    front_camera(scene)
    cap = bpy.data.materials["cap"]
    base = cap.node_tree.nodes["Principled BSDF"].inputs["Base Color"]
    source = base.links[0].from_node if base.links else None
    image = source.image if source is not None and source.type == "TEX_IMAGE" else None
    if source is not None:
        cap.node_tree.nodes.active = source
    scene.display.shading.color_type = "TEXTURE" if image else "MATERIAL"
    scene.world.color = (0, 0, 0)
    scene.render.filepath = render_png[:-len(".png")] + f"-{name}.png"
    bpy.ops.render.render(write_still=True)
    return {"objects": sorted(o.name for o in bpy.data.objects if o.type == "MESH"),
            "base colour from": source.type if source is not None else None,
            "image size": list(image.size) if image else None,
            "image packed": bool(image and image.packed_file)}


if not from_zip:
    report["gltf import"] = {"painted": imported_front_view("painted", "--detail", "16",
                                                            "--texture", "1024"),
                             "cut": imported_front_view("cut", "--detail", "256")}

# How long one Add takes, made in this process; the best of three.
if from_zip:
    report["builds in process"] = sys.modules["zelkrin_toadstool"].library is not None
    report["exporter found"] = shutil.which("zelkrin-export")
    report["seconds"] = {}
    for detail in (64, 512):
        took = []
        for _ in range(3):
            clear()
            started = time.perf_counter()
            result, error = run(seed=first["seed"], detail=detail)
            took.append(time.perf_counter() - started)
        report["seconds"][str(detail)] = {"result": result, "error": error, "best": min(took)}

with open(out_json, "w") as f:
    json.dump(report, f)
