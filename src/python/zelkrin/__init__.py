"""Zelkrin's toadstools for Python: the seed's toadstool that the viewer shows, as a mesh and
as glTF, OBJ, MTL and STL files, through the C interface of the shared library that this
package carries (ctypes; no compiled module, so one package serves every CPython 3).

    import zelkrin
    t = zelkrin.grow(1797933600)               # the viewer's first toadstool of that second
    m = zelkrin.build_mesh(t, scale=1.0, detail=128)
    cap = m.parts[0]                           # "cap", "spots", "stem"
    cap.positions                              # x y z rows: a NumPy array, or a memoryview
    open("cap.glb", "wb").write(zelkrin.gltf_bytes(m))
    red = zelkrin.grow(1797933600, traits={"capColor": "#c8102e", "spotCount": 7})

Traits are a dict of the traits set, by the names that trait_ranges() lists with their
ranges; those left out are the seed's. traits_of(t) gives every trait, presets() the named
looks that ship with the library.

Arrays are NumPy arrays (float32, uint32 for indices, one row per vertex or triangle) where
NumPy can be imported, else memoryviews of the same shape. Bad values raise ValueError, and
values of the wrong type TypeError, with the library's message."""

import ctypes
import json
import os
import sys
import weakref
from typing import Any, Dict, List, Optional, Sequence, Tuple

__all__ = ["Toadstool", "Mesh", "Part", "grow", "traits_of", "trait_ranges", "presets",
           "build_mesh", "gltf_bytes", "gltf_lod_bytes", "obj_text", "mtl_text", "stl_bytes",
           "version"]

_OK, _INVALID_ARGUMENT, _BUFFER_TOO_SMALL, _OUT_OF_MEMORY = 0, 1, 2, 3
_POSITIONS, _NORMALS, _UVS, _INDICES = 0, 1, 2, 3
_ORIGINS = {"foot": 0, "centre": 1}
_BASES = {"flat": 1, "round": 0}


def _load():
    """The library beside this module, with what it needs that may be missing where it runs;
    else the one installed on the system."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_lib")
    if sys.platform == "win32":
        name, needs = "zelkrin.dll", []
    else:
        name, needs = "libzelkrin.so.4", ["libmeshoptimizer.so.2d"]
    if os.path.exists(os.path.join(folder, name)):
        for needed in needs:
            path = os.path.join(folder, needed)
            if os.path.exists(path):
                ctypes.CDLL(path, mode=ctypes.RTLD_GLOBAL)
        return ctypes.CDLL(os.path.join(folder, name))
    return ctypes.CDLL(name)


_lib = _load()
_handle = ctypes.c_void_p
_size = ctypes.c_size_t


def _declare(name, *argtypes, restype=ctypes.c_int):
    function = getattr(_lib, name)
    function.argtypes = list(argtypes)
    function.restype = restype
    return function


_version = _declare("zelkrin_version", restype=ctypes.c_char_p)
_last_error = _declare("zelkrin_last_error", restype=ctypes.c_char_p)
_grow = _declare("zelkrin_grow", ctypes.c_uint32, ctypes.c_int, ctypes.POINTER(_handle))
_grow_with_traits = _declare("zelkrin_grow_with_traits", ctypes.c_uint32, ctypes.c_int,
                             ctypes.c_char_p, ctypes.POINTER(_handle))
_traits = _declare("zelkrin_traits", _handle, ctypes.POINTER(_handle))
_trait_ranges = _declare("zelkrin_trait_ranges", ctypes.POINTER(_handle))
_presets = _declare("zelkrin_presets", ctypes.POINTER(_handle))
_toadstool_free = _declare("zelkrin_toadstool_free", _handle, restype=None)
_cap_color = _declare("zelkrin_cap_color", _handle, ctypes.POINTER(ctypes.c_float))
_build_mesh = _declare("zelkrin_build_mesh", _handle, ctypes.c_double, ctypes.c_int,
                       ctypes.c_int, ctypes.POINTER(_handle))
_mesh_free = _declare("zelkrin_mesh_free", _handle, restype=None)
_part_count = _declare("zelkrin_mesh_part_count", _handle, ctypes.POINTER(_size))
_part_name = _declare("zelkrin_part_name", _handle, _size, ctypes.POINTER(ctypes.c_char_p))
_part_color = _declare("zelkrin_part_color", _handle, _size, ctypes.POINTER(ctypes.c_float))
_part_copy = _declare("zelkrin_part_copy", _handle, _size, ctypes.c_int, ctypes.c_void_p, _size,
                      ctypes.POINTER(_size))
_position_numbers = _declare("zelkrin_part_position_numbers", _handle, _size,
                            ctypes.c_void_p, _size, ctypes.POINTER(_size))
_gltf = _declare("zelkrin_gltf", _handle, ctypes.c_int, ctypes.c_int, ctypes.POINTER(_handle))
_gltf_lods = _declare("zelkrin_gltf_lods", _handle, ctypes.POINTER(ctypes.c_int), _size,
                      ctypes.c_double, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                      ctypes.POINTER(_handle))
_obj = _declare("zelkrin_obj", _handle, ctypes.c_char_p, ctypes.POINTER(_handle))
_mtl = _declare("zelkrin_mtl", _handle, ctypes.POINTER(_handle))
_stl = _declare("zelkrin_stl", _handle, ctypes.c_int, ctypes.POINTER(_handle))
_bytes_data = _declare("zelkrin_bytes_data", _handle, ctypes.POINTER(ctypes.c_void_p),
                       ctypes.POINTER(_size))
_bytes_free = _declare("zelkrin_bytes_free", _handle, restype=None)

try:
    import numpy as _numpy
except ImportError:
    _numpy = None


def _checked(status, function):
    """Raises the library's refusal as Python's, named after the Python function."""
    if status == _OK:
        return
    message = _last_error().decode("utf-8", "replace")
    message = function + ": " + message.split(": ", 1)[-1]
    if status == _INVALID_ARGUMENT:
        raise ValueError(message)
    if status == _OUT_OF_MEMORY:
        raise MemoryError(message)
    raise RuntimeError(message)


def _whole(value, name, function):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{function}: {name} must be a whole number, not {type(value).__name__}")
    return value


def _number(value, name, function):
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{function}: {name} must be a number, not {type(value).__name__}")
    return float(value)


def _choice(value, choices, name, function):
    if not isinstance(value, str):
        raise TypeError(f"{function}: {name} must be a str, not {type(value).__name__}")
    if value not in choices:
        raise ValueError(f"{function}: {name} must be " + " or ".join(map(repr, choices)) +
                         f", not {value!r}")
    return choices[value]


class Toadstool:
    """A seed's toadstool: the one the viewer shows after generation - 1 presses of r, when
    it started in second `seed`. Made by grow()."""

    def __init__(self, handle: int, seed: int, generation: int, traits: Dict[str, Any]):
        self._handle = handle
        self.seed = seed
        self.generation = generation
        self.traits = traits  # those set in place of the seed's
        weakref.finalize(self, _toadstool_free, handle)

    @property
    def cap_color(self) -> Tuple[float, float, float]:
        """The cap's colour as the viewer shows it: sRGB red, green and blue in [0, 1]."""
        colour = (ctypes.c_float * 3)()
        _checked(_cap_color(self._handle, colour), "cap_color")
        return tuple(colour)

    def __repr__(self):
        traits = f", traits={self.traits!r}" if self.traits else ""
        return f"zelkrin.grow({self.seed}, {self.generation}{traits})"


class Part:
    """One part of a mesh: its name ("cap", "spots" or "stem"), the sRGB colour the viewer
    lights it in, and its arrays, one row per vertex (positions, normals, uvs) or triangle
    (indices, counter-clockwise seen from outside)."""

    def __init__(self, name, color, positions, normals, uvs, indices, numbered=None):
        self.name: str = name
        self.color: Tuple[float, float, float] = color
        self.positions = positions
        self.normals = normals
        self.uvs = uvs
        self.indices = indices
        self._numbered = numbered
        self._position_numbers = None

    @property
    def position_numbers(self):
        """For each vertex, the number of its position among the part's distinct positions,
        from 0 in the order they first come (uint32): the vertices are split where facets
        meet, and these join them, as a program that edits the mesh wants it."""
        if self._position_numbers is None:
            self._position_numbers = self._numbered()
        return self._position_numbers

    def __repr__(self):
        return f"<zelkrin.Part {self.name!r}: {len(self.positions)} vertices, " \
               f"{len(self.indices)} triangles>"


class Mesh:
    """The toadstool as triangles in parts, as zelkrin-export writes it. Made by build_mesh()."""

    def __init__(self, handle: int, seed: int, generation: int):
        self._handle = handle
        self.seed = seed
        self.generation = generation
        weakref.finalize(self, _mesh_free, handle)
        count = _size()
        _checked(_part_count(handle, ctypes.byref(count)), "build_mesh")
        self.parts: List[Part] = [self._part(p) for p in range(count.value)]

    def _part(self, part):
        name = ctypes.c_char_p()
        _checked(_part_name(self._handle, part, ctypes.byref(name)), "build_mesh")
        colour = (ctypes.c_float * 3)()
        _checked(_part_color(self._handle, part, colour), "build_mesh")
        def copy(array):
            return lambda target, capacity, count: _part_copy(self._handle, part, array, target,
                                                              capacity, count)

        def numbers(target, capacity, count):
            return _position_numbers(self._handle, part, target, capacity, count)

        return Part(name.value.decode("utf-8"), tuple(colour),
                    _copied_array(copy(_POSITIONS), "f", (3,)),
                    _copied_array(copy(_NORMALS), "f", (3,)), _copied_array(copy(_UVS), "f", (2,)),
                    _copied_array(copy(_INDICES), "I", (3,)),
                    lambda: _copied_array(numbers, "I", ()))

    def __repr__(self):
        return f"<zelkrin.Mesh of seed {self.seed}, generation {self.generation}: " \
               f"{', '.join(p.name for p in self.parts)}>"


def _copied_array(copy, kind, row):
    """What `copy(target, capacity, count)` writes, asked first for its length: floats ("f")
    or uint32 ("I"), each row of the shape `row` ((3,), or () for single values)."""
    count = _size()
    status = copy(None, 0, ctypes.byref(count))
    if status != _BUFFER_TOO_SMALL:
        _checked(status, "build_mesh")
    columns = row[0] if row else 1
    shape = (count.value // columns, *row)
    if _numpy is not None:
        values = _numpy.empty(shape, _numpy.float32 if kind == "f" else _numpy.uint32)
        target = values.ctypes.data_as(ctypes.c_void_p)
    else:
        values = bytearray(4 * count.value)
        target = (ctypes.c_char * len(values)).from_buffer(values) if values else None
    if count.value:
        _checked(copy(target, count.value, ctypes.byref(count)), "build_mesh")
    if _numpy is not None:
        return values
    return memoryview(values).cast("B").cast(kind, shape)


def _taken(handle, function) -> bytes:
    """The bytes that a writer made, copied, and freed in the library."""
    data, size = ctypes.c_void_p(), _size()
    try:
        _checked(_bytes_data(handle, ctypes.byref(data), ctypes.byref(size)), function)
        return ctypes.string_at(data, size.value) if size.value else b""
    finally:
        _bytes_free(handle)


def _written(function, call, *args) -> bytes:
    made = _handle()
    _checked(call(*args, ctypes.byref(made)), function)
    return _taken(made, function)


def _mesh_of(mesh, function):
    if not isinstance(mesh, Mesh):
        raise TypeError(f"{function}: mesh must be a zelkrin.Mesh, not {type(mesh).__name__}")
    return mesh._handle


def version() -> str:
    """The version of the library, as "4.0.0"."""
    return _version().decode()


def grow(seed: int, generation: int = 1, traits: Optional[Dict[str, Any]] = None) -> Toadstool:
    """The toadstool of `seed` (0 to 4294967295, the viewer's start second) after
    generation - 1 others (generation 1 to 1000000), with `traits` set in place of the
    seed's: a dict such as {"capWidth": 9.5, "capColor": "#c8102e", "spotCount": 3}."""
    _whole(seed, "seed", "grow")
    if traits is not None and not isinstance(traits, dict):
        raise TypeError(f"grow: traits must be a dict, not {type(traits).__name__}")
    _whole(generation, "generation", "grow")
    if not 0 <= seed <= 0xFFFFFFFF:
        raise ValueError(f"grow: the seed must be from 0 to 4294967295, not {seed}")
    if not -2**31 <= generation < 2**31:
        raise ValueError(f"grow: the generation must be from 1 to 1000000, not {generation}")
    made = _handle()
    if traits:
        try:
            text = json.dumps(traits)
        except TypeError as e:
            raise TypeError(f"grow: traits must hold numbers, strings and lists: {e}") from None
        _checked(_grow_with_traits(seed, generation, text.encode("utf-8"), ctypes.byref(made)),
                 "grow")
    else:
        _checked(_grow(seed, generation, ctypes.byref(made)), "grow")
    return Toadstool(made.value, seed, generation, dict(traits or {}))


def traits_of(toadstool: Toadstool) -> Dict[str, Any]:
    """Every trait of the toadstool, the seed's and those set: grown with them, on any seed,
    it is the same toadstool."""
    if not isinstance(toadstool, Toadstool):
        raise TypeError("traits_of: toadstool must be a zelkrin.Toadstool, not "
                        f"{type(toadstool).__name__}")
    return json.loads(_written("traits_of", _traits, toadstool._handle))


def trait_ranges() -> Dict[str, Any]:
    """Each trait's range, ends included: {"capCrown": [1, 3.5], …, "spotCount": [0, 12],
    "spots": {"place": [0, 1], "size": [0.5, 3]}}; colours ("capColor", "spotColor",
    "stemColor") are "#rrggbb" or [r, g, b] from 0 to 1."""
    return json.loads(_written("trait_ranges", _trait_ranges))


def presets() -> Dict[str, Dict[str, Any]]:
    """The named looks that ship with the library, each a dict of traits, by name."""
    return json.loads(_written("presets", _presets))


def build_mesh(toadstool: Toadstool, scale: float = 1.0, detail: int = 64,
               origin: str = "foot") -> Mesh:
    """The toadstool as triangles: positions times `scale` (0.000001 to 1000000; 10 units
    tall at 1), `detail` sectors around (8 to 512; 64 is the viewer's), the stem's foot at
    y = 0 (origin "foot") or the middle of its height there ("centre")."""
    if not isinstance(toadstool, Toadstool):
        raise TypeError("build_mesh: toadstool must be a zelkrin.Toadstool, not "
                        f"{type(toadstool).__name__}")
    scale = _number(scale, "scale", "build_mesh")
    _whole(detail, "detail", "build_mesh")
    if not -2**31 <= detail < 2**31:
        raise ValueError(f"build_mesh: the detail must be from 8 to 512, not {detail}")
    where = _choice(origin, _ORIGINS, "origin", "build_mesh")
    made = _handle()
    _checked(_build_mesh(toadstool._handle, scale, detail, where, ctypes.byref(made)),
             "build_mesh")
    return Mesh(made.value, toadstool.seed, toadstool.generation)


def gltf_bytes(mesh: Mesh, binary: bool = True, compress: bool = False) -> bytes:
    """The mesh as binary glTF (.glb), or glTF JSON with its buffer embedded where `binary`
    is false; compressed for the web (EXT_meshopt_compression) where `compress` is true."""
    return _written("gltf_bytes", _gltf, _mesh_of(mesh, "gltf_bytes"), bool(binary),
                    bool(compress))


def gltf_lod_bytes(toadstool: Toadstool, details: Sequence[int], scale: float = 1.0,
                   origin: str = "foot", binary: bool = True, compress: bool = False) -> bytes:
    """Levels of detail in one glTF (MSFT_lod), finest first, as `details` gives them."""
    if not isinstance(toadstool, Toadstool):
        raise TypeError("gltf_lod_bytes: toadstool must be a zelkrin.Toadstool, not "
                        f"{type(toadstool).__name__}")
    levels = [_whole(d, "each detail", "gltf_lod_bytes") for d in details]
    if any(not -2**31 <= d < 2**31 for d in levels):
        raise ValueError("gltf_lod_bytes: each detail must be from 8 to 512")
    scale = _number(scale, "scale", "gltf_lod_bytes")
    where = _choice(origin, _ORIGINS, "origin", "gltf_lod_bytes")
    array = (ctypes.c_int * max(1, len(levels)))(*levels)
    return _written("gltf_lod_bytes", _gltf_lods, toadstool._handle, array, len(levels), scale,
                    where, bool(binary), bool(compress))


def obj_text(mesh: Mesh, mtl_name: str) -> str:
    """The mesh as an OBJ whose mtllib line names `mtl_name`."""
    if not isinstance(mtl_name, str):
        raise TypeError(f"obj_text: mtl_name must be a str, not {type(mtl_name).__name__}")
    if "\0" in mtl_name:
        raise ValueError("obj_text: the material file's name may hold no control character")
    return _written("obj_text", _obj, _mesh_of(mesh, "obj_text"),
                    mtl_name.encode("utf-8")).decode("utf-8")


def mtl_text(mesh: Mesh) -> str:
    """The OBJ's material file: one material for each part, in linear colours."""
    return _written("mtl_text", _mtl, _mesh_of(mesh, "mtl_text")).decode("utf-8")


def stl_bytes(mesh: Mesh, base: str = "flat") -> bytes:
    """A binary STL as zelkrin-export writes it: millimetres, z up, standing on z = 0 on a
    flat disc cut from the stem's foot (base "flat") or on its dome ("round")."""
    foot = _choice(base, _BASES, "base", "stl_bytes")
    return _written("stl_bytes", _stl, _mesh_of(mesh, "stl_bytes"), foot)
