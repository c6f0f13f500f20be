# Zelkrin toadstool: Add > Mesh > Toadstool in Blender: an empty "toadstool" with its seed and
# generation, and the meshes "cap", "spots" and "stem" under it, each with its texture
# coordinates as its UV map; its traits (shape, colours, spots) from the seed, from a preset
# or set one by one in the operator's panel. Installed from its zip, the add-on carries the Python package
# zelkrin and its shared library, and builds the meshes in Blender's own process; installed
# as this file alone, it runs the installed zelkrin-export, which writes them as OBJ.

bl_info = {
    "name": "Zelkrin Toadstool",
    "author": "The Zelkrin developers",
    "version": (@PROJECT_VERSION_MAJOR@, @PROJECT_VERSION_MINOR@, @PROJECT_VERSION_PATCH@),
    "blender": (3, 4, 0),
    "location": "View3D > Add > Mesh > Toadstool",
    "description": "Adds the toadstool of a seed, as the Zelkrin viewer grows it",
    "category": "Add Mesh",
}

import importlib
import json
import os
import random
import re
import shutil
import subprocess
import tempfile

import bpy
from bpy.props import (BoolProperty, BoolVectorProperty, EnumProperty, FloatProperty,
                       FloatVectorProperty, IntProperty, StringProperty)
from bpy_extras import object_utils

# The package that the add-on's zip carries. Where its library cannot be loaded (one that
# needs a newer system, say), the add-on says why, once, and runs the exporter, as it does
# installed as its file alone. Enabled again after an install over it, the add-on is
# reloaded, and its package with it, which then loads the new library.
LIBRARY_PROBLEM = None
try:
    if "library" in globals() and library is not None:
        library = importlib.reload(library)
    else:
        from . import zelkrin as library
except ImportError as error:
    library = None
    if __package__:
        LIBRARY_PROBLEM = str(error)
        print(f"Zelkrin Toadstool: {LIBRARY_PROBLEM}; Add runs zelkrin-export instead")

try:
    import numpy
except ImportError:
    numpy = None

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
# Each trait's range as the exporter states it, and the presets, the files of data/presets/.
TRAIT_RANGES = json.loads('''@ZELKRIN_TRAIT_RANGES@''')
PRESETS = json.loads('''{@ZELKRIN_PRESETS@}''')
NUMBER_TRAITS = [name for name in TRAIT_RANGES if name not in ("spotCount", "spots")]
COLOR_TRAITS = ["capColor", "spotColor", "stemColor"]
HSV_TRAITS = ["capHue", "capSaturation", "capValue"]
SPOTS = TRAIT_RANGES["spotCount"][1]  # the most spots, each with its place and size
INSTALL_HINT = ("install the zelkrin package (sudo apt-get install ./zelkrin_@PROJECT_VERSION@_amd64.deb), "
                "or set the exporter's path in the add-on's preferences")


class ToadstoolError(Exception):
    """A problem to report to the user, in words."""


def parse_seed(text):
    """The seed from its digits; none means a new seed, drawn at random."""
    text = text.strip()
    if not text:
        return random.SystemRandom().randint(0, SEED_MAX)
    # Only ASCII digits: Python's isdigit() and int() take other scripts' digits too. They are
    # counted before int() reads them, since it refuses more than 4300.
    digits = text.lstrip("0") or "0"
    if not (text.isascii() and text.isdigit()) or len(digits) > len(str(SEED_MAX)) or \
            int(digits) > SEED_MAX:
        shown = text if len(text) <= 24 else f"{text[:20]}… ({len(text)} characters)"
        raise ToadstoolError(f"The seed must be a whole number from 0 to {SEED_MAX}, not '{shown}'")
    return int(digits)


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
        missing = f"{EXPORTER} was not found {where}: {INSTALL_HINT}"
        raise ToadstoolError(f"{LIBRARY_PROBLEM}, and {missing}" if LIBRARY_PROBLEM else missing)
    return found


def property_name(trait):
    """A trait's property: capWidth's is cap_width."""
    return re.sub(r"([A-Z])", lambda m: "_" + m.group(1).lower(), trait)


def trait_label(trait):
    return re.sub(r"([A-Z])", r" \1", trait).capitalize()


def trait_properties():
    """A property for each trait, and a box beside it that says whether it is set: left
    clear, the trait is the seed's (or the preset's), and the panel shows that value."""
    properties = {}
    for trait in [*NUMBER_TRAITS, "spotCount", *COLOR_TRAITS]:
        name, label = property_name(trait), trait_label(trait)
        properties["set_" + name] = BoolProperty(
            name=f"Set {label.lower()}", default=False,
            description=f"Set {label.lower()}; clear: the seed's, or the preset's")
        if trait in COLOR_TRAITS:
            properties[name] = FloatVectorProperty(name=label, subtype="COLOR_GAMMA", size=3,
                                                   min=0.0, max=1.0, default=(1.0, 1.0, 1.0))
        elif trait == "spotCount":
            low, high = TRAIT_RANGES[trait]
            properties[name] = IntProperty(name=label, min=low, max=high, default=5)
        else:
            low, high = TRAIT_RANGES[trait]
            properties[name] = FloatProperty(name=label, min=low, max=high, default=low)
    for trait, (low, high) in TRAIT_RANGES["spots"].items():
        properties["set_spot_" + trait] = BoolVectorProperty(
            name=f"Set spot {trait}", size=SPOTS, default=(False,) * SPOTS,
            description=f"Set each spot's {trait}; clear: the seed's")
        properties["spot_" + trait] = FloatVectorProperty(
            name=f"Spot {trait}", size=SPOTS, min=low, max=high, default=(low,) * SPOTS)
    return properties


def preset_items(self, context):
    return [("NONE", "None", "The seed's traits")] + [(name, name, f"The {name} preset")
                                                    for name in PRESETS]


def set_traits(operator):
    """The traits the operator sets: its preset's, with those whose box is ticked over them."""
    traits = dict(PRESETS.get(operator.preset, {}))
    for trait in [*NUMBER_TRAITS, "spotCount", *COLOR_TRAITS]:
        name = property_name(trait)
        if not getattr(operator, "set_" + name):
            continue
        value = getattr(operator, name)
        traits[trait] = [float(c) for c in value] if trait in COLOR_TRAITS else value
        if trait == "capColor":
            for hsv in HSV_TRAITS:
                traits.pop(hsv, None)
        if trait in HSV_TRAITS:
            traits.pop("capColor", None)
    spots = [dict(spot) for spot in traits.get("spots", [])]
    spots += [{} for _ in range(SPOTS - len(spots))]
    for n in range(traits.get("spotCount", 5)):
        for trait in TRAIT_RANGES["spots"]:
            if getattr(operator, "set_spot_" + trait)[n]:
                spots[n][trait] = getattr(operator, "spot_" + trait)[n]
    while spots and not spots[-1]:
        spots.pop()
    if spots:
        traits["spots"] = spots
    return traits


def colour_of(value):
    """A trait file's colour, "#rrggbb" or [r, g, b], as three floats."""
    if isinstance(value, str):
        return tuple(int(value[k:k + 2], 16) / 255 for k in (1, 3, 5))
    return tuple(value)


def show_traits(operator, every, cap_color):
    """The panel's values of the traits left unset: the toadstool's own."""
    every = dict(every, capColor=every.get("capColor", cap_color))
    for trait in [*NUMBER_TRAITS, "spotCount", *COLOR_TRAITS]:
        name = property_name(trait)
        if getattr(operator, "set_" + name) or trait not in every:
            continue
        value = every[trait]
        setattr(operator, name, colour_of(value) if trait in COLOR_TRAITS else value)
    for trait in TRAIT_RANGES["spots"]:
        shown = list(getattr(operator, "spot_" + trait))
        for n, spot in enumerate(every.get("spots", [])):
            if not getattr(operator, "set_spot_" + trait)[n]:
                shown[n] = spot[trait]
        setattr(operator, "spot_" + trait, shown)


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


def exported_toadstool(exporter, seed, generation, scale, detail, traits, time_limit):
    """The exporter's OBJ and MTL texts for the toadstool, and every trait of it."""
    with tempfile.TemporaryDirectory(prefix="zelkrin-") as folder:
        obj = os.path.join(folder, "toadstool.obj")
        traits_file = os.path.join(folder, "traits.json")
        with open(traits_file, "w") as f:
            json.dump(traits, f)
        try:
            result = subprocess.run([exporter, "-q", "--seed", str(seed), "--generation",
                                     str(generation), "--scale", repr(scale), "--detail",
                                     str(detail), "--traits", traits_file, "--print-traits", obj],
                                    capture_output=True, text=True, timeout=time_limit)
        except subprocess.TimeoutExpired:
            raise ToadstoolError(f"{EXPORTER} did not finish in {time_limit:g} s, the time "
                                 "limit set in the add-on's preferences") from None
        if result.returncode != 0:
            message = result.stderr.strip().splitlines()
            raise ToadstoolError(message[-1] if message else f"{EXPORTER} failed")
        with open(obj) as f, open(os.path.join(folder, "toadstool.mtl")) as m:
            return (f.read(), m.read()), json.loads(result.stdout)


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


class Part:
    """A part as Blender takes it: its vertices' x y z in Blender's axes, three vertex
    numbers per triangle, each triangle corner's u v, flat, and its linear colour."""

    def __init__(self, name, co, triangles, loop_uvs, linear_color):
        self.name, self.co, self.triangles = name, co, triangles
        self.loop_uvs, self.linear_color = loop_uvs, linear_color


def parts_from_obj(toadstool):
    """The parts of the exporter's OBJ, each with the positions its faces use, in the file's
    order."""
    positions, uvs, faces, colors = toadstool
    parts = []
    for name in PARTS:
        used = sorted({v for face in faces[name] for v, _, _ in face})
        number = {v: i for i, v in enumerate(used)}
        parts.append(Part(name, [c for v in used for c in to_blender(positions[v])],
                          [number[v] for face in faces[name] for v, _, _ in face],
                          [c for face in faces[name] for _, t, _ in face for c in uvs[t]],
                          colors[name]))
    return parts


def srgb(value):
    """A colour channel as on screen, from its value in linear light."""
    return value * 12.92 if value <= 0.0031308 else 1.055 * value ** (1 / 2.4) - 0.055


def linear(value):
    """A colour channel in linear light, as the MTL's Kd holds it, from its sRGB value."""
    return value / 12.92 if value <= 0.04045 else ((value + 0.055) / 1.055) ** 2.4


def library_part(part):
    """A part of the package's mesh: its positions shared by the facets that meet there
    (the mesh's vertices are split by their normals), in the order they first come, and
    its texture coordinates with v up, as Blender's UV maps hold them."""
    color = tuple(linear(c) for c in part.color)
    numbers = part.position_numbers
    if numpy is None:
        positions, uvs = part.positions.tolist(), part.uvs.tolist()
        shared = {}
        for v, n in enumerate(numbers.tolist()):
            shared.setdefault(n, positions[v])
        corners = [v for t in part.indices.tolist() for v in t]
        return Part(part.name, [c for n in range(len(shared)) for c in to_blender(shared[n])],
                    [numbers[v] for v in corners],
                    [c for v in corners for c in (uvs[v][0], 1.0 - uvs[v][1])], color)
    shared = numpy.empty((int(numbers.max()) + 1 if len(numbers) else 0, 3), numpy.float32)
    shared[numbers] = part.positions
    co = shared[:, [0, 2, 1]]
    co[:, 1] *= -1
    corners = part.indices.ravel()
    loop_uvs = part.uvs[corners]
    loop_uvs[:, 1] = 1.0 - loop_uvs[:, 1]
    return Part(part.name, co.ravel(), numbers[corners], loop_uvs.ravel(), color)


def library_parts(seed, generation, scale, detail, traits, progress):
    """The parts of the toadstool as the package builds it, standing on its foot, and every
    trait of it."""
    try:
        toadstool = library.grow(seed, generation, traits=traits)
        mesh = library.build_mesh(toadstool, scale=scale, detail=detail)
    except ValueError as error:
        raise ToadstoolError(str(error)) from None
    progress(1)
    return [library_part(part) for part in mesh.parts], library.traits_of(toadstool)


def filled(count, value, kind):
    if numpy is not None:
        return numpy.full(count, value, dtype=kind)
    return [value] * count


def part_object(part, material, lift):
    """A flat-shaded mesh of the part, filled array by array, with its UV map, raised by
    `lift` within its parent."""
    vertices, corners = len(part.co) // 3, len(part.triangles)
    triangles = corners // 3
    mesh = bpy.data.meshes.new(part.name)
    mesh.vertices.add(vertices)
    mesh.vertices.foreach_set("co", part.co)
    mesh.loops.add(corners)
    mesh.loops.foreach_set("vertex_index", part.triangles)
    mesh.polygons.add(triangles)
    # Unsigned arrays: Blender copies them whole, and element by element otherwise.
    starts = numpy.arange(0, corners, 3, dtype=numpy.uint32) if numpy is not None \
        else list(range(0, corners, 3))
    mesh.polygons.foreach_set("loop_start", starts)
    mesh.polygons.foreach_set("loop_total", filled(triangles, 3, "u4"))
    # New faces are flat: use_smooth is left as it comes.
    uv_map = mesh.uv_layers.new(name="UVMap")
    uv_map.data.foreach_set("uv", part.loop_uvs)
    mesh.update(calc_edges=True)
    mesh.materials.append(material)
    made = bpy.data.objects.new(part.name, mesh)
    made.location = (0.0, 0.0, lift)
    return made


def add_toadstool(context, operator, seed, generation, scale, detail, traits, parts):
    """An empty standing where Blender's own Add > Mesh objects stand (the 3D cursor, aligned
    as the operator says), and the three parts under it, the stem's foot at its origin."""
    root = object_utils.object_data_add(context, None, operator=operator, name="toadstool")
    root.empty_display_type = "PLAIN_AXES"
    # Blender's integer properties hold 32 signed bits, too few for every seed.
    root["seed"] = str(seed)
    root["generation"] = generation
    root["scale"] = scale
    root["detail"] = detail
    if traits:
        root["traits"] = json.dumps(traits)
    foot = min(min(part.co[2::3]) for part in parts if len(part.co))
    for part in parts:
        made = part_object(part, matte_material(part.name, part.linear_color), -float(foot))
        made.parent = root
        root.users_collection[0].objects.link(made)
    context.view_layer.objects.active = root
    return root


class ZELKRIN_OT_toadstool(bpy.types.Operator, object_utils.AddObjectHelper):
    """Add the toadstool of a seed, as the Zelkrin viewer grows it"""

    bl_idname = "mesh.zelkrin_toadstool"
    bl_label = "Toadstool"
    bl_options = {"REGISTER", "UNDO"}

    # Left out of the values that the next Add starts from (Blender's SKIP_SAVE), so that the
    # seed which an Add writes back starts no other Add, and an empty one draws a new seed.
    seed: StringProperty(
        name="Seed",
        description="The viewer's start second, 0 to 4294967295; empty: a new seed at each Add",
        default="", options={"SKIP_SAVE"})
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
    preset: EnumProperty(name="Preset", items=preset_items,
                         description="A named look, under the traits set below")
    # A box and a value for each trait: trait_properties()

    def draw(self, context):
        layout = self.layout
        for name in ("seed", "generation", "scale", "detail", "preset"):
            layout.prop(self, name)
        for name in ("align", "location", "rotation"):
            layout.prop(self, name)
        for trait in [*NUMBER_TRAITS, "spotCount", *COLOR_TRAITS]:
            name = property_name(trait)
            row = layout.row(align=True)
            row.prop(self, "set_" + name, text="")
            value = row.row(align=True)
            value.active = getattr(self, "set_" + name)
            value.prop(self, name)
        count = self.spot_count if self.set_spot_count else PRESETS.get(self.preset, {}).get(
            "spotCount", 5)
        for n in range(count):
            row = layout.row(align=True)
            row.label(text=f"Spot {n + 1}")
            for trait in TRAIT_RANGES["spots"]:
                row.prop(self, "set_spot_" + trait, index=n, text="")
                value = row.row(align=True)
                value.active = getattr(self, "set_spot_" + trait)[n]
                value.prop(self, "spot_" + trait, index=n, text=trait.capitalize())

    def execute(self, context):
        # Large details take a moment: the cursor shows how far along it is.
        window_manager = context.window_manager
        shown = self.detail >= 256
        if shown:
            window_manager.progress_begin(0, 3)
        progress = window_manager.progress_update if shown else (lambda step: None)
        try:
            seed = parse_seed(self.seed)
            scale = usable_scale(self.scale)
            traits = set_traits(self)
            if library is not None:
                parts, every = library_parts(seed, self.generation, scale, self.detail, traits,
                                             progress)
            else:
                preferences = context.preferences.addons[__name__].preferences
                texts, every = exported_toadstool(exporter_path(context), seed, self.generation,
                                                  scale, self.detail, traits,
                                                  preferences.time_limit)
                progress(1)
                parts = parts_from_obj(read_toadstool(*texts))
            progress(2)
            # Kept, so that adjusting the other values in the Adjust Last Operation panel
            # keeps this toadstool.
            self.seed = str(seed)
            cap = next(part for part in parts if part.name == "cap")
            show_traits(self, every, tuple(srgb(c) for c in cap.linear_color))
            add_toadstool(context, self, seed, self.generation, scale, self.detail, traits,
                          parts)
        except (ToadstoolError, OSError) as error:
            self.report({"ERROR"}, str(error))
            return {"CANCELLED"}
        finally:
            if shown:
                window_manager.progress_end()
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
    ZELKRIN_OT_toadstool.__annotations__.update(trait_properties())
    for cls in classes:
        bpy.utils.register_class(cls)
    bpy.types.VIEW3D_MT_mesh_add.append(menu_func)


def unregister():
    bpy.types.VIEW3D_MT_mesh_add.remove(menu_func)
    for cls in reversed(classes):
        bpy.utils.unregister_class(cls)
