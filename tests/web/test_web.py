"""The web package as its users get it: built by the target `web`, its .glb bytes against
the native library's for a table of cases and many random seeds, its answers to bad
arguments, and `npm pack` installed into an empty project offline."""

import gzip
import json
import os
import random
import re
import shutil
import struct
import tempfile
import unittest

from requirements import needs
from tool_output import run_tool

PACKAGE = os.environ.get("ZELKRIN_WEB", "")
EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
DIGESTS = os.environ.get("ZELKRIN_LIBRARY_DIGESTS", "")
VERSION = os.environ.get("ZELKRIN_VERSION", "")
HERE = os.path.dirname(os.path.abspath(__file__))

# seed, generation, detail, scale
TABLE = [(seed, generation, detail, scale)
         for seed in (0, 1, 1797933600, 4294967295)
         for generation, detail, scale in ((1, 64, 1.0), (3, 8, 1.0), (1, 9, 0.37),
                                           (2, 128, 250.0), (1, 512, 1.0))]
TABLE += [(7, 1000000, 64, 1.0), (31337, 1, 64, 1e-6), (31337, 1, 64, 1e6)]
# Levels of detail, as gltfLodBytes writes them.
TABLE += [(5, 1, "256,64,16", 1.0), (4294967295, 2, "128,32,8", 0.37)]


def run(*args, **kwargs):
    kwargs.setdefault("timeout", 600)
    return run_tool(list(args), check=True, **kwargs)


def without_generator(data):
    """A glTF file's JSON, with the asset's generator taken out, and its binary chunk."""
    binary = b""
    if data[:4] == b"glTF":
        length = struct.unpack_from("<I", data, 12)[0]
        data, binary = data[20:20 + length].rstrip(b" "), data[20 + length:]
    return re.sub(rb'"generator": ?"[^"]*"', b'"generator":""', data), binary


def document_of(file):
    """The JSON of a file that without_generator gives, its embedded buffer left out."""
    document = json.loads(file[0])
    for buffer in document["buffers"]:
        buffer.pop("uri", None)
    return document


def digests(command, cases):
    lines = "".join(f"{s} {g} {d} {k!r} {json.dumps(t[0]) if t else ''}\n"
                    for s, g, d, k, *t in cases)
    return run(*command, input=lines).stdout.split()


@needs(shutil.which("emcc"), "Emscripten (Debian's emscripten)")
class WebPackage(unittest.TestCase):
    def web_digests(self, cases):
        return digests(["node", os.path.join(HERE, "web_digests.mjs"), PACKAGE], cases)

    def test_the_package_is_an_es_module_with_its_wasm_and_types(self):
        with open(os.path.join(PACKAGE, "package.json")) as f:
            package = json.load(f)
        self.assertEqual((package["name"], package["version"], package["type"]),
                         ("zelkrin", VERSION, "module"))
        for name in package["files"]:
            self.assertTrue(os.path.exists(os.path.join(PACKAGE, name)), name)
        with open(os.path.join(PACKAGE, "zelkrin_wasm.wasm"), "rb") as f:
            packed = len(gzip.compress(f.read(), 9))
        print(f"\n{self.id()}: the .wasm is {packed / 1024:.0f} KiB gzipped", flush=True)
        self.assertLess(packed, 300 * 1024)

    def test_the_same_glb_bytes_as_the_native_library(self):
        self.assertEqual(self.web_digests(TABLE), digests([DIGESTS], TABLE))

    def test_many_random_seeds_give_the_same_bytes(self):
        r = random.Random(20261224)
        cases = [(r.randrange(2 ** 32), r.choice((1, 1, 2, 5, 100)),
                  r.choice((8, 9, 16, 33, 64, 64, 64, 100, 128)), r.choice((1.0, 0.37, 250.0)))
                 for _ in range(1000)]
        web, native = self.web_digests(cases), digests([DIGESTS], cases)
        differing = [case for case, a, b in zip(cases, web, native) if a != b]
        self.assertEqual(differing, [])

    def test_random_traits_give_the_same_bytes(self):
        r = random.Random(31)
        ranges = json.loads(run("node", "--input-type=module", "-e",
                                "import c from " + json.dumps(os.path.join(PACKAGE, "index.js")) +
                                "; console.log(JSON.stringify((await c()).traitRanges()))").stdout)
        cases = []
        for _ in range(150):
            traits = {name: r.choice([low, high, r.uniform(low, high)])
                      for name, (low, high) in ranges.items()
                      if name not in ("spots", "spotCount") and r.random() < 0.4}
            if r.random() < 0.5:
                traits["spotCount"] = r.randrange(13)
                traits["spots"] = [{"place": r.random(), "size": r.uniform(0.5, 3)}
                                   for _ in range(r.randrange(traits["spotCount"] + 1))]
            if r.random() < 0.3:
                for hsv in ("capHue", "capSaturation", "capValue"):
                    traits.pop(hsv, None)
                traits["capColor"] = "#%06x" % r.randrange(1 << 24)
            cases.append((r.randrange(2 ** 32), r.choice((1, 2)), r.choice((8, 33, 64)), 1.0,
                          traits))
        web, native = self.web_digests(cases), digests([DIGESTS], cases)
        self.assertEqual(len(web), len(cases))
        differing = [case for case, a, b in zip(cases, web, native) if a != b]
        self.assertEqual(differing, [])

    def test_its_values_and_its_refusals(self):
        report = json.loads(run("node", os.path.join(HERE, "web_api.mjs"), PACKAGE).stdout)
        self.assertEqual(report["version"], VERSION)
        self.assertEqual((report["toadstool"]["seed"], report["toadstool"]["generation"]),
                         (4294967295, 3))
        self.assertEqual([p["name"] for p in report["parts"]], ["cap", "spots", "stem"])
        for part in report["parts"]:
            self.assertEqual(part["types"],
                             ["Float32Array", "Float32Array", "Float32Array", "Uint32Array"])
            self.assertEqual(part["uvs"], part["vertices"])
        self.assertEqual(report["parts"][2]["color"], [1, 1, 1])
        self.assertEqual((report["glb"]["type"], report["glb"]["magic"], report["gltf"]),
                         ("Uint8Array", "glTF", "{"))
        self.assertTrue(report["heldIsPlain"])
        self.assertTrue(report["frozen"])
        self.assertEqual(report["traits"], {"spotCount": 2, "stemColor": "#102030"})
        self.assertEqual(report["traitsOfSpots"], 2)
        self.assertTrue(report["traitsAgain"])
        self.assertEqual(report["presetNames"], ["fly-agaric", "pale", "panther", "penny-bun"])
        errors = report["errors"]
        # One refusal each, thrown at the package's edge: a TypeError for a value of the wrong
        # kind, a RangeError for one of the right kind that the library does not take, each
        # naming the function and the argument in the exporter's words, and no C++.
        whole = "must be a whole number from"
        expected = {
            "seed -1": ("RangeError", "grow: seed must be a whole number from 0 to 4294967295, not -1"),
            "seed 2^32": ("RangeError", "grow: seed must be a whole number from 0 to 4294967295, not 4294967296"),
            "seed 1.5": ("RangeError", "grow: seed must be a whole number from 0 to 4294967295, not 1.5"),
            "seed text": ("TypeError", "grow: seed must be a whole number from 0 to 4294967295, not a string"),
            "seed BigInt": ("TypeError", "grow: seed must be a whole number from 0 to 4294967295, not a bigint"),
            "generation 0": ("RangeError", "grow: generation must be a whole number from 1 to 1000000, not 0"),
            "generation 1.5": ("RangeError", "grow: generation must be a whole number from 1 to 1000000, not 1.5"),
            "no generation": ("TypeError", "grow: generation must be a whole number from 1 to 1000000, not left out"),
            "generation NaN": ("RangeError", "grow: generation must be a whole number from 1 to 1000000, not NaN"),
            "detail 7": ("RangeError", "buildMesh: detail must be a whole number from 8 to 512, not 7"),
            "detail as text": ("TypeError", "buildMesh: detail must be a whole number from 8 to 512, not a string"),
            "options a number": ("TypeError", "buildMesh: the options must be an object of scale, detail, origin, not a number"),
            "an unknown option": ("TypeError", "buildMesh: unknown option detial; the options are scale, detail, origin"),
            "scale 0": ("RangeError", "buildMesh: scale must be a number from 0.000001 to 1000000, not 0"),
            "scale BigInt": ("TypeError", "buildMesh: scale must be a number from 0.000001 to 1000000, not a bigint"),
            "origin middle": ("RangeError", 'buildMesh: origin must be "foot" or "centre", not "middle"'),
            "no toadstool": ("TypeError", "buildMesh: the toadstool must be what grow returns, not null"),
            "a toadstool of the caller's with a generation 0": ("RangeError", f"buildMesh: generation {whole} 1 to 1000000, not 0"),
            "levels coarsest first": ("RangeError", "gltfLodBytes: the details must run from the finest to the coarsest, and 64 follows 16"),
            "a level's detail 7": ("RangeError", f"gltfLodBytes: details[1] {whole} 8 to 512, not 7"),
            "details a number": ("TypeError", "gltfLodBytes: details must be an array of details, finest first, not a number"),
            "binary as text": ("TypeError", "gltfLodBytes: binary must be true or false, not a string"),
            "gltfBytes binary as text": ("TypeError", "gltfBytes: binary must be true or false, not a string"),
            "trait out of range": ("RangeError", "grow: capWidth must be from 7 to 10.5, not 12"),
            "trait unknown": ("RangeError", "grow: unknown trait capWidht"),
            "trait NaN": ("RangeError", "grow: capWidth must be a finite number, not NaN"),
            "trait as text": ("TypeError", "grow: spotCount must be a number, not a string"),
            "trait BigInt": ("TypeError", "grow: capWidth must be a number, not a bigint"),
            "trait colour": ("RangeError", 'grow: capColor must be a colour as "#rrggbb" or [r, g, b], not "red"'),
            "trait colour a number": ("TypeError", 'grow: capColor must be a colour as "#rrggbb" or [r, g, b], not a number'),
            "a spot's size as text": ("TypeError", "grow: spots[0].size must be a number, not a string"),
            "traits an array": ("TypeError", "grow: traits must be a plain object of traits, as { capColor: \"#c8102e\" }, not an array"),
            "traits a Map": ("TypeError", "grow: traits must be a plain object of traits, as { capColor: \"#c8102e\" }, not a Map"),
            "an index past the vertices": ("RangeError", "gltfBytes: part 0 \"cap\" has index 1000000 at 0, past its 96 vertices"),
            "a part left out": ("TypeError", "gltfBytes: parts[0] must be a part as buildMesh gives it, not left out"),
            "positions as text": ("TypeError", "gltfBytes: parts[0].positions must be a Float32Array or an array of numbers, not a string"),
            "indices of a length past memory": ("TypeError", "gltfBytes: parts[0].indices must be a Uint32Array or an array of numbers, not an object"),
            "an index of -1": ("RangeError", f"gltfBytes: parts[0].indices[2] {whole} 0 to 4294967295, not -1"),
        }
        self.assertEqual(sorted(errors), sorted(expected))
        for name, (kind, message) in expected.items():
            with self.subTest(name):
                self.assertEqual((errors[name]["type"], errors[name]["message"]), (kind, message))
                self.assertTrue(errors[name]["isError"])

    def test_failing_calls_leave_the_module_as_it_was(self):
        # Before the module returned its refusals, each one left its frames' stack and heap
        # behind, and after some 110,000 of them every call failed.
        ran = run("node", "--expose-gc", os.path.join(HERE, "failing_calls.mjs"), PACKAGE, "60000")
        report = json.loads(ran.stdout)
        for name, kind in report["kinds"].items():
            with self.subTest(name):
                self.assertEqual(kind["errors"], 60000, kind["first"])
                self.assertTrue(kind["first"].startswith("RangeError: "), kind["first"])
        self.assertTrue(report["same"])

    def test_its_files_record_the_traits_as_the_exporters_do(self):
        traits_table = [{}, {"capColor": "#c8102e", "spotColor": "#fbf7ee", "spotCount": 8},
                        {"capWidth": 7, "stemSwell": 1.2, "spotCount": 2,
                         "spots": [{"place": 0.25, "size": 2.5}, {"size": 0.5}]},
                        {"capHue": 200, "capSaturation": 0.4, "stemColor": [0.2, 0.3, 0.4]}]
        cases, options = [], []
        for k, traits in enumerate(traits_table):
            for file, detail, scale in ((f"{k}.glb", 64, 1.0), (f"{k}.gltf", 16, 0.37),
                                        (f"{k}-lods.glb", [128, 32], 2.0)):
                lods = isinstance(detail, list)
                cases.append({"file": file, "seed": 1797933600 + k, "generation": 2,
                              "traits": traits, "scale": scale,
                              **({"lods": detail} if lods else {"detail": detail})})
                options.append(["--lods", ",".join(map(str, detail))] if lods
                               else ["--detail", str(detail)])
        with tempfile.TemporaryDirectory() as folder:
            web, exported = os.path.join(folder, "web"), os.path.join(folder, "exported")
            os.mkdir(web)
            os.mkdir(exported)
            run("node", os.path.join(HERE, "web_files.mjs"), PACKAGE, web, json.dumps(cases))
            for case, extra in zip(cases, options):
                with self.subTest(case=case):
                    trait_file = os.path.join(folder, "traits.json")
                    with open(trait_file, "w") as f:
                        json.dump(case["traits"], f)
                    target = os.path.join(exported, case["file"])
                    run(EXPORTER, "-q", "--seed", str(case["seed"]), "--generation", "2",
                        "--scale", repr(case["scale"]), "--traits", trait_file, *extra, target,
                        timeout=120)
                    with open(os.path.join(web, case["file"]), "rb") as f, open(target, "rb") as g:
                        ours, theirs = without_generator(f.read()), without_generator(g.read())
                    # The documents first, so that a failure says what differs.
                    self.assertEqual(document_of(ours), document_of(theirs))
                    self.assertEqual(ours, theirs)

    def test_npm_pack_installs_into_an_empty_project_offline(self):
        with tempfile.TemporaryDirectory() as folder:
            packed = run("npm", "pack", "--silent", "--pack-destination", folder, PACKAGE,
                         cwd=folder).stdout.split()[-1]
            project = os.path.join(folder, "project")
            os.mkdir(project)
            with open(os.path.join(project, "package.json"), "w") as f:
                json.dump({"name": "garden", "version": "1.0.0", "type": "module"}, f)
            run("npm", "install", "--offline", "--no-audit", "--no-fund",
                os.path.join(folder, packed), cwd=project)
            script = ("import createZelkrin from 'zelkrin';"
                      "const z = await createZelkrin();"
                      "const m = z.buildMesh(z.grow(1797933600, 1));"
                      "console.log(m.parts.map((p) => p.indices.length / 3).join(' '));")
            out = run("node", "--input-type=module", "-e", script, cwd=project).stdout.split()
            self.assertEqual(len(out), 3)
            self.assertEqual(sum(map(int, out)), 8068)


if __name__ == "__main__":
    unittest.main()
