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

Toadstools and meshes are values: they never change, a copy is the same object, a pickle
holds what grows or builds them again, and == compares them as the C++ library does.
Arrays are read-only NumPy arrays (float32, uint32 for indices, one row per vertex or
triangle) where NumPy can be imported, else read-only memoryviews of the same shape.
Whole numbers are anything with __index__ and other numbers anything real (NumPy's
included), never a bool. A value out of its range raises ValueError, and a value of the
wrong type TypeError, each naming the argument."""

import array
import collections.abc
import ctypes
import functools
import json
import math
import numbers
import operator
import os
import shutil
import sys
import tempfile
import weakref
from typing import Any, Dict, Optional, Sequence, Tuple

__all__ = ["Toadstool", "Mesh", "Part", "grow", "traits_of", "trait_ranges", "presets",
           "build_mesh", "gltf_bytes", "gltf_lod_bytes", "obj_text", "mtl_text", "stl_bytes",
           "version"]

_OK, _INVALID_ARGUMENT, _BUFFER_TOO_SMALL, _OUT_OF_MEMORY = 0, 1, 2, 3
_POSITIONS, _NORMALS, _UVS, _INDICES = 0, 1, 2, 3
_ORIGINS = {"foot": 0, "centre": 1}
_BASES = {"flat": 1, "round": 0}
_SEEDS = 2 ** (8 * ctypes.sizeof(ctypes.c_uint32))
_C_INT_BITS = 8 * ctypes.sizeof(ctypes.c_int)
_C_INTS = (-2 ** (_C_INT_BITS - 1), 2 ** (_C_INT_BITS - 1) - 1)


def _load():
    """The library that this package carries in _lib/, after what it needs that the system
    may lack, each from a copy of its own; else the system's. ImportError where it cannot be
    loaded, saying why in one line."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "_lib")
    if sys.platform == "win32":
        name, needs = "zelkrin.dll", []
    else:
        name, needs = "libzelkrin.so.4", ["libmeshoptimizer.so.2d"]
    carried = os.path.join(folder, name)
    try:
        if not os.path.exists(carried):
            return ctypes.CDLL(name)
        for needed in needs:
            path = os.path.join(folder, needed)
            if os.path.exists(path):
                _loaded_copy(path, ctypes.RTLD_GLOBAL)
        return _loaded_copy(carried, ctypes.DEFAULT_MODE)
    except OSError as error:
        reason = " ".join(str(error).split())
        raise ImportError(f"zelkrin: the library cannot be loaded: {reason}",
                          name=__name__) from None


def _loaded_copy(path, mode):
    """The library at `path`, loaded from a copy that is removed once it is loaded, so that no
    install can write over the code this process runs: Blender's "Install" of an add-on writes
    each file of its zip over the one before, in place. Windows, which refuses to write over
    a loaded DLL, and a folder that this process may not write, whose files no user's install
    writes over, load `path` itself."""
    folder, name = os.path.split(path)
    if sys.platform == "win32":
        return ctypes.CDLL(path, mode)
    try:
        descriptor, copy = tempfile.mkstemp(prefix=f".{name}-", dir=folder)
    except OSError:
        return ctypes.CDLL(path, mode)
    try:
        with os.fdopen(descriptor, "wb") as target, open(path, "rb") as source:
            shutil.copyfileobj(source, target)
        try:
            return ctypes.CDLL(copy, mode)
        except OSError as error:
            raise OSError(str(error).replace(copy, path)) from None
    finally:
        os.unlink(copy)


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


class _Owned:
    """A handle of the library, freed with the last reference to it. It is made empty and
    handed to the call that fills it, so that from the moment the call returns the handle has
    its owner: a KeyboardInterrupt after that moment frees it, where it would be lost."""

    __slots__ = ("handle", "__weakref__")

    def __init__(self, free):
        self.handle = _handle()
        weakref.finalize(self, free, self.handle)


def _made(function, call, free, *args):
    """The owner of the handle that `call(*args, &handle)` makes."""
    owned = _Owned(free)
    _checked(call(*args, ctypes.byref(owned.handle)), function)
    return owned


def _checked(status, function, shown=None):
    """Raises the library's refusal as Python's, named after the Python function; `shown`
    maps the text of a value that the library was given in place of the caller's to the
    caller's."""
    if status == _OK:
        return
    message = _last_error().decode("utf-8", "replace")
    message = function + ": " + message.split(": ", 1)[-1]
    for given, value in (shown or {}).items():
        before, found, after = message.rpartition(given)
        if found:
            message = before + value + after
    if status == _INVALID_ARGUMENT:
        raise ValueError(message)
    if status == _OUT_OF_MEMORY:
        raise MemoryError(message)
    raise RuntimeError(message)


def _shown(value):
    """A number as a message shows it: an integer too long to print whole (Python prints no
    more than 4300 digits) by its leading digits and its power of ten."""
    if isinstance(value, int) and abs(value) >= 10 ** 30:
        exponent = int(math.log10(abs(value)))
        mantissa = value / 10 ** exponent
        return f"{mantissa:.6g}e+{exponent}"
    return str(value)


def _is_bool(value):
    return isinstance(value, bool) or (_numpy is not None and isinstance(value, _numpy.bool_))


def _whole(value, name, function):
    """A whole number: anything with __index__ (int, NumPy's integers), but a bool."""
    if not _is_bool(value):
        try:
            return operator.index(value)
        except TypeError:
            pass
    raise TypeError(f"{function}: {name} must be a whole number, not {type(value).__name__}")


def _real(value, name, function):
    """A number: a whole one, numbers.Real or anything with __float__ (NumPy's floats), but a
    bool; a whole number past float's range is an infinity of its sign."""
    if not _is_bool(value):
        if hasattr(type(value), "__index__"):
            whole = operator.index(value)
            try:
                return float(whole)
            except OverflowError:
                return math.inf if whole > 0 else -math.inf
        if isinstance(value, numbers.Real) or hasattr(type(value), "__float__"):
            try:
                return float(value)
            except TypeError:
                pass
    raise TypeError(f"{function}: {name} must be a number, not {type(value).__name__}")


def _c_int(value, name, function, shown):
    """A whole number as the C int the library takes: one past C int's range goes in as the
    nearest end, which the library refuses with the argument's range, and `shown` then gets
    the caller's value for the message."""
    value = _whole(value, name, function)
    nearest = min(max(value, _C_INTS[0]), _C_INTS[1])
    if nearest != value:
        shown[str(nearest)] = _shown(value)
    return nearest


def _c_double(value, name, function, shown):
    """A number as the double the library takes; an infinity that the caller's value became
    is refused with the argument's range, showing the caller's value."""
    number = _real(value, name, function)
    if math.isinf(number) and not isinstance(value, float):
        shown["inf" if number > 0 else "-inf"] = _shown(value)
    return number


def _choice(value, choices, name, function):
    if not isinstance(value, str):
        raise TypeError(f"{function}: {name} must be a str, not {type(value).__name__}")
    if value not in choices:
        raise ValueError(f"{function}: {name} must be " + " or ".join(map(repr, choices)) +
                         f", not {value!r}")
    return choices[value]


def _is_list(value):
    return not isinstance(value, (str, bytes, bytearray, collections.abc.Mapping)) and \
        isinstance(value, collections.abc.Iterable)


# The least power of ten past float's range, which the library reads as an infinity.
_PAST_FLOAT = 10 ** 309


def _json_number(value, name, function, shown):
    """A number trait as JSON takes it: a whole number as an int, any other as a float. A
    whole number past float's range goes in as _PAST_FLOAT of its sign, which the library
    refuses with the trait's range, and `shown` then gets the caller's value."""
    try:
        whole = _whole(value, name, function)
    except TypeError:
        return _real(value, name, function)
    if math.isfinite(_real(whole, name, function)):
        return whole
    shown["inf" if whole > 0 else "-inf"] = _shown(whole)
    return _PAST_FLOAT if whole > 0 else -_PAST_FLOAT


def _json_spots(value, name, function, shown):
    if not _is_list(value):
        raise TypeError(f"{function}: {name} must be a list of dicts, not {type(value).__name__}")
    spots = []
    for n, spot in enumerate(value):
        if not isinstance(spot, collections.abc.Mapping):
            raise TypeError(f"{function}: {name}[{n}] must be a dict, not {type(spot).__name__}")
        spots.append({key: _json_number(number, f"{name}[{n}].{key}", function, shown)
                      for key, number in spot.items()})
    return spots


def _json_colour(value, name, function, shown):
    if isinstance(value, str):
        return value
    if _is_list(value):
        return [_json_number(c, f"{name}[{k}]", function, shown) for k, c in enumerate(value)]
    raise TypeError(f'{function}: {name} must be a colour as "#rrggbb" or [r, g, b], not '
                    f"{type(value).__name__}")


def _json_unknown(value, name, function, shown):
    return None  # refused by its name, whatever its value


@functools.lru_cache(maxsize=1)
def _trait_kinds():
    """How each trait that has a range is written: the numbers, and the spots."""
    return {name: _json_spots if isinstance(span, dict) else _json_number
            for name, span in trait_ranges().items()}


@functools.lru_cache(maxsize=32)
def _takes_colour(name):
    """Whether the library takes `name` as a colour: the colours have no range to list."""
    made = _Owned(_toadstool_free)
    text = json.dumps({name: "#000000"}).encode("utf-8")
    return _grow_with_traits(0, 1, text, ctypes.byref(made.handle)) == _OK


def _trait_values(traits, function, shown):
    """The traits set, each value as the JSON that the library reads for its trait; a value
    that its trait never takes is a TypeError that names the trait."""
    if not isinstance(traits, collections.abc.Mapping):
        raise TypeError(f"{function}: traits must be a dict, not {type(traits).__name__}")
    values = {}
    for name, value in traits.items():
        if not isinstance(name, str):
            raise TypeError(f"{function}: a trait's name must be a str, not "
                            f"{type(name).__name__}")
        kind = _trait_kinds().get(name) or (_json_colour if _takes_colour(name)
                                             else _json_unknown)
        values[name] = kind(value, name, function, shown)
    return values


class Toadstool:
    """A seed's toadstool: the one the viewer shows after generation - 1 presses of r, when
    it started in second `seed`, with the traits set in place of the seed's. Made by grow()."""

    __slots__ = ("_owned", "_seed", "_generation", "_traits", "_identity")

    def __init__(self, owned, seed, generation, traits):
        self._owned = owned
        self._seed = seed
        self._generation = generation
        self._traits = traits
        self._identity = None

    @property
    def seed(self) -> int:
        return self._seed

    @property
    def generation(self) -> int:
        return self._generation

    @property
    def traits(self) -> Dict[str, Any]:
        """The traits set in place of the seed's, as the library read them (a copy)."""
        return json.loads(json.dumps(self._traits))

    @property
    def cap_color(self) -> Tuple[float, float, float]:
        """The cap's colour as the viewer shows it: sRGB red, green and blue in [0, 1]."""
        colour = (ctypes.c_float * 3)()
        _checked(_cap_color(self._owned.handle, colour), "cap_color")
        return tuple(colour)

    def _key(self):
        """What the C++ library's == compares: seed, generation and the traits set, each
        trait as the toadstool holds it (every trait's value written by the library)."""
        if self._identity is None:
            every = traits_of(self)
            held = {name: every[name] for name in self._traits if name != "spots"}
            if "spots" in self._traits:
                held["spots"] = [{key: every["spots"][n][key] for key in spot}
                                 for n, spot in enumerate(self._traits["spots"])]
            self._identity = (self._seed, self._generation, json.dumps(held, sort_keys=True))
        return self._identity

    def __eq__(self, other):
        if not isinstance(other, Toadstool):
            return NotImplemented
        return self is other or self._key() == other._key()

    def __hash__(self):
        return hash(self._key())

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    def __reduce__(self):
        return grow, (self._seed, self._generation, self.traits or None)

    def __repr__(self):
        traits = f", traits={self._traits!r}" if self._traits else ""
        return f"zelkrin.grow({self._seed}, {self._generation}{traits})"


class Part:
    """One part of a mesh: its name ("cap", "spots" or "stem"), the sRGB colour the viewer
    lights it in, and its arrays, one row per vertex (positions, normals, uvs) or triangle
    (indices, counter-clockwise seen from outside)."""

    __slots__ = ("_name", "_color", "_arrays", "_owned", "_number", "_position_numbers")

    def __init__(self, owned, number):
        self._owned, self._number = owned, number
        name = ctypes.c_char_p()
        _checked(_part_name(owned.handle, number, ctypes.byref(name)), "build_mesh")
        colour = (ctypes.c_float * 3)()
        _checked(_part_color(owned.handle, number, colour), "build_mesh")
        self._name, self._color = name.value.decode("utf-8"), tuple(colour)
        self._arrays = tuple(_copied_array(self._copier(array), kind, row) for array, kind, row in
                             [(_POSITIONS, "f", (3,)), (_NORMALS, "f", (3,)), (_UVS, "f", (2,)),
                              (_INDICES, "I", (3,))])
        self._position_numbers = None

    def _copier(self, array):
        handle, number = self._owned.handle, self._number
        return lambda target, capacity, count: _part_copy(handle, number, array, target,
                                                          capacity, count)

    name = property(lambda self: self._name)
    color = property(lambda self: self._color)
    positions = property(lambda self: self._arrays[0])
    normals = property(lambda self: self._arrays[1])
    uvs = property(lambda self: self._arrays[2])
    indices = property(lambda self: self._arrays[3])

    @property
    def position_numbers(self):
        """For each vertex, the number of its position among the part's distinct positions,
        from 0 in the order they first come (uint32): the vertices are split where facets
        meet, and these join them, as a program that edits the mesh wants it."""
        if self._position_numbers is None:
            handle, number = self._owned.handle, self._number
            self._position_numbers = _copied_array(
                lambda target, capacity, count: _position_numbers(handle, number, target,
                                                                  capacity, count), "I", ())
        return self._position_numbers

    def __eq__(self, other):
        if not isinstance(other, Part):
            return NotImplemented
        same = _numpy.array_equal if _numpy is not None else operator.eq
        return (self._name, self._color) == (other._name, other._color) and all(
            same(a, b) for a, b in zip(self._arrays, other._arrays))

    __hash__ = None

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    def __repr__(self):
        return f"<zelkrin.Part {self._name!r}: {len(self.positions)} vertices, " \
               f"{len(self.indices)} triangles>"


class Mesh:
    """The toadstool as triangles in parts, as zelkrin-export writes it. Made by build_mesh()."""

    __slots__ = ("_owned", "_toadstool", "_options", "_parts")

    def __init__(self, owned, toadstool, options):
        self._owned, self._toadstool, self._options = owned, toadstool, options
        count = _size()
        _checked(_part_count(owned.handle, ctypes.byref(count)), "build_mesh")
        self._parts = tuple(Part(owned, p) for p in range(count.value))

    seed = property(lambda self: self._toadstool.seed)
    generation = property(lambda self: self._toadstool.generation)
    parts = property(lambda self: self._parts)

    def __eq__(self, other):
        if not isinstance(other, Mesh):
            return NotImplemented
        return self is other or (self._toadstool == other._toadstool and
                                 self._parts == other._parts)

    __hash__ = None

    def __copy__(self):
        return self

    def __deepcopy__(self, memo):
        return self

    def __reduce__(self):
        return build_mesh, (self._toadstool, *self._options)

    def __repr__(self):
        return f"<zelkrin.Mesh of seed {self.seed}, generation {self.generation}: " \
               f"{', '.join(p.name for p in self._parts)}>"


def _copied_array(copy, kind, row):
    """What `copy(target, capacity, count)` writes, asked first for its length, read-only:
    floats ("f") or uint32 ("I"), each row of the shape `row` ((3,), or () for single
    values). A memoryview holds no rows of nothing: an empty one is of shape (0,)."""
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
        values.setflags(write=False)
        return values
    if not count.value:
        empty = memoryview(array.array(kind))
        return empty.toreadonly() if hasattr(empty, "toreadonly") else empty  # from 3.8
    return memoryview(bytes(values)).cast(kind, shape)


def _copied_bytes(owned, function) -> bytes:
    """The bytes that a writer made, copied."""
    data, size = ctypes.c_void_p(), _size()
    _checked(_bytes_data(owned.handle, ctypes.byref(data), ctypes.byref(size)), function)
    return ctypes.string_at(data, size.value) if size.value else b""


def _written(function, call, *args) -> bytes:
    return _copied_bytes(_made(function, call, _bytes_free, *args), function)


def _toadstool_of(toadstool, function):
    if not isinstance(toadstool, Toadstool):
        raise TypeError(f"{function}: toadstool must be a zelkrin.Toadstool, not "
                        f"{type(toadstool).__name__}")
    return toadstool._owned.handle


def _mesh_of(mesh, function):
    if not isinstance(mesh, Mesh):
        raise TypeError(f"{function}: mesh must be a zelkrin.Mesh, not {type(mesh).__name__}")
    return mesh._owned.handle


def version() -> str:
    """The version of the library, as "4.0.0"."""
    return _version().decode()


def grow(seed: int, generation: int = 1, traits: Optional[Dict[str, Any]] = None) -> Toadstool:
    """The toadstool of `seed` (0 to 4294967295, the viewer's start second) after
    generation - 1 others (generation 1 to 1000000), with `traits` set in place of the
    seed's: a dict such as {"capWidth": 9.5, "capColor": "#c8102e", "spotCount": 3}."""
    seed = _whole(seed, "seed", "grow")
    shown = {}
    generation = _c_int(generation, "generation", "grow", shown)
    values = _trait_values(traits, "grow", shown) if traits is not None else {}
    if not 0 <= seed < _SEEDS:
        raise ValueError(f"grow: the seed must be from 0 to {_SEEDS - 1}, not {_shown(seed)}")
    owned = _Owned(_toadstool_free)
    if values:
        text = json.dumps(values).encode("utf-8")
        status = _grow_with_traits(seed, generation, text, ctypes.byref(owned.handle))
    else:
        status = _grow(seed, generation, ctypes.byref(owned.handle))
    _checked(status, "grow", shown)
    return Toadstool(owned, seed, generation, values)


def traits_of(toadstool: Toadstool) -> Dict[str, Any]:
    """Every trait of the toadstool, the seed's and those set: grown with them, on any seed,
    it is the same toadstool."""
    return json.loads(_written("traits_of", _traits, _toadstool_of(toadstool, "traits_of")))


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
    handle = _toadstool_of(toadstool, "build_mesh")
    shown = {}
    scale = _c_double(scale, "scale", "build_mesh", shown)
    detail = _c_int(detail, "detail", "build_mesh", shown)
    where = _choice(origin, _ORIGINS, "origin", "build_mesh")
    owned = _Owned(_mesh_free)
    _checked(_build_mesh(handle, scale, detail, where, ctypes.byref(owned.handle)), "build_mesh",
             shown)
    return Mesh(owned, toadstool, (scale, detail, origin))


def gltf_bytes(mesh: Mesh, binary: bool = True, compress: bool = False) -> bytes:
    """The mesh as binary glTF (.glb), or glTF JSON with its buffer embedded where `binary`
    is false; compressed for the web (EXT_meshopt_compression) where `compress` is true."""
    return _written("gltf_bytes", _gltf, _mesh_of(mesh, "gltf_bytes"), bool(binary),
                    bool(compress))


def gltf_lod_bytes(toadstool: Toadstool, details: Sequence[int], scale: float = 1.0,
                   origin: str = "foot", binary: bool = True, compress: bool = False) -> bytes:
    """Levels of detail in one glTF (MSFT_lod), finest first, as `details` gives them."""
    handle = _toadstool_of(toadstool, "gltf_lod_bytes")
    if not _is_list(details):
        raise TypeError("gltf_lod_bytes: details must be a sequence of whole numbers, not "
                        f"{type(details).__name__}")
    shown = {}
    levels = [_c_int(d, "each detail", "gltf_lod_bytes", shown) for d in details]
    scale = _c_double(scale, "scale", "gltf_lod_bytes", shown)
    where = _choice(origin, _ORIGINS, "origin", "gltf_lod_bytes")
    array = (ctypes.c_int * max(1, len(levels)))(*levels)
    owned = _Owned(_bytes_free)
    _checked(_gltf_lods(handle, array, len(levels), scale, where, bool(binary), bool(compress),
                        ctypes.byref(owned.handle)), "gltf_lod_bytes", shown)
    return _copied_bytes(owned, "gltf_lod_bytes")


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
