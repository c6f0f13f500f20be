"""The Python package as its users get it: the wheel installed with pip, offline, into an
empty virtual environment, and used from there; its files against the exporter's for a
table of seeds, details and scales; its arrays with NumPy and without; its refusals; its
values copied, pickled and sent through a pool; its handles under KeyboardInterrupt; its
library written over while it runs; and the wheel's platform tag against what its
libraries need."""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

from tool_output import run_tool

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
# A file that names the wheel, whose platform tag is known once its libraries are built.
WHEEL_NAMED_IN = os.environ.get("ZELKRIN_WHEEL_NAMED_IN", "")
# Debian's own Python, which python3-venv and python3-numpy serve.
PYTHON = "/usr/bin/python3"
# seed, generation, detail, scale and the traits set, if any
CASES = [(0, 1, 64, 1.0), (1797933600, 3, 16, 0.37, {"capColor": "#c8102e", "spotCount": 8}),
         (4294967295, 1000000, 8, 1000000.0), (42, 1, 200, 1e-6),
         (31337, 2, 128, 2.5, {"capWidth": 7, "stemSwell": 1.3, "spotColor": [0, 0, 1],
                               "spots": [{"size": 3}, {"place": 1}]})]

# Run in the environment's Python: writes each case's files with the package, as
# SEED-GENERATION-DETAIL-SCALE.glb and so on, and prints what it made of the arrays.
WRITER = r"""
import json, os, sys, zelkrin
folder, cases = sys.argv[1], json.loads(sys.argv[2])
arrays = {}
for seed, generation, detail, scale, *traits in cases:
    t = zelkrin.grow(seed, generation, traits=traits[0] if traits else None)
    m = zelkrin.build_mesh(t, scale=scale, detail=detail)
    name = os.path.join(folder, f"{seed}-{generation}-{detail}-{scale!r}")
    for extension, data in [(".glb", zelkrin.gltf_bytes(m)),
                            (".gltf", zelkrin.gltf_bytes(m, binary=False)),
                            (".obj", zelkrin.obj_text(m, os.path.basename(name) + ".mtl").encode()),
                            (".mtl", zelkrin.mtl_text(m).encode()),
                            (".stl", zelkrin.stl_bytes(zelkrin.build_mesh(
                                t, scale=scale, detail=detail, origin="centre")))]:
        with open(name + extension, "wb") as f:
            f.write(data)
    cap = m.parts[0]
    arrays[name] = {"type": type(cap.positions).__name__,
                    "shapes": [list(a.shape) for a in (cap.positions, cap.normals, cap.uvs,
                                                       cap.indices)],
                    "first": [cap.positions.tolist()[0], cap.indices.tolist()[-1]],
                    "parts": [p.name for p in m.parts], "colour": list(t.cap_color),
                    "traits": t.traits}
print(json.dumps({"version": zelkrin.version(), "arrays": arrays, "module": zelkrin.__file__}))
"""

REFUSALS = r"""
import json, zelkrin
t = zelkrin.grow(5)
m = zelkrin.build_mesh(t, detail=16)
calls = {
    "generation 0": lambda: zelkrin.grow(1, 0),
    "seed too large": lambda: zelkrin.grow(2**32),
    "seed a string": lambda: zelkrin.grow("12"),
    "generation a float": lambda: zelkrin.grow(1, 1.5),
    "generation a bool": lambda: zelkrin.grow(1, True),
    "detail 7": lambda: zelkrin.build_mesh(t, detail=7),
    "detail huge": lambda: zelkrin.build_mesh(t, detail=2**40),
    "scale 0": lambda: zelkrin.build_mesh(t, scale=0),
    "scale a string": lambda: zelkrin.build_mesh(t, scale="1"),
    "origin": lambda: zelkrin.build_mesh(t, origin="middle"),
    "not a toadstool": lambda: zelkrin.build_mesh("t"),
    "not a mesh": lambda: zelkrin.gltf_bytes(t),
    "mtl name": lambda: zelkrin.obj_text(m, "a b.mtl"),
    "base": lambda: zelkrin.stl_bytes(m, "square"),
    "levels": lambda: zelkrin.gltf_lod_bytes(t, [16, 64]),
    "trait out of range": lambda: zelkrin.grow(1, traits={"capWidth": 12}),
    "trait unknown": lambda: zelkrin.grow(1, traits={"capWidht": 9}),
    "trait not a number": lambda: zelkrin.grow(1, traits={"capWidth": float("nan")}),
    "trait colour": lambda: zelkrin.grow(1, traits={"capColor": "red"}),
    "traits not a dict": lambda: zelkrin.grow(1, traits=[("capWidth", 9)]),
    "trait an object": lambda: zelkrin.grow(1, traits={"capWidth": object()}),
    "trait count a string": lambda: zelkrin.grow(1, traits={"spotCount": "3"}),
    "trait a bool": lambda: zelkrin.grow(1, traits={"capWidth": True}),
    "trait colour a number": lambda: zelkrin.grow(1, traits={"capColor": 5}),
    "trait colour of strings": lambda: zelkrin.grow(1, traits={"capColor": ["1", 0, 0]}),
    "trait spots a dict": lambda: zelkrin.grow(1, traits={"spots": {"size": 2}}),
    "trait spot a number": lambda: zelkrin.grow(1, traits={"spots": [3]}),
    "trait spot size a string": lambda: zelkrin.grow(1, traits={"spots": [{"size": "2"}]}),
    "trait name a number": lambda: zelkrin.grow(1, traits={3: 9}),
    "trait unknown of no JSON": lambda: zelkrin.grow(1, traits={"capWidht": object()}),
    "trait past float": lambda: zelkrin.grow(1, traits={"capWidth": 10**5000}),
    "trait count past float": lambda: zelkrin.grow(1, traits={"spotCount": -10**400}),
    "seed of 4301 digits": lambda: zelkrin.grow(10**4300),
    "generation past C int": lambda: zelkrin.grow(1, 10**40),
    "detail past C int": lambda: zelkrin.build_mesh(t, detail=-2**31 - 1),
    "scale past float": lambda: zelkrin.build_mesh(t, scale=10**400),
    "scale a bool": lambda: zelkrin.build_mesh(t, scale=True),
    "details a number": lambda: zelkrin.gltf_lod_bytes(t, 64),
    "details none": lambda: zelkrin.gltf_lod_bytes(t, None),
    "a detail past C int": lambda: zelkrin.gltf_lod_bytes(t, [64, 10**40]),
    "a detail a float": lambda: zelkrin.gltf_lod_bytes(t, [64, 16.0]),
    "levels' scale a string": lambda: zelkrin.gltf_lod_bytes(t, [64, 16], scale="1"),
}
report = {}
for name, call in calls.items():
    try:
        call()
        report[name] = None
    except Exception as e:
        report[name] = [type(e).__name__, str(e)]
print(json.dumps(report))
"""


TRAITS = r"""
import json, zelkrin
t = zelkrin.grow(5, 2, traits={"capHeight": 0.7, "spotCount": 3})
every = zelkrin.traits_of(t)
again = zelkrin.grow(9, traits=every)
same = [zelkrin.obj_text(zelkrin.build_mesh(x, detail=32), "t.mtl").splitlines()[2:]
        for x in (t, again)]
print(json.dumps({"every": every, "same": same[0] == same[1], "ranges": zelkrin.trait_ranges(),
                  "presets": zelkrin.presets(), "repr": repr(t)}))
"""


# Run in the environment with NumPy: NumPy's numbers, and Python's other real numbers, where
# the package takes whole numbers and numbers; and NumPy's bool, which it refuses.
NUMBERS = r"""
import fractions, decimal, json, numpy as np, zelkrin
plain = zelkrin.grow(5, 2, traits={"capWidth": 9.5, "spotCount": 3, "stemColor": [1, 0.5, 0],
                                   "spots": [{"size": 2.5}]})
t = zelkrin.grow(np.uint32(5), np.int16(2), traits={
    "capWidth": np.float32(9.5), "spotCount": np.int64(3),
    "stemColor": np.array([1, 0.5, 0], np.float32), "spots": [{"size": np.float64(2.5)}]})
mesh = zelkrin.build_mesh(plain, scale=0.5, detail=24)
report = {
    "toadstool": [t == plain, zelkrin.traits_of(t) == zelkrin.traits_of(plain), t.traits],
    "mesh": [zelkrin.build_mesh(t, scale=np.float32(0.5), detail=np.int64(24)) == mesh,
             zelkrin.build_mesh(t, scale=fractions.Fraction(1, 2), detail=24) == mesh,
             zelkrin.build_mesh(t, scale=decimal.Decimal("0.5"), detail=24) == mesh],
    "levels": zelkrin.gltf_lod_bytes(t, np.array([64, 16]), scale=np.float16(1)) ==
              zelkrin.gltf_lod_bytes(plain, [64, 16]),
}
try:
    zelkrin.grow(np.True_)
except TypeError as e:
    report["bool"] = str(e)
print(json.dumps(report))
"""

# Run in both environments: toadstools and meshes copied, deep-copied and pickled, the
# originals then freed and others grown, which the freed handles could come to describe; the
# same through a pool of processes; == against the C++ library's; what may not change.
VALUES = r"""
import copy, gc, json, multiprocessing, pickle, zelkrin
traits = {"capWidth": 9, "spots": [{}, {"size": 3}]}
t = zelkrin.grow(5, 2, traits=traits)
m = zelkrin.build_mesh(t, scale=2.0, detail=16, origin="centre")
wanted = [zelkrin.traits_of(t), zelkrin.gltf_bytes(m).hex()]
made = {"copy": [copy.copy(t), copy.copy(m)], "deepcopy": [copy.deepcopy(t), copy.deepcopy(m)],
        "pickle": [pickle.loads(pickle.dumps(x)) for x in (t, m)]}
del t, m
gc.collect()
others = [zelkrin.build_mesh(zelkrin.grow(6), detail=16) for _ in range(3)]
again = zelkrin.grow(5, 2, traits=traits)
report = {"copies": {name: [zelkrin.traits_of(c) == wanted[0],
                            zelkrin.gltf_bytes(d).hex() == wanted[1], c == again,
                            d == zelkrin.build_mesh(again, scale=2.0, detail=16, origin="centre")]
                     for name, (c, d) in made.items()}}
with multiprocessing.Pool(2) as pool:
    grown = pool.map(zelkrin.grow, [1, 2, 3])
    meshes = pool.starmap(zelkrin.build_mesh, [(zelkrin.grow(s), 1.0, 16) for s in (1, 2)])
report["pool"] = [[g == zelkrin.grow(s), zelkrin.traits_of(g) == zelkrin.traits_of(zelkrin.grow(s))]
                  for g, s in zip(grown, [1, 2, 3])]
report["pool meshes"] = [m == zelkrin.build_mesh(zelkrin.grow(s), detail=16)
                         for m, s in zip(meshes, [1, 2])]
grow, mesh = zelkrin.grow, zelkrin.build_mesh
pairs = {
    "the same seed": (grow(5), grow(5)),
    "another seed": (grow(5), grow(6)),
    "another generation": (grow(5), grow(5, 2)),
    "a trait as int and as float": (grow(5, traits={"capWidth": 9}),
                                    grow(5, traits={"capWidth": 9.0})),
    "a colour as hex and as numbers": (grow(5, traits={"capColor": "#c8102e"}),
                                       grow(5, traits={"capColor": [200 / 255, 16 / 255,
                                                                    46 / 255]})),
    "the seed's own traits set": (grow(5), grow(5, traits=zelkrin.traits_of(grow(5)))),
    "a mesh built twice": (mesh(grow(5), detail=16), mesh(grow(5), detail=16)),
    "meshes of two details": (mesh(grow(5), detail=16), mesh(grow(5), detail=32)),
    "meshes of two seeds": (mesh(grow(5), detail=16), mesh(grow(6), detail=16)),
}
report["equal"] = {name: a == b for name, (a, b) in pairs.items()}
report["hashes"] = {name: hash(a) == hash(b) for name, (a, b) in pairs.items()
                    if isinstance(a, zelkrin.Toadstool) and a == b}
t, m = grow(5, traits={"capWidth": 9}), mesh(grow(5), detail=16)
def refusal(change):
    try:
        change()
    except Exception as e:
        return type(e).__name__
attempts = {"seed": lambda: setattr(t, "seed", 6), "generation": lambda: setattr(t, "generation", 2),
            "traits": lambda: setattr(t, "traits", {}), "mesh's seed": lambda: setattr(m, "seed", 6),
            "parts": lambda: m.parts.append(m.parts[0]),
            "a position": lambda: m.parts[0].positions.__setitem__((0, 0), 1.0),
            "an index": lambda: m.parts[0].indices.__setitem__((0, 0), 1)}
report["changes"] = {name: refusal(change) for name, change in attempts.items()}
t.traits["capWidth"] = 10
report["traits kept"] = t.traits
print(json.dumps(report))
"""

# Run in both environments: the parts of toadstools with no spots, which are empty.
EMPTY_PARTS = r"""
import json, zelkrin
report = {}
for name, traits in [("pale", zelkrin.presets()["pale"]), ("penny-bun", zelkrin.presets()["penny-bun"]),
                     ("no spots", {"spotCount": 0})]:
    m = zelkrin.build_mesh(zelkrin.grow(1, traits=traits), detail=16)
    spots = m.parts[1]
    report[name] = {"lengths": [len(a) for a in (spots.positions, spots.normals, spots.uvs,
                                                 spots.indices, spots.position_numbers)],
                    "lists": [a.tolist() for a in (spots.positions, spots.indices)],
                    "type": type(spots.positions).__name__, "glb": zelkrin.gltf_bytes(m)[:4].decode()}
print(json.dumps(report))
"""

# Run in the empty environment: each call interrupted by SIGALRM, raised as KeyboardInterrupt,
# while the library works, that is when it returns: the process's memory afterwards, against
# what one call makes.
INTERRUPTS = r"""
import json, os, signal, time, zelkrin
def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
t = zelkrin.grow(1)
calls = {"build_mesh": (lambda: zelkrin.build_mesh(t, detail=256),
                        lambda m: sum(a.nbytes for p in m.parts
                                      for a in (p.positions, p.normals, p.uvs, p.indices))),
         "gltf_lod_bytes": (lambda: zelkrin.gltf_lod_bytes(t, [256, 128]), len)}
signal.signal(signal.SIGALRM, signal.default_int_handler)
report = {}
for name, (call, size) in calls.items():
    started = time.perf_counter()
    made = call()
    took = time.perf_counter() - started
    one = size(made)
    del made
    before, interrupted = resident(), 0
    for _ in range(30):
        signal.setitimer(signal.ITIMER_REAL, took * 0.3)
        try:
            call()
        except KeyboardInterrupt:
            interrupted += 1
        signal.setitimer(signal.ITIMER_REAL, 0)
    report[name] = {"interrupted": interrupted, "grown": resident() - before, "one": one}
print(json.dumps(report))
"""

# Run in the empty environment from a copy of the installed package: its libraries written
# over in place with other bytes while they are loaded, as an install writes over an
# add-on's, then used again; and the package imported afresh in another process.
WRITTEN_OVER = r"""
import gc, json, os, subprocess, sys, zelkrin
if not zelkrin.__file__.startswith(sys.argv[1]):
    sys.exit(f"not the copy: {zelkrin.__file__}")
before = zelkrin.build_mesh(zelkrin.grow(7), detail=32)
folder = os.path.join(os.path.dirname(zelkrin.__file__), "_lib")
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name), "r+b") as f:
        size = len(f.read())
        f.seek(0)
        f.truncate()
        f.write(b"written over\n" * (size // 13))
del before
gc.collect()
after = zelkrin.build_mesh(zelkrin.grow(7, 2), detail=32)
again = subprocess.run([sys.executable, "-c", "import zelkrin"], capture_output=True)
print(json.dumps({"libraries": sorted(os.listdir(folder)), "after": zelkrin.gltf_bytes(after)[:4].decode(),
                  "import": again.stderr.decode(errors="replace").strip().splitlines()[-1:],
                  "returncode": again.returncode}))
"""


def glb_parts(data):
    """A .glb's JSON without its generator and the traits it names, and its binary chunk."""
    length = struct.unpack_from("<I", data, 12)[0]
    return gltf_without_generator(data[20:20 + length]), data[20 + length:]


def gltf_without_generator(data):
    document = json.loads(data)
    document["asset"].pop("generator")
    for holder in [document["asset"], *document["nodes"]]:
        holder.get("extras", {}).pop("traits", None)
    return document


def without_comments(text):
    return [line for line in text.decode().splitlines() if not line.startswith("#")]


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(WHEEL_NAMED_IN):
            raise AssertionError("ZELKRIN_WHEEL_NAMED_IN must name the file that names the "
                                 f"built wheel, not {WHEEL_NAMED_IN!r}")
        with open(WHEEL_NAMED_IN) as f:
            cls.wheel = f.read().strip()
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-python-")
        cls.pythons = {}
        # An empty environment, and one that sees Debian's packages, NumPy among them.
        for name, options in [("plain", []), ("numpy", ["--system-site-packages"])]:
            folder = os.path.join(cls.tmp, "environment-" + name)
            subprocess.run([PYTHON, "-m", "venv", *options, folder], check=True, timeout=300)
            python = os.path.join(folder, "bin", "python")
            installed = run_tool([python, "-m", "pip", "install", "--no-index",
                                  "--disable-pip-version-check", cls.wheel], timeout=300)
            assert installed.returncode == 0, installed.stdout + installed.stderr
            cls.pythons[name] = python

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def run_in(self, environment, script, *args):
        # From a folder of its own, so that nothing but the installed package is found.
        ran = run_tool([self.pythons[environment], "-c", script, *args], cwd=self.tmp,
                       timeout=600, env={"PATH": os.environ["PATH"], "HOME": self.tmp})
        self.assertEqual(ran.returncode, 0, ran.stderr)
        return json.loads(ran.stdout)

    def exporter_files(self, case, folder):
        seed, generation, detail, scale, *traits = case
        name = os.path.join(folder, "e")
        traits_file = []
        if traits:
            with open(name + ".json", "w") as f:
                json.dump(traits[0], f)
            traits_file = ["--traits", name + ".json"]
        subprocess.run([EXPORTER, "-q", "--seed", str(seed), "--generation", str(generation),
                        "--detail", str(detail), "--scale", repr(scale), *traits_file,
                        name + ".glb", name + ".gltf", name + ".obj", name + ".stl"], check=True,
                       timeout=300)
        files = {}
        for extension in [".glb", ".gltf", ".obj", ".mtl", ".stl"]:
            with open(name + extension, "rb") as f:
                files[extension] = f.read()
        return files

    def test_writes_the_exporters_files_from_the_installed_wheel(self):
        folder = tempfile.mkdtemp(dir=self.tmp)
        report = self.run_in("plain", WRITER, folder, json.dumps(CASES))
        self.assertTrue(report["module"].startswith(self.tmp), report["module"])
        version = run_tool([EXPORTER, "--version"]).stdout.split()[-1]
        self.assertEqual(report["version"], version)
        for case in CASES:
            with self.subTest(case=case):
                theirs = self.exporter_files(case, tempfile.mkdtemp(dir=self.tmp))
                name = os.path.join(folder, "-".join(map(str, case[:3])) + "-" + repr(case[3]))
                self.assertEqual(report["arrays"][name]["traits"], case[4] if case[4:] else {})
                ours = {}
                for extension in theirs:
                    with open(name + extension, "rb") as f:
                        ours[extension] = f.read()
                # The same but for the program that each names as its writer.
                self.assertEqual(glb_parts(ours[".glb"]), glb_parts(theirs[".glb"]))
                self.assertEqual(gltf_without_generator(ours[".gltf"]),
                                 gltf_without_generator(theirs[".gltf"]))
                self.assertEqual(without_comments(ours[".obj"])[1:],
                                 without_comments(theirs[".obj"])[1:])
                self.assertEqual(without_comments(ours[".mtl"]), without_comments(theirs[".mtl"]))
                self.assertEqual(ours[".stl"][80:], theirs[".stl"][80:])
                self.assertIn(b"libzelkrin " + version.encode(), ours[".stl"][:80])

    def test_arrays_are_numpy_arrays_where_numpy_is_found_and_memoryviews_elsewhere(self):
        found = {}
        for environment in ["plain", "numpy"]:
            folder = tempfile.mkdtemp(dir=self.tmp)
            found[environment] = self.run_in(environment, WRITER, folder, json.dumps(CASES[:2]))
        plain, numpy = (list(found[e]["arrays"].values()) for e in ["plain", "numpy"])
        self.assertEqual({a["type"] for a in plain}, {"memoryview"})
        self.assertEqual({a["type"] for a in numpy}, {"ndarray"})
        for a, b in zip(plain, numpy):
            self.assertEqual({k: v for k, v in a.items() if k != "type"},
                             {k: v for k, v in b.items() if k != "type"})
            self.assertEqual(a["parts"], ["cap", "spots", "stem"])
            vertices = a["shapes"][0][0]
            self.assertEqual(a["shapes"][:3], [[vertices, 3], [vertices, 3], [vertices, 2]])
            self.assertEqual(a["shapes"][3][1], 3)

    def test_the_readmes_script_runs_as_it_stands(self):
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                               "README.md")) as f:
            script = re.search(r"```python\n(.*?)```", f.read(), re.S).group(1)
        folder = tempfile.mkdtemp(dir=self.tmp)
        for environment in ["plain", "numpy"]:
            with self.subTest(environment):
                ran = run_tool([self.pythons[environment], "-c", script], cwd=folder,
                               timeout=300)
                self.assertEqual(ran.returncode, 0, ran.stderr)
                self.assertRegex(ran.stdout, r"^\(\d+, 3\)\n$")
                with open(os.path.join(folder, "cap.glb"), "rb") as f:
                    self.assertEqual(f.read(4), b"glTF")

    def test_bad_values_and_types_are_python_exceptions_with_the_librarys_messages(self):
        report = self.run_in("plain", REFUSALS)
        expected = {
            "generation 0": ["ValueError", "grow: the generation must be from 1 to 1000000, not 0"],
            "seed too large": ["ValueError", "grow: the seed must be from 0 to 4294967295, "
                                             "not 4294967296"],
            "seed a string": ["TypeError", "grow: seed must be a whole number, not str"],
            "generation a float": ["TypeError", "grow: generation must be a whole number, "
                                                "not float"],
            "generation a bool": ["TypeError", "grow: generation must be a whole number, "
                                               "not bool"],
            "detail 7": ["ValueError", "build_mesh: the detail must be from 8 to 512, not 7"],
            "detail huge": ["ValueError", "build_mesh: the detail must be from 8 to 512, "
                                          "not 1099511627776"],
            "scale 0": ["ValueError", "build_mesh: the scale must be from 0.000001 to 1000000, "
                                      "not 0"],
            "scale a string": ["TypeError", "build_mesh: scale must be a number, not str"],
            "origin": ["ValueError", "build_mesh: origin must be 'foot' or 'centre', not "
                                     "'middle'"],
            "not a toadstool": ["TypeError", "build_mesh: toadstool must be a zelkrin.Toadstool, "
                                             "not str"],
            "not a mesh": ["TypeError", "gltf_bytes: mesh must be a zelkrin.Mesh, not Toadstool"],
            "mtl name": ["ValueError", "obj_text: the material file's name \"a b.mtl\" holds a "
                                       "space or a control character"],
            "base": ["ValueError", "stl_bytes: base must be 'flat' or 'round', not 'square'"],
            "levels": ["ValueError", "gltf_lod_bytes: the details must run from the finest to "
                                     "the coarsest, and 64 follows 16"],
            "trait out of range": ["ValueError", "grow: capWidth must be from 7 to 10.5, not 12"],
            "trait unknown": ["ValueError", "grow: unknown trait capWidht"],
            "trait not a number": ["ValueError", "grow: capWidth must be a number, not NaN"],
            "trait colour": ["ValueError", "grow: capColor must be a colour as \"#rrggbb\" or "
                                           "[r, g, b], not \"red\""],
            "traits not a dict": ["TypeError", "grow: traits must be a dict, not list"],
            "trait an object": ["TypeError", "grow: capWidth must be a number, not object"],
            "trait count a string": ["TypeError", "grow: spotCount must be a number, not str"],
            "trait a bool": ["TypeError", "grow: capWidth must be a number, not bool"],
            "trait colour a number": ["TypeError", "grow: capColor must be a colour as "
                                                   "\"#rrggbb\" or [r, g, b], not int"],
            "trait colour of strings": ["TypeError", "grow: capColor[0] must be a number, not str"],
            "trait spots a dict": ["TypeError", "grow: spots must be a list of dicts, not dict"],
            "trait spot a number": ["TypeError", "grow: spots[0] must be a dict, not int"],
            "trait spot size a string": ["TypeError", "grow: spots[0].size must be a number, "
                                                      "not str"],
            "trait name a number": ["TypeError", "grow: a trait's name must be a str, not int"],
            "trait unknown of no JSON": ["ValueError", "grow: unknown trait capWidht"],
            "trait past float": ["ValueError", "grow: capWidth must be from 7 to 10.5, "
                                               "not 1e+5000"],
            "trait count past float": ["ValueError", "grow: spotCount must be a whole number, "
                                                     "not -1e+400"],
            "seed of 4301 digits": ["ValueError", "grow: the seed must be from 0 to 4294967295, "
                                                  "not 1e+4300"],
            "generation past C int": ["ValueError", "grow: the generation must be from 1 to "
                                                    "1000000, not 1e+40"],
            "detail past C int": ["ValueError", "build_mesh: the detail must be from 8 to 512, "
                                                "not -2147483649"],
            "scale past float": ["ValueError", "build_mesh: the scale must be from 0.000001 to "
                                               "1000000, not 1e+400"],
            "scale a bool": ["TypeError", "build_mesh: scale must be a number, not bool"],
            "details a number": ["TypeError", "gltf_lod_bytes: details must be a sequence of "
                                              "whole numbers, not int"],
            "details none": ["TypeError", "gltf_lod_bytes: details must be a sequence of whole "
                                          "numbers, not NoneType"],
            "a detail past C int": ["ValueError", "gltf_lod_bytes: detail 1e+40 is not from 8 "
                                                  "to 512"],
            "a detail a float": ["TypeError", "gltf_lod_bytes: each detail must be a whole "
                                              "number, not float"],
            "levels' scale a string": ["TypeError", "gltf_lod_bytes: scale must be a number, "
                                                    "not str"],
        }
        self.assertEqual(report, expected)
        for kind, message in report.values():
            self.assertNotRegex(message, r"zelkrin::|zelkrin_|std::|Traceback")

    def test_numpy_numbers_and_other_real_numbers_are_taken_and_numpys_bool_refused(self):
        report = self.run_in("numpy", NUMBERS)
        self.assertEqual(report["toadstool"], [True, True, {
            "capWidth": 9.5, "spotCount": 3, "stemColor": [1, 0.5, 0], "spots": [{"size": 2.5}]}])
        self.assertEqual(report["mesh"], [True, True, True])
        self.assertTrue(report["levels"])
        self.assertEqual(report["bool"], "grow: seed must be a whole number, not bool_")

    def test_copies_pickles_and_a_pool_give_the_same_toadstool_which_nothing_changes(self):
        for environment, array_refusal in [("plain", "TypeError"), ("numpy", "ValueError")]:
            with self.subTest(environment):
                report = self.run_in(environment, VALUES)
                self.assertEqual(report["copies"], {name: [True] * 4
                                                    for name in ["copy", "deepcopy", "pickle"]})
                self.assertEqual(report["pool"], [[True, True]] * 3)
                self.assertEqual(report["pool meshes"], [True, True])
                # As the C++ library's ==: seed, generation and the traits set, as it holds
                # them; meshes by their toadstools and parts.
                self.assertEqual(report["equal"], {
                    "the same seed": True, "another seed": False, "another generation": False,
                    "a trait as int and as float": True, "a colour as hex and as numbers": True,
                    "the seed's own traits set": False, "a mesh built twice": True,
                    "meshes of two details": False, "meshes of two seeds": False})
                self.assertEqual(report["hashes"], {name: True for name in [
                    "the same seed", "a trait as int and as float",
                    "a colour as hex and as numbers"]})
                self.assertEqual(report["changes"], {
                    "seed": "AttributeError", "generation": "AttributeError",
                    "traits": "AttributeError", "mesh's seed": "AttributeError",
                    "parts": "AttributeError", "a position": array_refusal,
                    "an index": array_refusal})
                self.assertEqual(report["traits kept"], {"capWidth": 9})

    def test_a_part_with_nothing_is_empty_with_numpy_and_without(self):
        for environment, kind in [("plain", "memoryview"), ("numpy", "ndarray")]:
            with self.subTest(environment):
                report = self.run_in(environment, EMPTY_PARTS)
                self.assertEqual(report, {name: {"lengths": [0] * 5, "lists": [[], []],
                                                 "type": kind, "glb": "glTF"}
                                          for name in ["pale", "penny-bun", "no spots"]})

    def test_a_keyboard_interrupt_as_the_library_returns_loses_nothing(self):
        report = self.run_in("plain", INTERRUPTS)
        for name, measured in report.items():
            with self.subTest(name):
                print(f"\n{self.id()}: {name}: {measured['interrupted']} of 30 calls "
                      f"interrupted, {measured['grown'] / 2**20:.1f} MB more resident, "
                      f"{measured['one'] / 2**20:.1f} MB made by each", flush=True)
                self.assertGreater(measured["interrupted"], 10)
                self.assertLess(measured["grown"], 3 * measured["one"])

    def test_a_library_written_over_while_loaded_runs_on_and_a_new_import_says_why_it_cannot(self):
        installed = os.path.dirname(self.run_in("plain", "import json, zelkrin; "
                                                "print(json.dumps(zelkrin.__file__))"))
        folder = tempfile.mkdtemp(dir=self.tmp)
        shutil.copytree(installed, os.path.join(folder, "zelkrin"))
        ran = subprocess.run([self.pythons["plain"], "-c", WRITTEN_OVER, folder],
                             capture_output=True, cwd=folder, timeout=300)
        self.assertEqual(ran.returncode, 0, ran.stderr.decode(errors="replace"))
        report = json.loads(ran.stdout)
        # Each library was loaded from a copy of its own, gone once loaded.
        self.assertEqual(report["libraries"], ["libmeshoptimizer.so.2d", "libzelkrin.so.4"])
        self.assertEqual(report["after"], "glTF")
        self.assertEqual(report["returncode"], 1)
        self.assertRegex(report["import"][0], r"^ImportError: zelkrin: the library cannot be "
                                              r"loaded: \S+/zelkrin/_lib/lib\S+\.so\.\w+: "
                                              r"invalid ELF header$")

    def test_the_wheel_is_tagged_with_the_glibc_that_its_libraries_need(self):
        folder = tempfile.mkdtemp(dir=self.tmp)
        with zipfile.ZipFile(self.wheel) as wheel:
            libraries = [wheel.extract(name, folder) for name in wheel.namelist()
                         if name.startswith("zelkrin/_lib/")]
            tags = [line for name in wheel.namelist() if name.endswith(".dist-info/WHEEL")
                    for line in wheel.read(name).decode().splitlines() if line.startswith("Tag:")]
        needed = set()
        for library in libraries:
            listing = subprocess.run(["readelf", "--version-info", "--wide", library],
                                     capture_output=True, check=True).stdout.decode(
                                         errors="replace")
            needed |= {(int(a), int(b)) for a, b in re.findall(r"Name: GLIBC_(\d+)\.(\d+)",
                                                               listing)}
        major, minor = max(needed)
        tag = f"manylinux_{major}_{minor}_x86_64"
        print(f"\n{self.id()}: the libraries need glibc {major}.{minor}", flush=True)
        self.assertEqual(tags, [f"Tag: py3-none-{tag}"])
        self.assertRegex(os.path.basename(self.wheel), rf"^zelkrin-[\d.]+-py3-none-{tag}\.whl$")
        # pip takes it where glibc is as new, and refuses it where glibc is older.
        for platform_minor, taken in [(minor, True), (minor - 1, False)]:
            with self.subTest(glibc=f"{major}.{platform_minor}"):
                ran = subprocess.run([self.pythons["plain"], "-m", "pip", "install", "--no-index",
                                      "--no-deps", "--disable-pip-version-check",
                                      "--only-binary=:all:", "--platform",
                                      f"manylinux_{major}_{platform_minor}_x86_64", "--target",
                                      tempfile.mkdtemp(dir=self.tmp), self.wheel],
                                     capture_output=True, timeout=300)
                said = (ran.stdout + ran.stderr).decode(errors="replace")
                self.assertEqual(ran.returncode == 0, taken, said)
                if not taken:
                    self.assertIn("is not a supported wheel on this platform", said)

    def test_a_toadstools_traits_grow_it_again_and_the_ranges_and_presets_are_the_librarys(self):
        report = self.run_in("plain", TRAITS)
        self.assertTrue(report["same"])
        self.assertEqual(report["every"]["capHeight"], 0.7)
        self.assertEqual(len(report["every"]["spots"]), 3)
        self.assertEqual(report["repr"],
                         "zelkrin.grow(5, 2, traits={'capHeight': 0.7, 'spotCount': 3})")
        self.assertEqual(report["ranges"]["capWidth"], [7, 10.5])
        self.assertEqual(report["ranges"]["spots"], {"place": [0, 1], "size": [0.5, 3]})
        for name, traits in report["presets"].items():
            printed = run_tool([EXPORTER, "--preset", name, "--seed", "1", "--print-traits"],
                               check=True).stdout
            for trait, value in traits.items():
                self.assertEqual(json.loads(printed)[trait], value, (name, trait))


if __name__ == "__main__":
    unittest.main()
