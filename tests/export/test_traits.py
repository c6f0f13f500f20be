"""zelkrin-export's traits: a seed's traits written and read back, presets, trait files and
options laid over one another, files that say which traits were set, sheets that vary only
what is not set, traits at the ends of their ranges through the formats' reference tools,
and one clear error for bad traits."""

import json
import os
import re
import struct
import unittest

import test_export as ex

# Every number trait at one end of its range, as <zelkrin/traits.h> states them, with the
# most spots, each at its largest, or none.
LOWEST = {"capCrown": 1, "capWidth": 7, "capHeight": 0.7, "capTuck": 2.5, "capRim": -3.3,
          "stemSwell": 0, "stemShoulder": -1.9, "stemBulge": 0, "stemBulgeHeight": -5,
          "stemFoot": 1.2, "capHue": 0, "capSaturation": 0.2, "capValue": 0.4, "spotCount": 0}
HIGHEST = {"capCrown": 3.5, "capWidth": 10.5, "capHeight": 3, "capTuck": 7, "capRim": -0.7,
           "stemSwell": 1.3, "stemShoulder": -0.7, "stemBulge": 1, "stemBulgeHeight": -3.8,
           "stemFoot": 1.7, "capHue": 360, "capSaturation": 0.6, "capValue": 1, "spotCount": 12,
           "spots": [{"place": n / 11, "size": 3} for n in range(12)]}


def geometry(obj_path):
    """The OBJ's lines but its comments, which name the seed and the traits, and its mtllib."""
    with open(obj_path) as f:
        return [line for line in f if not line.startswith(("#", "mtllib"))]


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


class TraitsTest(ex.ExporterTest):
    def write_json(self, name, value):
        with open(self.path(name), "w") as f:
            json.dump(value, f)
        return self.path(name)

    def test_a_seeds_printed_traits_grow_its_toadstool_on_any_seed(self):
        printed = self.exported("--seed", "42", "--generation", "3", "--print-traits")
        traits = json.loads(printed)
        self.assertEqual(traits["spotCount"], 5)
        self.assertEqual(len(traits["spots"]), 5)
        self.assertEqual(traits["spotColor"], "#ffffff")
        self.write_json("t.json", traits)
        self.exported("-q", "--seed", "42", "--generation", "3", self.path("a.obj"),
                      self.path("a.stl"))
        self.exported("-q", "--seed", "9", "--traits", self.path("t.json"), self.path("b.obj"),
                      self.path("b.stl"))
        self.assertEqual(geometry(self.path("a.obj")), geometry(self.path("b.obj")))
        with open(self.path("a.stl"), "rb") as a, open(self.path("b.stl"), "rb") as b:
            self.assertEqual(a.read()[80:], b.read()[80:])
        again = self.exported("--seed", "9", "--traits", self.path("t.json"), "--print-traits")
        self.assertEqual(json.loads(again), traits)

    def test_every_preset_and_no_spots_paint_a_texture(self):
        # Two of the presets have no spots, whose texture is the cap colour throughout.
        for args in (["--preset", "fly-agaric"], ["--preset", "pale"], ["--preset", "panther"],
                     ["--preset", "penny-bun"], ["--spots", "0"]):
            with self.subTest(args=args):
                self.exported("-q", "--seed", "3", *args, "--texture", "1024", self.path("t.glb"))
                report = ex.validator_report(self.path("t.glb"))
                self.assertEqual(report["errors"], 0, report["messages"])

    def test_preset_file_and_options_lie_in_that_order_and_every_file_names_them(self):
        self.write_json("f.json", {"capWidth": 8, "capHue": 100})
        args = ["--seed", "5", "--preset", "fly-agaric", "--traits", self.path("f.json"),
                "--spot-color", "#0000ff", "--spots", "3"]
        traits = json.loads(self.exported(*args, "--print-traits"))
        self.assertEqual(traits["capWidth"], 8)      # the file's, over the preset's
        self.assertEqual(traits["capHeight"], 2.2)   # the preset's
        self.assertEqual(traits["capHue"], 100)      # the file's hue, over the preset's colour
        self.assertNotIn("capColor", traits)
        self.assertEqual(traits["spotColor"], "#0000ff")
        self.assertEqual(traits["spotCount"], 3)
        set_traits = {"capWidth": 8, "capHeight": 2.2, "capHue": 100, "spotColor": "#0000ff",
                      "stemColor": "#f4f0e4", "spotCount": 3}
        self.exported("-q", *args, *[self.path(n) for n in ["m.glb", "m.obj", "p.png"]])
        gltf, _ = ex.read_glb(self.path("m.glb"))
        self.assertEqual(gltf["asset"]["extras"]["traits"], set_traits)
        report = ex.validator_report(self.path("m.glb"))
        self.assertEqual((report["errors"], report["warnings"]), (0, 0), report["messages"])
        for name in ["m.obj", "m.mtl"]:
            with open(self.path(name)) as f:
                second = f.read().splitlines()[1]
            self.assertEqual(json.loads(second.removeprefix("# traits ")), set_traits, name)
        self.assertEqual(json.loads(ex.png_texts(self.path("p.png"))["Traits"]), set_traits)
        with open(self.path("m.mtl")) as f:
            spots_kd = re.search(r"newmtl spots\n(?:.*\n)*?Kd (\S+) (\S+) (\S+)", f.read()).groups()
        self.assertEqual([round(float(k), 5) for k in spots_kd],
                         [round(srgb_to_linear(c), 5) for c in (0, 0, 1)])
        # An STL's header holds the traits where they fit, and says so where they do not.
        self.exported("-q", "--seed", "5", "--spots", "3", self.path("short.stl"))
        self.exported("-q", *args, self.path("long.stl"))
        with open(self.path("short.stl"), "rb") as s, open(self.path("long.stl"), "rb") as l:
            self.assertIn(b', traits {"spotCount": 3}', s.read(80))
            self.assertIn(b", traits left out\0", l.read(80))

    def test_a_sheet_with_traits_varies_only_what_is_not_set(self):
        # Cells this small have no labels: each is the picture of its seed.
        color = ["--cap-color", "#c8102e", "--spots", "2"]
        self.exported("-q", "--seed", "100", "--count", "4", "--size", "64x48", *color,
                      self.path("sheet.png"))
        self.assertEqual(json.loads(ex.png_texts(self.path("sheet.png"))["Traits"]),
                         {"capColor": "#c8102e", "spotCount": 2})
        sheet = ex.read_png(self.path("sheet.png"))
        cells = []
        for n in range(4):
            self.exported("-q", "--seed", str(100 + n), "--size", "64x48", *color,
                          self.path(f"{n}.png"))
            cell = ex.read_png(self.path(f"{n}.png"))
            for x, y, p in cell.points():
                self.assertEqual(sheet.at(64 * (n % 2) + x, 48 * (n // 2) + y), p)
            cells.append(cell)
        self.assertEqual(len({tuple(p for _, _, p in c.points()) for c in cells}), 4,
                         "four shapes")
        self.exported("-q", "--seed", "100", "--size", "64x48", self.path("own.png"))
        self.assertNotEqual(ex.read_png(self.path("own.png")), cells[0])

    def test_traits_at_the_ends_of_their_ranges_make_sound_files(self):
        for name, traits in [("lowest", LOWEST), ("highest", HIGHEST)]:
            path = self.write_json(name + ".json", traits)
            for detail in ["8", "64", "200"]:
                with self.subTest(traits=name, detail=detail):
                    self.exported("-q", "--seed", "3", "--traits", path, "--detail", detail,
                                  self.path("t.stl"), self.path("t.glb"))
                    report = ex.admesh_report(self.path("t.stl"))
                    for count in ["Total disconnected facets", "Degenerate facets",
                                  "Edges fixed", "Facets removed", "Facets added",
                                  "Facets reversed", "Backwards edges", "Normals fixed"]:
                        self.assertEqual(set(report[count]), {0}, count)
                    self.assertEqual(report["Number of parts"], [1])
                    report = ex.validator_report(self.path("t.glb"))
                    self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                     report["messages"])

    def test_bad_traits_are_usage_errors_that_name_the_trait_and_write_nothing(self):
        files = {"range.json": '{"capWidth": 12}', "word.json": '{"capWidth": "wide"}',
                 "name.json": '{"capWidht": 9}', "list.json": "[1, 2]",
                 "color.json": '{"stemColor": "white"}', "both.json":
                 '{"capColor": "#ffffff", "capHue": 3}', "spots.json":
                 '{"spotCount": 1, "spots": [{}, {}]}', "bom.json": '\ufeff{"spotCount": 1}',
                 "large.json": '{"spotCount": 1}'.ljust((1 << 20) + 1),
                 "largest.json": '{"spotCount": 1}'.ljust(1 << 20)}
        for name, text in files.items():
            with open(self.path(name), "w", encoding="utf-8") as f:
                f.write(text)
        cases = [
            (["--cap-width", "12"], "--cap-width 12: capWidth must be from 7 to 10.5, not 12"),
            (["--cap-width", "wide"], "--cap-width must be a number, not 'wide'"),
            (["--cap-color", "#12345"], "--cap-color must be a colour as #rrggbb, not '#12345'"),
            (["--spots", "13"], "--spots must be a whole number from 0 to 12, not '13'"),
            (["--preset", "toad"], "--preset toad: there is no preset toad; the presets are "
                                   "fly-agaric, pale, panther, penny-bun"),
            (["--traits", "range.json"], "capWidth must be from 7 to 10.5, not 12"),
            (["--traits", "word.json"], "capWidth must be a number, not \"wide\""),
            (["--traits", "name.json"], "unknown trait capWidht"),
            (["--traits", "list.json"], "the traits must be a JSON object"),
            (["--traits", "color.json"],
             "stemColor must be a colour as \"#rrggbb\" or [r, g, b], not \"white\""),
            (["--traits", "both.json"],
             "capColor and capHue both set the cap's colour: give one of them"),
            (["--traits", "spots.json"], "spots sets 2 spots, more than the 1 of spotCount"),
            (["--traits", "bom.json"], "bom.json: the traits start with a byte-order mark"),
            (["--traits", "large.json"],
             "large.json is larger than a trait file may be, 1048576 bytes"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                args = [self.path(a) if a.endswith(".json") else a for a in args]
                result = ex.export(*args, self.path("out.glb"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
                self.assertEqual(result.stderr.count("error"), 1, result.stderr)
                self.assertFalse(os.path.exists(self.path("out.glb")))
        self.exported("-q", "--traits", self.path("largest.json"), self.path("out.glb"))
        os.remove(self.path("out.glb"))
        # A trait file that cannot be read, or is no regular file, is a failure that says
        # why, at once: a FIFO is not waited on, a device not read.
        os.mkfifo(self.path("fifo.json"))
        regular = "and a trait file must be a regular file"
        for path, why in [(self.path("missing.json"), "No such file or directory"),
                          (self.dir.name, "it is a directory, " + regular),
                          (self.path("fifo.json"), "it is a FIFO, " + regular),
                          ("/dev/zero", "it is a character device, " + regular)]:
            with self.subTest(path=path):
                result = ex.export("--traits", path, self.path("out.glb"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"cannot read --traits {path}: {why}", result.stderr)
                self.assertFalse(os.path.exists(self.path("out.glb")))


if __name__ == "__main__":
    unittest.main()
