# Zelkrin toadstool: Add > Mesh > Toadstool in Blender. The geometry comes from the installed
# zelkrin-export, which writes the toadstool of a seed as OBJ; this add-on only turns that
# file into Blender objects: an empty "toadstool" with its seed and generation, and the
# meshes "cap", "spots" and "stem" under it, each with the file's texture coordinates as
# its UV map.

bl_info = {
    "name": "Zelkrin Toadstool",
    "author": "The Zelkrin developers",
    "version": (@PROJECT_VERSION_MAJOR@, @PROJECT_VERSION_MINOR@, @PROJECT_VERSION_PATCH@),
    "blender": (3, 4, 0),
    "location": "View3D > Add > Mesh > Toadstool",
    "description": "Adds the toadstool of a seed, as the Zelkrin viewer grows it",
    "category": "Add Mesh",
}

import os
import shutil
import subprocess
import tempfile
import time

import bpy
from bpy.props import FloatProperty, IntProperty, StringProperty
from bpy_extras import object_utils

EXPORTER = "zelkrin-export"
PARTS = ("cap", "spots", "stem")
SEED_MAX = 4294967295
# The library's limits, filled in from <zelkrin/limits.h> when the add-on is built.
FIRST_GENERATION = @ZELKRIN_firstGeneration@
LAST_GENERATION = @ZELKRIN_lastGeneration@
SMALLEST_SCALE = @ZELKRIN_smallestScale@
LARGEST_SCALE = @ZELKRIN_largestScale@
SMALLEST_DETAIL = @ZELKRIN_smallestDetail@
LARGEST_DETAIL = @ZELKRIN_largestDetail@
DEFAULT_DETAIL = @ZELKRIN_defaultDetail@
INSTALL_HINT = ("install the zelkrin package (sudo apt-get install ./zelkrin_@PROJECT_VERSION@_amd64.deb), "
                "or set the exporter's path in the add-on's preferences")


class ToadstoolError(Exception):
    """A problem to report to the user, in words."""


def parse_seed(text):
    """The seed from its digits; none means the current second, as the viewer takes it."""
    text = text.strip()
    if not text:
        return int(time.time()) & SEED_MAX
    # Only ASCII digits: Python's isdigit() and int() take other scripts' digits too.
    if not (text.isascii() and text.isdigit()) or int(text) > SEED_MAX:
        raise ToadstoolError(f"The seed must be a whole number from 0 to {SEED_MAX}, not '{text}'")
    return int(text)


def exporter_path(context):
    """The exporter set in the preferences (the program, or the folder that holds it), or
    the one on PATH."""
    preferences = context.preferences.addons[__name__].preferences
    configured = bpy.path.abspath(preferences.exporter_path.strip())
    if configured and os.path.isdir(configured):
        inside = os.path.join(configured, EXPORTER)
        if not os.path.isfile(inside):
            raise ToadstoolError(f"{configured} is a folder; choose {EXPORTER} in it")
        configured = inside
    found = configured if configured else shutil.which(EXPORTER)
    if not found or not os.access(found, os.X_OK):
        where = f"at {configured}" if configured else "on PATH"
        raise ToadstoolError(f"{EXPORTER} was not found {where}: {INSTALL_HINT}")
    return found


class UnreadableFile(Exception):
    """A line of the exporter's file that this add-on cannot read."""


def numbers(fields, count, kind):
    if len(fields) != count:
        raise UnreadableFile(f"{count} numbers expected")
    return tuple(kind(f) for f in fields)


def read_obj(text):
    """Positions, texture coordinates, normals and each part's faces (position, texture
    coordinate and normal numbers, from 0), each checked against what came before it."""
    positions, uvs, normals, faces = [], [], [], {}
    part = None
    for line in text.splitlines():
        fields = line.split()
        if not fields:
            continue
        if fields[0] == "v":
            positions.append(numbers(fields[1:], 3, float))
        elif fields[0] == "vt":
            uvs.append(numbers(fields[1:], 2, float))
        elif fields[0] == "vn":
            normals.append(numbers(fields[1:], 3, float))
        elif fields[0] == "o":
            part = fields[1]
            faces[part] = []
        elif fields[0] == "f":
            if part is None:
                raise UnreadableFile("a face before any part")
            corners = [numbers(corner.split("/"), 3, int) for corner in fields[1:]]
            if len(corners) != 3:
                raise UnreadableFile("a face without three corners")
            for corner, known in zip(zip(*corners), (positions, uvs, normals)):
                if not all(1 <= number <= len(known) for number in corner):
                    raise UnreadableFile("a face's corner that no line before it gives")
            faces[part].append([(v - 1, t - 1, n - 1) for v, t, n in corners])
    return positions, uvs, normals, faces


def read_mtl(text):
    """Each material's Kd: linear red, green and blue."""
    colors, name = {}, None
    for line in text.splitlines():
        fields = line.split()
        if fields[:1] == ["newmtl"]:
            name = fields[1]
        elif fields[:1] == ["Kd"]:
            colors[name] = numbers(fields[1:], 3, float)
    return colors


def read_toadstool(obj_text, mtl_text):
    """The OBJ's positions, texture coordinates and faces of each part, and the MTL's colour
    of each; a file cut short or garbled is a ToadstoolError."""
    try:
        positions, uvs, _, faces = read_obj(obj_text)
        colors = read_mtl(mtl_text)
        for name in PARTS:
            if name not in faces or name not in colors:
                raise UnreadableFile(f"no part {name}")
    except (UnreadableFile, ValueError, IndexError) as error:
        reason = str(error) or "it is cut short"
        raise ToadstoolError(f"{EXPORTER} wrote a model that cannot be read: {reason}") from None
    return positions, uvs, faces, colors


def exported_toadstool(exporter, seed, generation, scale, detail, time_limit):
    """The exporter's OBJ and MTL texts for the toadstool."""
    with tempfile.TemporaryDirectory(prefix="zelkrin-") as folder:
        obj = os.path.join(folder, "toadstool.obj")
        try:
            result = subprocess.run([exporter, "-q", "--seed", str(seed), "--generation",
                                     str(generation), "--scale", repr(scale), "--detail",
                                     str(detail), obj],
                                    capture_output=True, text=True, timeout=time_limit)
        except subprocess.TimeoutExpired:
            raise ToadstoolError(f"{EXPORTER} did not finish in {time_limit:g} s, the time "
                                 "limit set in the add-on's preferences") from None
        if result.returncode != 0:
            message = result.stderr.strip().splitlines()
            raise ToadstoolError(message[-1] if message else f"{EXPORTER} failed")
        with open(obj) as f, open(os.path.join(folder, "toadstool.mtl")) as m:
            return f.read(), m.read()


def to_blender(p):
    """The file's y-up axes to Blender's z-up: a quarter turn about x, so that the file's
    front, +z, faces Blender's front view, which looks along +y."""
    return (p[0], -p[2], p[1])


def usable_scale(scale):
    """Blender keeps the scale in single precision, in which the smallest, 1e-6, lies just
    below the exporter's range: a scale at or past an end is taken as that end."""
    return min(max(scale, SMALLEST_SCALE), LARGEST_SCALE)


def matte_material(name, linear_color):
    """The add-on's material of a part in this colour: the one made before, where there is
    one, else a new one."""
    for material in bpy.data.materials:
        if material.get("zelkrin_part") == name and all(
                abs(a - b) <= 1e-6 for a, b in zip(material.diffuse_color, linear_color)):
            return material
    material = bpy.data.materials.new(name)
    material["zelkrin_part"] = name
    material.diffuse_color = (*linear_color, 1.0)
    material.roughness = 1.0
    material.specular_intensity = 0.0
    material.metallic = 0.0
    material.use_nodes = True
    shader = material.node_tree.nodes.get("Principled BSDF")
    if shader:
        shader.inputs["Base Color"].default_value = (*linear_color, 1.0)
        shader.inputs["Roughness"].default_value = 1.0
        shader.inputs["Metallic"].default_value = 0.0
        # Renamed in Blender 4.0.
        for specular in ("Specular", "Specular IOR Level"):
            if specular in shader.inputs:
                shader.inputs[specular].default_value = 0.0
    return material


def part_object(name, positions, uvs, faces, material, lift):
    """A flat-shaded mesh of the part's own positions, in the file's order, with its UV map,
    raised by `lift` within its parent."""
    used = sorted({v for face in faces for v, _, _ in face})
    number = {v: i for i, v in enumerate(used)}
    mesh = bpy.data.meshes.new(name)
    mesh.from_pydata([to_blender(positions[v]) for v in used], [],
                     [[number[v] for v, _, _ in face] for face in faces])
    for polygon in mesh.polygons:
        polygon.use_smooth = False
    # The loops run face by face, corner by corner, as the faces were given.
    uv_map = mesh.uv_layers.new(name="UVMap")
    uv_map.data.foreach_set("uv", [c for face in faces for _, t, _ in face for c in uvs[t]])
    mesh.materials.append(material)
    mesh.update()
    part = bpy.data.objects.new(name, mesh)
    part.location = (0.0, 0.0, lift)
    return part


def add_toadstool(context, operator, seed, generation, scale, detail, toadstool):
    """An empty standing where Blender's own Add > Mesh objects stand (the 3D cursor, aligned
    as the operator says), and the three parts under it, the stem's foot at its origin."""
    positions, uvs, faces, colors = toadstool
    root = object_utils.object_data_add(context, None, operator=operator, name="toadstool")
    root.empty_display_type = "PLAIN_AXES"
    # Blender's integer properties hold 32 signed bits, too few for every seed.
    root["seed"] = str(seed)
    root["generation"] = generation
    root["scale"] = scale
    root["detail"] = detail
    foot = min(to_blender(p)[2] for p in positions)
    for name in PARTS:
        part = part_object(name, positions, uvs, faces[name],
                           matte_material(name, colors[name]), -foot)
        part.parent = root
        root.users_collection[0].objects.link(part)
    context.view_layer.objects.active = root
    return root


class ZELKRIN_OT_toadstool(bpy.types.Operator, object_utils.AddObjectHelper):
    """Add the toadstool of a seed, as the Zelkrin viewer grows it"""

    bl_idname = "mesh.zelkrin_toadstool"
    bl_label = "Toadstool"
    bl_options = {"REGISTER", "UNDO"}

    seed: StringProperty(
        name="Seed",
        description="The viewer's start second, 0 to 4294967295; empty: the current second",
        default="")
    generation: IntProperty(
        name="Generation",
        description="The viewer's toadstool after this many presses of r, less one",
        default=1, min=FIRST_GENERATION, max=LAST_GENERATION)
    scale: FloatProperty(
        name="Scale",
        description="Multiplies the positions; the toadstool stands about 10 units tall",
        default=1.0, min=SMALLEST_SCALE, max=LARGEST_SCALE, soft_min=0.01, soft_max=100.0)
    detail: IntProperty(
        name="Detail",
        description="Sectors around; the profiles take half as many samples. 64 is the viewer's",
        default=DEFAULT_DETAIL, min=SMALLEST_DETAIL, max=LARGEST_DETAIL)

    def execute(self, context):
        try:
            seed = parse_seed(self.seed)
            scale = usable_scale(self.scale)
            preferences = context.preferences.addons[__name__].preferences
            texts = exported_toadstool(exporter_path(context), seed, self.generation, scale,
                                       self.detail, preferences.time_limit)
            toadstool = read_toadstool(*texts)
        except (ToadstoolError, OSError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        # Kept, so that adjusting the other values later keeps this toadstool.
        self.seed = str(seed)
        add_toadstool(context, self, seed, self.generation, scale, self.detail, toadstool)
        return {"FINISHED"}


class ZelkrinToadstoolPreferences(bpy.types.AddonPreferences):
    bl_idname = __name__

    exporter_path: StringProperty(
        name="zelkrin-export",
        description="The exporter to run, or the folder that holds it; empty: zelkrin-export "
                    "on PATH",
        subtype="FILE_PATH",
        default="")
    time_limit: FloatProperty(
        name="Time limit (seconds)",
        description="How long the exporter may take for one toadstool before it is stopped",
        default=120.0, min=1.0, max=3600.0)

    def draw(self, context):
        self.layout.prop(self, "exporter_path")
        self.layout.prop(self, "time_limit")


def menu_func(self, context):
    self.layout.operator(ZELKRIN_OT_toadstool.bl_idname, text="Toadstool", icon="MESH_UVSPHERE")


classes = (ZelkrinToadstoolPreferences, ZELKRIN_OT_toadstool)


def register():
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.VIEW3D_MT_mesh_add.append(menu_func)


def unregister():
    bpy.types.VIEW3D_MT_mesh_add.remove(menu_func)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
