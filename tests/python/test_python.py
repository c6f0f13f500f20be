"""The Python package as its users get it: the wheel installed with pip, offline, into an
empty virtual environment, and used from there; its files against the exporter's for a
table of seeds, details and scales; its arrays with NumPy and without; its refusals."""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

from tool_output import run_tool

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
WHEEL = os.environ.get("ZELKRIN_WHEEL", "")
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
    "trait of no JSON": lambda: zelkrin.grow(1, traits={"capWidth": object()}),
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
        if not os.path.exists(WHEEL):
            raise AssertionError(f"ZELKRIN_WHEEL must name the built wheel, not {WHEEL!r}")
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-python-")
        cls.pythons = {}
        # An empty environment, and one that sees Debian's packages, NumPy among them.
        for name, options in [("plain", []), ("numpy", ["--system-site-packages"])]:
            folder = os.path.join(cls.tmp, "environment-" + name)
            subprocess.run([PYTHON, "-m", "venv", *options, folder], check=True, timeout=300)
            python = os.path.join(folder, "bin", "python")
            installed = run_tool([python, "-m", "pip", "install", "--no-index",
                                  "--disable-pip-version-check", WHEEL], timeout=300)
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
            "trait of no JSON": ["TypeError", "grow: traits must hold numbers, strings and lists: "
                                              "Object of type object is not JSON serializable"],
        }
        self.assertEqual(report, expected)
        for kind, message in report.values():
            self.assertNotRegex(message, r"zelkrin::|zelkrin_|std::|Traceback")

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
