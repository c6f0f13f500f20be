"""zelkrin-export as a user runs it: its pictures against the viewer's window, its files
against the reference tools of each format, and its answers to bad input."""

import json
import math
import os
import pty
import re
import shutil
import signal
import stat
import struct
import subprocess
import tempfile
import unittest

import harness
from harness import SEED, is_grey, parse_ppm
from requirements import needs, not_here
from tool_output import run_tool

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
VALIDATOR = os.environ.get("ZELKRIN_GLTF_VALIDATOR", "")
NODE_MODULES = os.environ.get("ZELKRIN_NODE_MODULES", "")
HERE = os.path.dirname(os.path.abspath(__file__))
PRUSA_SLICER = shutil.which("prusa-slicer")


def export(*args, env=None, cwd=None):
    return run_tool([EXPORTER, *args], env=env, cwd=cwd, timeout=120)


def read_png(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    return parse_ppm(data)


def differing_pixels(a, b):
    return [(x, y, p, b.at(x, y)) for x, y, p in a.points() if p != b.at(x, y)]


def validator_report(path):
    return json.loads(run_tool(
        ["node", os.path.join(HERE, "validate_gltf.js"), VALIDATOR, path],
        check=True, timeout=120).stdout)


def help_option_lines():
    """[(options, [outputs])], as --help lists the options that only some outputs use, with the
    outputs beside them that use them."""
    listed = export("--help").stdout.split("used only by the outputs beside it:\n", 1)[1]
    return [(m.group(1), m.group(2).split(", ")) for m in
            (re.fullmatch(r"  (--\S+(?:, --\S+)*)  +(.+)", line)
             for line in listed.split("\n\n", 1)[0].splitlines())]


def help_option_uses():
    """{option: the outputs that --help names beside it}."""
    return {option: outputs for options, outputs in help_option_lines()
            for option in options.split(", ")}


class ExporterTest(unittest.TestCase):
    def setUp(self):
        if not EXPORTER:
            self.fail("ZELKRIN_EXPORT must name the built exporter")
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def exported(self, *args):
        result = export(*args)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        return result.stdout


class PictureTest(ExporterTest, harness.ViewerTest):
    """The PNG is the viewer's frame: the same seed under Xvfb, compared pixel by pixel."""

    def setUp(self):
        ExporterTest.setUp(self)
        harness.ViewerTest.setUp(self)

    def assert_same_picture(self, png, window):
        self.assertEqual((png.width, png.height), (window.width, window.height))
        differing = differing_pixels(window, png)
        worst = max((max(abs(a - b) for a, b in zip(p, q)) for _, _, p, q in differing), default=0)
        print(f"\n{self.id()}: {len(differing)} of {window.width * window.height} pixels "
              f"differ, by at most {worst}", flush=True)
        self.assertEqual(differing, [])

    def test_png_is_the_viewers_first_frame(self):
        out = self.exported("--seed", str(SEED), self.path("first.png"))
        self.assertEqual(out, f"wrote {self.path('first.png')}: seed {SEED}, generation 1, "
                              "640x480 pixels\n")
        self.assert_same_picture(read_png(self.path("first.png")), self.viewer.last)

    def test_generation_two_is_the_viewer_after_one_r(self):
        self.exported("--seed", str(SEED), "--generation", "2", self.path("second.png"))
        window = self.viewer.press("r", "the second toadstool")
        self.assert_same_picture(read_png(self.path("second.png")), window)


def png_texts(path):
    """The tEXt chunks of a PNG file, keyword to text."""
    with open(path, "rb") as f:
        data = f.read()
    texts, pos = {}, 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"tEXt":
            keyword, _, text = data[pos + 8:pos + 8 + length].partition(b"\0")
            texts[keyword.decode("latin-1")] = text.decode("latin-1")
        pos += 12 + length
    return texts


class ContactSheetTest(ExporterTest):
    def test_sheet_holds_consecutive_seeds_row_by_row(self):
        out = self.exported("--seed", "4294967294", "--count", "3", "--size", "64x48",
                            self.path("sheet.png"))
        lines = out.splitlines()
        self.assertEqual(lines[1:], ["row 1: 4294967294 4294967295", "row 2: 0 (wrapped)"])
        sheet = read_png(self.path("sheet.png"))
        self.assertEqual((sheet.width, sheet.height), (128, 96))
        self.exported("--seed", "0", "--size", "64x48", self.path("zero.png"))
        zero = read_png(self.path("zero.png"))
        self.assertTrue(zero.bounds(), "a toadstool in the cell")
        # Cells this small have no room for a label: the cell is the picture itself.
        for x, y, p in zero.points():
            self.assertEqual(sheet.at(x, 48 + y), p)
        self.assertIsNone(crop(sheet, 64, 48, 64, 48).bounds(), "the unused cell is black")

    def test_each_cell_shows_its_seed_in_white_below_the_toadstool(self):
        seeds = [4294967294, 4294967295, 0]
        self.exported("--seed", str(seeds[0]), "--count", "3", "--size", "128x128",
                      self.path("sheet.png"))
        sheet = read_png(self.path("sheet.png"))
        band = 16  # under the lowest point a toadstool can reach in the start view
        labels = []
        for i, seed in enumerate(seeds):
            with self.subTest(seed=seed):
                self.exported("--seed", str(seed), "--size", "128x128", self.path("cell.png"))
                alone = read_png(self.path("cell.png"))
                cell = crop(sheet, 128 * (i % 2), 128 * (i // 2), 128, 128)
                self.assertIsNone(crop(alone, 0, 128 - band, 128, band).bounds(),
                                  "the toadstool leaves the label's band black")
                changed = [(x, y) for x, y, p in cell.points() if p != alone.at(x, y)]
                self.assertTrue(all(y >= 128 - band for _, y in changed), "the label covers "
                                "nothing but the band")
                label = crop(cell, 0, 128 - band, 128, band)
                white = [(x, y) for x, y, p in label.lit() if min(p) >= 200 and is_grey(p)]
                self.assertGreater(len(white), 5, "white text in the label's box")
                xs = [x for x, _ in white]
                self.assertLess(abs((min(xs) + max(xs)) / 2 - 64), 6, "centred")
                labels.append(label)
        self.assertNotEqual(labels[0], labels[2], "each label shows its own seed")

    def test_the_sheet_is_the_same_file_for_every_number_of_jobs(self):
        files = []
        for jobs in ["1", "2", "3", "8", "15", "64"]:
            self.exported("--seed", "4294967000", "--count", "20", "--size", "80x60", "--jobs",
                          jobs, self.path(f"sheet{jobs}.png"))
            with open(self.path(f"sheet{jobs}.png"), "rb") as f:
                files.append(f.read())
        for jobs, file in zip(["2", "3", "8", "15", "64"], files[1:]):
            self.assertEqual(file, files[0], f"--jobs {jobs}")

    def on_a_terminal(self, *args, interrupt_after=None):
        """What the exporter shows on a terminal for its standard error, and its status;
        SIGINT once `interrupt_after` has shown."""
        main, terminal = pty.openpty()
        self.addCleanup(os.close, main)
        process = subprocess.Popen([EXPORTER, *args], stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        shown = b""
        while True:
            try:
                chunk = os.read(main, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
            if interrupt_after and interrupt_after in shown and process.poll() is None:
                process.send_signal(signal.SIGINT)
                interrupt_after = None
        return shown, process.wait(timeout=120)

    def test_progress_shows_on_a_terminal_and_is_cleared_however_the_sheet_ends(self):
        shown, status = self.on_a_terminal("--count", "6", "--size", "32x32", self.path("s.png"))
        self.assertEqual(status, 0)
        self.assertIn(b"[6/6] seed ", shown)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-40:])
        shown, status = self.on_a_terminal("--count", "1024", "--size", "64x64", "--jobs", "1",
                                           self.path("big.png"), interrupt_after=b"[3/1024]")
        self.assertEqual(status, -signal.SIGINT)
        self.assertTrue(shown.endswith(b"\r\x1b[K"), shown[-40:])
        self.assertFalse(os.path.exists(self.path("big.png")))
        # Quiet shows nothing, and through a pipe, as every other test runs it, standard
        # error stays empty.
        shown, status = self.on_a_terminal("-q", "--count", "6", "--size", "32x32",
                                           self.path("q.png"))
        self.assertEqual((shown, status), (b"", 0))

    def test_seeds_that_wrap_past_4294967295_say_so(self):
        out = self.exported("--seed", "4294967294", "--count", "3", "--size", "64x48",
                            self.path("w.png"))
        self.assertTrue(out.startswith(f"wrote {self.path('w.png')}: 3 seeds from 4294967294 "
                                       "to 0 (wrapping from 4294967295 to 0), generation 1"), out)
        self.assertIn("row 2: 0 (wrapped)\n", out)
        self.assertIn("(wrapping from 4294967295 to 0)", png_texts(self.path("w.png"))["Description"])
        self.assertIn("wrap to 0", export("--help").stdout)

    def test_an_option_no_output_uses_is_accepted_with_a_note(self):
        cases = [
            (["--scale", "2", "a.png"], ["--scale"]),
            (["--size", "64x48", "a.glb"], ["--size"]),
            (["--count", "4", "a.obj"], ["--count"]),
            (["--jobs", "3", "a.glb", "b.png"], ["--jobs"]),
            (["--detail", "32", "a.png"], ["--detail"]),
            (["--lods", "64,16", "a.obj", "a.stl"], ["--lods"]),
            (["--compress", "a.obj"], ["--compress"]),
            (["--base", "round", "a.glb", "a.obj"], ["--base"]),
            (["--height", "2", "a.png"], ["--height"]),
            (["--split", "a.glb"], ["--split"]),
            (["--smooth", "a.stl", "a.png"], ["--smooth"]),
            (["--origin", "centre", "a.stl"], ["--origin"]),
            (["--texture", "64", "a.obj"], ["--texture"]),
            (["--detail", "32", "--lods", "64,16", "a.glb"], ["--detail"]),
            (["--count", "4", "--size", "40x30", "--jobs", "2", "--scale", "3", "c.glb", "s.png"],
             []),
            (["--detail", "32", "--lods", "64,16", "--scale", "3", "a.glb", "a.stl"], []),
        ]
        for args, unused in cases:
            with self.subTest(args=args):
                result = export(*args, cwd=self.dir.name)
                self.assertEqual(result.returncode, 0, result.stderr)
                notes = result.stderr.splitlines()
                self.assertEqual([n.split()[2] for n in notes], unused, result.stderr)
                for note in notes:
                    self.assertRegex(note, r"^zelkrin-export: note: --\w+ has no effect on these "
                                           r"outputs: ")
                self.assertEqual(export("-q", *args, cwd=self.dir.name).stderr, "")
        # Beside a sheet, a model file holds the toadstool of --seed.
        self.exported("--seed", "9", "--count", "4", "--size", "32x32", self.path("m.glb"),
                      self.path("m.png"))
        self.exported("--seed", "9", self.path("n.glb"))
        with open(self.path("m.glb"), "rb") as m, open(self.path("n.glb"), "rb") as n:
            self.assertEqual(m.read(), n.read())

    def test_the_help_names_the_outputs_that_use_each_option_as_the_notes_do(self):
        # One output of each kind; --lods and --count make a kind, so only theirs give them.
        samples = {
            "glTF": ["a.glb"],
            "glTF with levels": ["--lods", "64,16", "a.glb"],
            "OBJ": ["a.obj"],
            "STL": ["a.stl"],
            "picture": ["--count", "1", "--size", "16x16", "a.png"],
            "sheet": ["--count", "2", "--size", "16x16", "a.png"],
        }
        named = {".glb or .gltf": {"glTF", "glTF with levels"},
                 ".glb or .gltf without --lods": {"glTF"},
                 ".glb or .gltf with --lods": {"glTF with levels"},
                 ".obj": {"OBJ"}, ".stl": {"STL"}, ".png": {"picture", "sheet"},
                 "a contact sheet (.png with --count over 1)": {"sheet"}}
        values = {"--scale": ["2"], "--height": ["2"], "--detail": ["16"], "--lods": ["64,16"],
                  "--texture": ["64"], "--base": ["round"], "--origin": ["centre"],
                  "--size": ["16x16"], "--count": ["2"], "--jobs": ["2"]}
        users = help_option_uses()
        self.assertIn("--jobs", users)
        for sample, args in samples.items():
            given = [o for o in users if o not in args and not (o == "--lods" and sample == "glTF")]
            # --scale and --height are one or the other.
            for options in [[o for o in given if o != "--height"], ["--height"]]:
                with self.subTest(sample, options=options):
                    result = export(*[w for o in options for w in [o, *values.get(o, [])]], *args,
                                    cwd=self.dir.name)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    noted = {line.split()[2] for line in result.stderr.splitlines()}
                    unused = {o for o in options + [o for o in args if o in users]
                              if not any(sample in named[n] for n in users[o])}
                    self.assertEqual(noted, unused, result.stderr)

    @needs(shutil.which("man"), "man (Debian's man-db)")
    def test_the_manual_and_the_exporters_page_list_them_as_the_help_does(self):
        listed = {(options, ", ".join(outputs)) for options, outputs in help_option_lines()}
        page = os.path.join(HERE, "..", "..", "data", "man", "zelkrin-export.1")
        shown = run_tool(["man", "-l", page], env=dict(os.environ, MANWIDTH="80"), timeout=120)
        folded = " ".join(shown.stdout.split())
        for options, outputs in listed:
            self.assertTrue(f" {options} {outputs} " in folded,
                            f"the manual lists no {options} used by {outputs}")
        with open(os.path.join(HERE, "..", "..", "docs", "export.md")) as f:
            table = f.read().split("| Options | Used by |\n|---|---|\n", 1)[1].split("\n\n", 1)[0]
        rows = {tuple(cell.strip().replace("`", "") for cell in row.strip("|").split("|"))
                for row in table.splitlines()}
        self.assertEqual(rows, listed)

    def test_pictures_say_which_toadstool_they_show(self):
        self.exported("--seed", "7", "--generation", "3", "--size", "32x32", self.path("one.png"))
        self.exported("--seed", "100", "--count", "5", "--size", "32x32", self.path("sheet.png"))
        software = "zelkrin-export " + os.environ["ZELKRIN_VERSION"]
        self.assertEqual(png_texts(self.path("one.png")), {
            "Software": software, "Title": "Toadstool, seed 7, generation 3"})
        self.assertEqual(png_texts(self.path("sheet.png")), {
            "Software": software, "Title": "Toadstools of 5 seeds from 100",
            "Description": "5 seeds from 100 to 104, generation 1, 3 x 2 cells of 32x32, "
                           "row by row"})


def crop(image, left, top, width, height):
    pixels = bytearray()
    for y in range(top, top + height):
        start = 3 * (y * image.width + left)
        pixels += image.pixels[start:start + 3 * width]
    return harness.Image(width, height, bytes(pixels))


class ModelFileTest(ExporterTest):
    def setUp(self):
        super().setUp()
        self.out = self.exported("--seed", str(SEED), "--generation", "4", self.path("t.glb"),
                                 self.path("t.gltf"), self.path("t.obj"))
        self.triangles = int(re.search(r"(\d+) triangles", self.out).group(1))
        with open(self.path("t.gltf")) as f:
            self.gltf = json.load(f)

    def part_triangles(self):
        """Triangles per mesh by name, from the .gltf's index accessors."""
        counts = {}
        for mesh in self.gltf["meshes"]:
            (primitive,) = mesh["primitives"]
            counts[mesh["name"]] = self.gltf["accessors"][primitive["indices"]]["count"] // 3
        return counts

    def test_output_lines_and_recorded_seed(self):
        lines = self.out.splitlines()
        self.assertEqual(len(lines), 4)
        for line, name in zip(lines, ["t.glb", "t.gltf", "t.obj"]):
            self.assertEqual(line, f"wrote {self.path(name)}: seed {SEED}, generation 4, "
                                   f"{self.triangles} triangles")
        self.assertEqual(lines[3], f"wrote {self.path('t.mtl')}: materials cap, spots, stem")
        self.assertEqual(self.gltf["asset"]["extras"], {"seed": SEED, "generation": 4})
        (root,) = self.gltf["scenes"][0]["nodes"]
        self.assertEqual(self.gltf["nodes"][root]["name"], "toadstool")
        self.assertEqual(self.gltf["nodes"][root]["extras"], {"seed": SEED, "generation": 4})
        self.assertEqual(sum(self.part_triangles().values()), self.triangles)
        with open(self.path("t.obj")) as f:
            self.assertIn(f"seed {SEED}, generation 4", f.readline())

    def test_the_largest_seed_is_a_json_integer_in_both_glTF_files(self):
        self.exported("--seed", "4294967295", self.path("big.gltf"), self.path("big.glb"))
        with open(self.path("big.gltf")) as f:
            gltf = json.load(f)
        with open(self.path("big.glb"), "rb") as f:
            glb = f.read()
        length, kind = struct.unpack("<I4s", glb[12:20])
        self.assertEqual(kind, b"JSON")
        for doc in [gltf, json.loads(glb[20:20 + length])]:
            for extras in [doc["asset"]["extras"], doc["nodes"][0]["extras"]]:
                self.assertIs(type(extras["seed"]), int)
                self.assertEqual(extras["seed"], 4294967295)

    def test_khronos_validator_reports_no_error_and_no_warning(self):
        if not VALIDATOR:
            self.fail("ZELKRIN_GLTF_VALIDATOR must name the installed gltf-validator")
        for name in ["t.glb", "t.gltf"]:
            with self.subTest(name):
                report = validator_report(self.path(name))
                self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                 report["messages"])

    def test_assimp_imports_three_meshes_with_their_faces(self):
        expected = self.part_triangles()
        self.assertEqual(sorted(expected), ["cap", "spots", "stem"])
        for name in ["t.glb", "t.gltf", "t.obj"]:
            with self.subTest(name):
                out = run_tool(["assimp", "info", self.path(name)], check=True,
                               timeout=120).stdout
                self.assertRegex(out, r"Meshes:\s+3\n")
                self.assertRegex(out, rf"Faces:\s+{self.triangles}\n")
                meshes = dict((m[0], int(m[1])) for m in
                              re.findall(r"\d+ \((\w+)\): \[\d+ / \d+ / (\d+) \| triangle\]", out))
                self.assertEqual(meshes, expected)


def read_glb(path):
    """The JSON and the binary chunk of a .glb."""
    with open(path, "rb") as f:
        data = f.read()
    length = struct.unpack_from("<I", data, 12)[0]
    return json.loads(data[20:20 + length]), data[20 + length + 8:]


def accessor_bytes(gltf, binary, index):
    accessor = gltf["accessors"][index]
    view = gltf["bufferViews"][accessor["bufferView"]]
    start = view.get("byteOffset", 0)
    return binary[start:start + view["byteLength"]]


def level_parts(gltf, binary, node):
    """Each part under a level's node: its name and the bytes of its attributes and indices."""
    parts = []
    for child in gltf["nodes"][node]["children"]:
        mesh = gltf["meshes"][gltf["nodes"][child]["mesh"]]
        (primitive,) = mesh["primitives"]
        data = {name: accessor_bytes(gltf, binary, index)
                for name, index in primitive["attributes"].items()}
        data["indices"] = accessor_bytes(gltf, binary, primitive["indices"])
        parts.append((re.sub(r"_LOD\d+$", "", mesh["name"]), data))
    return parts


class DetailTest(ExporterTest):
    def test_levels_of_detail_are_the_meshes_that_detail_writes(self):
        details = [256, 64, 16]
        out = self.exported("--seed", "5", "--lods", ",".join(map(str, details)),
                            self.path("l.glb"))
        gltf, binary = read_glb(self.path("l.glb"))
        root = gltf["nodes"][0]
        ids = root["extensions"]["MSFT_lod"]["ids"]
        self.assertEqual(len(ids), len(details) - 1)
        self.assertEqual(gltf["extensionsUsed"], ["MSFT_lod"])
        self.assertNotIn("extensionsRequired", gltf)
        self.assertEqual(gltf["scenes"][0]["nodes"], [0])
        # Named as engines group levels, the root apart from the scene; three materials.
        self.assertEqual([gltf["nodes"][n]["name"] for n in [0, *ids]],
                         ["toadstool_LOD0", "toadstool_LOD1", "toadstool_LOD2"])
        self.assertEqual([gltf["nodes"][c]["name"] for c in gltf["nodes"][ids[0]]["children"]],
                         ["cap_LOD1", "spots_LOD1", "stem_LOD1"])
        self.assertEqual(gltf["scenes"][0]["name"], "toadstool")
        self.assertEqual([m["name"] for m in gltf["materials"]], ["cap", "spots", "stem"])
        coverage = root["extras"]["MSFT_screencoverage"]
        self.assertEqual(len(coverage), len(details))
        self.assertEqual(coverage, sorted(coverage, reverse=True))
        self.assertEqual(coverage[-1], 0)
        for node, detail in zip([0, *ids], details):
            with self.subTest(detail=detail):
                self.assertEqual(gltf["nodes"][node]["extras"]["detail"], detail)
                self.assertNotIn("mesh", gltf["nodes"][node])
                single = self.path(f"d{detail}.glb")
                line = self.exported("--seed", "5", "--detail", str(detail), single)
                triangles = re.search(r"(\d+) triangles", line).group(1)
                self.assertIn(f"{triangles} triangles at detail {detail}", out)
                self.assertEqual(level_parts(gltf, binary, node),
                                 level_parts(*read_glb(single), 0))
        report = validator_report(self.path("l.glb"))
        self.assertEqual((report["errors"], report["warnings"]), (0, 0), report["messages"])

    def test_split_writes_each_level_beside_the_combined_file(self):
        for extension, compress in [(".glb", []), (".gltf", ["--compress"])]:
            with self.subTest(extension=extension, compress=compress):
                out = self.exported("--seed", "5", "--lods", "128,32,8", "--split", *compress,
                                    self.path("game" + extension))
                self.assertTrue(os.path.exists(self.path("game" + extension)))
                for k, detail in enumerate([128, 32, 8]):
                    level = self.path(f"game_LOD{k}{extension}")
                    self.assertIn(f"wrote {level}: seed 5, generation 1, ", out)
                    self.exported("--seed", "5", "--detail", str(detail), *compress,
                                  self.path("alone" + extension))
                    with open(level, "rb") as a, open(self.path("alone" + extension), "rb") as b:
                        self.assertEqual(a.read(), b.read())
                    if extension == ".glb":
                        report = validator_report(level)
                        self.assertEqual((report["errors"], report["warnings"]), (0, 0))

    def test_smooth_normals_are_valid_and_shared_across_facets(self):
        self.exported("--seed", "5", "--detail", "16", self.path("flat.glb"))
        self.exported("--seed", "5", "--detail", "16", "--smooth", self.path("smooth.glb"),
                      self.path("smooth.obj"))
        report = validator_report(self.path("smooth.glb"))
        self.assertEqual((report["errors"], report["warnings"]), (0, 0), report["messages"])
        flat, smooth = read_glb(self.path("flat.glb"))[0], read_glb(self.path("smooth.glb"))[0]
        for a, b in zip(flat["meshes"], smooth["meshes"]):
            with self.subTest(part=a["name"]):
                count = lambda gltf, mesh, attribute: gltf["accessors"][
                    mesh["primitives"][0]["attributes"][attribute]]["count"]
                # Fewer vertices, as the facets around a position share one.
                self.assertLess(count(smooth, b, "NORMAL"), count(flat, a, "NORMAL"))
                self.assertEqual(smooth["accessors"][b["primitives"][0]["indices"]]["count"],
                                 flat["accessors"][a["primitives"][0]["indices"]]["count"])
        # In the OBJ a flat face names one normal for its three corners, a smooth one three.
        self.exported("--seed", "5", "--detail", "16", self.path("flat.obj"))
        varied = {}
        for name in ["flat.obj", "smooth.obj"]:
            with open(self.path(name)) as f:
                faces = [line.split()[1:] for line in f if line.startswith("f ")]
            normals = [{corner.split("/")[2] for corner in face} for face in faces]
            varied[name] = sum(1 for n in normals if len(n) == 3) / len(faces)
        self.assertEqual(varied["flat.obj"], 0)
        self.assertGreater(varied["smooth.obj"], 0.9)
        # Levels are smoothed as --detail smooths them.
        self.exported("--seed", "5", "--lods", "64,16", "--split", "--smooth", self.path("l.glb"))
        with open(self.path("l_LOD1.glb"), "rb") as a, open(self.path("smooth.glb"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_the_default_detail_is_the_viewers(self):
        self.exported("--seed", "9", self.path("a.glb"))
        self.exported("--seed", "9", "--detail", "64", self.path("b.glb"))
        with open(self.path("a.glb"), "rb") as a, open(self.path("b.glb"), "rb") as b:
            self.assertEqual(a.read(), b.read())


def embedded_image(gltf, binary):
    """The bytes of the file's one image."""
    (image,) = gltf["images"]
    view = gltf["bufferViews"][image["bufferView"]]
    start = view.get("byteOffset", 0)
    return binary[start:start + view["byteLength"]]


class TextureTest(ExporterTest):
    def test_a_painted_glTF_is_valid_and_paints_the_cap_from_one_png(self):
        cases = [(["--detail", "16"], "t.glb", ["t.glb"]),
                 (["--lods", "128,32,8", "--split", "--compress"], "l.glb",
                  ["l.glb", "l_LOD0.glb", "l_LOD1.glb", "l_LOD2.glb"])]
        for args, name, written in cases:
            with self.subTest(args=args):
                self.exported("-q", "--seed", "5", "--texture", "512", *args, self.path(name))
                images = set()
                for file in written:
                    report = validator_report(self.path(file))
                    self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                     report["messages"])
                    gltf, binary = read_glb(self.path(file))
                    self.assertEqual([m["name"] for m in gltf["materials"]], ["cap", "stem"])
                    cap = gltf["materials"][0]["pbrMetallicRoughness"]
                    self.assertEqual(cap["baseColorTexture"], {"index": 0})
                    self.assertNotIn("baseColorFactor", cap)
                    self.assertNotIn("spots", {re.sub(r"_LOD\d+$", "", m["name"])
                                               for m in gltf["meshes"]})
                    png = embedded_image(gltf, binary)
                    self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertEqual(struct.unpack(">II", png[16:24]), (512, 512))
                    images.add(png)
                self.assertEqual(len(images), 1, "every level and file holds the same texture")
        # A split level is the file that --detail writes with the same texture.
        self.exported("-q", "--seed", "5", "--texture", "512", "--detail", "32", "--compress",
                      self.path("alone.glb"))
        with open(self.path("l_LOD1.glb"), "rb") as a, open(self.path("alone.glb"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_obj_and_stl_keep_their_cut_spots(self):
        self.exported("-q", "--seed", "5", self.path("a.obj"), self.path("a.stl"))
        result = export("--seed", "5", "--texture", "512", self.path("b.obj"), self.path("b.stl"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("--texture has no effect on these outputs", result.stderr)
        for a, b in [("a.obj", "b.obj"), ("a.mtl", "b.mtl"), ("a.stl", "b.stl")]:
            with open(self.path(a), "rb") as x, open(self.path(b), "rb") as y:
                self.assertEqual(x.read().replace(b"a.mtl", b"b.mtl"), y.read(), b)


class CompressTest(ExporterTest):
    CASES = [["--seed", "1797933600"], ["--seed", "4294967295", "--detail", "200"],
             ["--seed", "7", "--scale", "1000000"], ["--seed", "31337", "--lods", "128,32"]]

    def test_compressed_files_decode_to_the_plain_positions_within_their_tolerance(self):
        for args in self.CASES:
            for name in ["c.glb", "c.gltf"]:
                with self.subTest(args=args, file=name):
                    self.exported(*args, "--compress", self.path(name))
                    self.exported(*args, self.path("p.glb"))
                    if name.endswith(".glb"):
                        ratio = os.path.getsize(self.path(name)) / os.path.getsize(self.path("p.glb"))
                        self.assertLessEqual(ratio, 0.4)
                    report = validator_report(self.path(name))
                    self.assertEqual((report["errors"], report["warnings"]), (0, 0),
                                     report["messages"])
                    decoded = json.loads(run_tool(
                        ["node", os.path.join(HERE, "decode_compressed.mjs"), NODE_MODULES,
                         self.path(name), self.path("p.glb")],
                        check=True, timeout=300).stdout)
                    self.assertEqual(decoded["extensions"],
                                     ["EXT_meshopt_compression", "KHR_mesh_quantization"])
                    self.assertGreater(decoded["count"], 0)
                    self.assertLessEqual(decoded["farthest"], decoded["tolerance"])
                    # A 16-bit grid over the toadstool: a step of its height over 65534.
                    scale = float(args[args.index("--scale") + 1]) if "--scale" in args else 1
                    self.assertLess(decoded["tolerance"], 2e-4 * scale)


def admesh_report(path):
    """admesh's counts for the file, which it reports without changing anything; it exits
    0 whatever it finds, so its report is read."""
    out = run_tool(["admesh", path], check=True, timeout=300).stdout
    numbers = {}
    for name in ["Number of facets", "Total disconnected facets", "Degenerate facets",
                 "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                 "Backwards edges", "Normals fixed", "Number of parts"]:
        numbers[name] = [int(n) for n in re.search(
            rf"{name}\s*:\s*(\d+)(?:\s+(\d+))?", out).groups() if n is not None]
    numbers["Header"] = re.search(r"(?m)^Header\s*: (.*)$", out).group(1)
    numbers["Volume"] = float(re.search(r"Volume\s*:\s*(\S+)", out).group(1))
    numbers["Min Z"] = float(re.search(r"Min Z =\s*(\S+),", out).group(1))
    numbers["Max Z"] = float(re.search(r"Max Z =\s*(\S+)\n", out).group(1))
    return numbers


class StlTest(ExporterTest):
    # Not the smallest scale: admesh takes the normal of a facet under 1e-12 square
    # millimetres for zero and "fixes" it.
    CASES = [["--seed", "1797933600"], ["--seed", "7", "--detail", "8"],
             ["--seed", "4294967295", "--generation", "12", "--detail", "300", "--scale", "0.37"],
             ["--seed", "31337", "--scale", "1000000"], ["--seed", "2", "--scale", "0.05"],
             ["--seed", "4294967295", "--generation", "1000000", "--preset", "fly-agaric"]]

    def test_admesh_finds_one_closed_part_that_needs_no_repair(self):
        for args in self.CASES + [case + ["--base", "round"] for case in self.CASES]:
            with self.subTest(args=args):
                out = self.exported(*args, self.path("t.stl"))
                triangles = int(re.search(r"(\d+) triangles", out).group(1))
                with open(self.path("t.stl"), "rb") as f:
                    data = f.read()
                self.assertTrue(data[:80].decode().startswith(
                    f"zelkrin-export {os.environ['ZELKRIN_VERSION']}: seed {args[1]}, generation "))
                self.assertEqual(struct.unpack_from("<I", data, 80)[0], triangles)
                self.assertEqual(len(data), 84 + 50 * triangles)
                floats = [f for t in range(triangles)
                          for f in struct.unpack_from("<12f", data, 84 + 50 * t)]
                self.assertFalse(any(f == 0 and math.copysign(1, f) < 0 for f in floats),
                                 "a negative zero")
                report = admesh_report(self.path("t.stl"))
                # admesh prints the header as a C string: only its text, which NULs end.
                self.assertEqual(report["Header"], data[:80].rstrip(b"\0 ").decode())
                self.assertEqual(report["Number of facets"], [triangles, triangles])
                for count in ["Total disconnected facets", "Degenerate facets", "Edges fixed",
                              "Facets removed", "Facets added", "Facets reversed",
                              "Backwards edges", "Normals fixed"]:
                    self.assertEqual(set(report[count]), {0}, count)
                self.assertEqual(report["Number of parts"], [1])
                self.assertGreater(report["Volume"], 0)
                scale = float(args[args.index("--scale") + 1]) if "--scale" in args else 1.0
                self.assertEqual(report["Min Z"], 0)
                if "round" in args:
                    self.assertAlmostEqual(report["Max Z"] / (10 * scale), 1, places=5)
                else:  # the dome's foot cut away, less than a tenth of the height
                    self.assertLess(report["Max Z"] / (10 * scale), 0.99)
                    self.assertGreater(report["Max Z"] / (10 * scale), 0.9)

    @needs(PRUSA_SLICER, "PrusaSlicer's command line (Debian's prusa-slicer)")
    def test_prusa_slicer_reports_it_manifold_and_slices_it(self):
        self.exported("--seed", "1797933600", "--detail", "128", self.path("t.stl"))
        info = run_tool(["prusa-slicer", "--info", self.path("t.stl")], timeout=300)
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("manifold = yes", info.stdout)
        self.assertIn("number_of_parts =  1", info.stdout)
        for fault in ["open_edges", "facets_reversed", "backwards_edges", "edges_fixed"]:
            self.assertNotIn(fault, info.stdout)
        sliced = run_tool(["prusa-slicer", "--export-gcode", self.path("t.stl"),
                           "--output", self.path("t.gcode")], timeout=600)
        self.assertEqual(sliced.returncode, 0, sliced.stdout + sliced.stderr)
        with open(self.path("t.gcode")) as f:
            self.assertGreater(sum(1 for line in f if line.startswith("G1 ")), 1000)

    def sliced_features(self, args, slicer=(), layers=2):
        """What PrusaSlicer's G-code prints in its first layers (its ;TYPE: comments), at
        its own defaults and `slicer`'s options."""
        self.exported(*args, self.path("f.stl"))
        sliced = run_tool(["prusa-slicer", "--export-gcode", *slicer, self.path("f.stl"),
                           "--output", self.path("f.gcode")], timeout=600)
        self.assertEqual(sliced.returncode, 0, sliced.stdout + sliced.stderr)
        layer, features = 0, set()
        with open(self.path("f.gcode")) as f:
            for line in f:
                layer += line.startswith(";LAYER_CHANGE")
                if line.startswith(";TYPE:") and 1 <= layer <= layers:
                    features.add(line[len(";TYPE:"):].strip())
        return features

    def first_layers_features(self, *args):
        return self.sliced_features(args)

    @needs(PRUSA_SLICER, "PrusaSlicer's command line (Debian's prusa-slicer)")
    def test_the_flat_foot_prints_its_first_layers_without_bridge_or_overhang(self):
        unsupported = {"Overhang perimeter", "Bridge infill"}
        for args in [["--seed", "42", "--scale", "5", "--detail", "128"],
                     ["--seed", "1797933600", "--scale", "10", "--detail", "64"],
                     ["--seed", "31337", "--scale", "2", "--detail", "300"],
                     ["--seed", "7", "--detail", "128"]]:
            with self.subTest(args=args):
                features = self.first_layers_features(*args)
                self.assertIn("External perimeter", features)
                self.assertEqual(features & unsupported, set())
        # The dome it stood on before balanced on a point, and its second layer overhangs.
        dome = self.first_layers_features("--seed", "42", "--scale", "5", "--detail", "128",
                                          "--base", "round")
        self.assertEqual(dome & unsupported, unsupported)

    @needs(PRUSA_SLICER, "PrusaSlicer's command line (Debian's prusa-slicer)")
    def test_the_cap_gets_supports_only_as_the_exporters_page_says(self):
        with open(os.path.join(HERE, "..", "..", "docs", "export.md")) as f:
            command = re.search(r"prusa-slicer --export-gcode (.*) print\.stl", f.read()).group(1)
        args, every = ["--seed", "42", "--scale", "5"], 10 ** 6
        self.assertNotIn("Support material", self.sliced_features(args, layers=every))
        self.assertIn("Support material",
                      self.sliced_features(args, slicer=command.split(), layers=every))


def children_of(pid):
    """The processes that `pid` started and that still run, by their pids."""
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(child) for child in f.read().split()]
    except OSError:
        return []


def has_ended(pid):
    """True when the process is gone or a zombie, as a child of a process that ended is
    until something reaps it."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class OriginTest(ExporterTest):
    """Model files stand on the ground: the stem's lowest point at y = 0 on the axis; with
    --origin centre they keep version 2's frame, the middle of the height at 0."""

    def test_the_foot_is_at_the_origin_and_centre_keeps_the_old_frame(self):
        for origin, low, high in [([], 0, 10), (["--origin", "centre"], -5, 5)]:
            with self.subTest(origin=origin):
                self.exported("--seed", "42", *origin, self.path("o.glb"), self.path("o.obj"))
                with open(self.path("o.obj")) as f:
                    points = [tuple(map(float, line.split()[1:4])) for line in f
                              if line.startswith("v ")]
                lowest = min(points, key=lambda p: p[1])
                self.assertAlmostEqual(lowest[1], low, places=4)
                self.assertAlmostEqual(max(p[1] for p in points), high, places=4)
                if not origin:
                    self.assertEqual(lowest, (0.0, 0.0, 0.0))
                gltf = read_glb(self.path("o.glb"))[0]
                lows = [a["min"][1] for a in gltf["accessors"] if a["type"] == "VEC3" and "min" in a]
                self.assertAlmostEqual(min(lows), low, places=4)
        # Levels of detail stand on their foot too.
        self.exported("--seed", "42", "--lods", "64,16", self.path("l.glb"))
        gltf = read_glb(self.path("l.glb"))[0]
        lows = [a["min"][1] for a in gltf["accessors"] if a["type"] == "VEC3" and "min" in a]
        self.assertEqual(min(lows), 0)


class HeightTest(ExporterTest):
    """--height sizes every model file from its foot to its apex: metres in glTF and OBJ,
    millimetres in STL, on a flat foot or the dome."""

    def gltf_height(self, path):
        with open(path, "rb") as f:
            data = f.read()
        gltf = json.loads(data[20:20 + struct.unpack_from("<I", data, 12)[0]])
        lows, highs = [], []
        for accessor in gltf["accessors"]:
            if accessor.get("type") == "VEC3" and "min" in accessor:
                lows.append(accessor["min"][1])
                highs.append(accessor["max"][1])
        return max(highs) - min(lows)

    def obj_height(self, path):
        with open(path) as f:
            heights = [float(line.split()[2]) for line in f if line.startswith("v ")]
        return max(heights) - min(heights)

    def test_each_format_is_as_tall_as_asked(self):
        for height in [0.12, 1.8, 250.0]:
            with self.subTest(height=height):
                self.exported("--seed", "42", "--height", str(height), self.path("h.glb"),
                              self.path("h.obj"), self.path("h.stl"))
                self.exported("--seed", "42", "--height", str(height), "--base", "round",
                              self.path("r.stl"))
                self.assertAlmostEqual(self.gltf_height(self.path("h.glb")) / height, 1, places=6)
                self.assertAlmostEqual(self.obj_height(self.path("h.obj")) / height, 1, places=6)
                for stl in ["h.stl", "r.stl"]:
                    report = admesh_report(self.path(stl))
                    self.assertEqual(report["Min Z"], 0)
                    self.assertAlmostEqual(report["Max Z"] / height, 1, places=5)
        self.exported("--seed", "5", "--height", "2", "--lods", "64,16", self.path("l.glb"))
        self.assertAlmostEqual(self.gltf_height(self.path("l.glb")) / 2, 1, places=6)

    def test_height_and_scale_are_one_or_the_other(self):
        for args, message in [
                (["--height", "1", "--scale", "2"],
                 "--scale and --height both size the model: give one of them"),
                (["--height", "0"], "--height must be a positive number, not '0'"),
                (["--height", "tall"], "--height must be a positive number, not 'tall'"),
                (["--height", "1e-9"], "--height 1e-09 needs a scale of 1e-10, past the scales "
                                       "from 0.000001 to 1000000")]:
            with self.subTest(args=args):
                result = export("--seed", "5", *args, self.path("a.glb"))
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertFalse(os.path.exists(self.path("a.glb")))


class SheetWorkerTest(ExporterTest):
    """A sheet's worker processes: a killed one ends the call with one error, and the call
    ended by a signal leaves no worker and no temporary file behind."""

    def start_sheet(self):
        process = subprocess.Popen([EXPORTER, "--count", "4096", "--size", "64x64", "--jobs",
                                    "4", self.path("sheet.png")], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        workers = harness.wait_until(lambda: len(children_of(process.pid)) == 4 and
                                     children_of(process.pid), what="four workers")
        return process, workers

    def assert_nothing_left(self, workers):
        harness.wait_until(lambda: all(has_ended(w) for w in workers), what="the workers' end")
        self.assertEqual(os.listdir(self.dir.name), [])

    def test_a_killed_worker_ends_the_call_with_one_error_and_no_file(self):
        process, workers = self.start_sheet()
        os.kill(workers[1], signal.SIGKILL)
        out, err = (o.decode(errors="replace") for o in process.communicate(timeout=120))
        self.assertEqual(process.returncode, 1, err)
        self.assertEqual(out, "")
        self.assertRegex(err, r"^zelkrin-export: error: a worker rendering the sheet was killed "
                              r"by signal 9 \(Killed\) before cell \d+ was done \(pid \d+\)\n$")
        self.assert_nothing_left(workers)

    def test_interrupt_or_terminate_leaves_no_temporary_and_no_worker(self):
        for sent in [signal.SIGINT, signal.SIGTERM]:
            with self.subTest(signal=sent.name):
                process, workers = self.start_sheet()
                process.send_signal(sent)
                process.communicate(timeout=120)
                self.assertEqual(process.returncode, -sent)
                self.assert_nothing_left(workers)


class BatchRecipeTest(ExporterTest):
    """The exporter's page's recipe for many machines, run by GNU parallel on this one (its
    --sshlogin ':' runs each job here): every sheet it writes is the exporter's own."""

    @needs(shutil.which("parallel"), "GNU parallel (Debian's parallel)")
    def test_the_documented_parallel_recipe_makes_the_exporters_sheets(self):
        with open(os.path.join(HERE, "..", "..", "docs", "export.md")) as f:
            readme = f.read()
        recipe = re.search(r"seq 0 1024 1023999 \| (parallel .*?'sheet-\{\}\.png')\n",
                           readme.replace("\\\n        ", ""), re.S).group(1)
        command = recipe.replace("--sshloginfile hosts.txt", "--sshlogin :").replace(
            "zelkrin-export", EXPORTER)
        # Two jobs, of the recipe's 1,024 seeds each.
        subprocess.run(f"seq 0 1024 1024 | {command}", shell=True, check=True,
                       cwd=self.dir.name, timeout=600, env=dict(os.environ, HOME=self.dir.name))
        for first in ["0", "1024"]:
            with self.subTest(first=first):
                self.exported("-q", "--seed", first, "--count", "1024", "--size", "128x128",
                              self.path(f"alone-{first}.png"))
                with open(self.path(f"sheet-{first}.png"), "rb") as a, \
                        open(self.path(f"alone-{first}.png"), "rb") as b:
                    self.assertEqual(a.read(), b.read())


class TransparentTest(ExporterTest):
    def rgba(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                              capture_output=True).stdout
        return [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]

    def test_a_transparent_picture_is_the_opaque_one_with_its_background_see_through(self):
        for extra in [[], ["--count", "4", "--size", "128x128"]]:
            with self.subTest(extra=extra):
                self.exported("--seed", "31337", *extra, self.path("opaque.png"))
                self.exported("--seed", "31337", "--transparent", *extra,
                              self.path("clear.png"))
                with open(self.path("clear.png"), "rb") as f:
                    self.assertEqual(f.read()[25], 6, "colour type RGBA")
                opaque, clear = self.rgba(self.path("opaque.png")), self.rgba(self.path("clear.png"))
                self.assertEqual(len(opaque), len(clear))
                seen = {0: 0, 255: 0}
                for o, c in zip(opaque, clear):
                    self.assertIn(c[3], (0, 255) if not extra else range(256))
                    if c[3] == 0:
                        self.assertEqual(o[:3], (0, 0, 0))
                    if c[3] == 255:
                        self.assertEqual(c[:3], o[:3])
                    seen[c[3]] = seen.get(c[3], 0) + 1
                self.assertGreater(seen[0], len(clear) // 4)
                self.assertGreater(seen[255], len(clear) // 10)


    def test_the_kept_icon_is_the_one_the_exporter_draws(self):
        # data/zelkrin.png is kept so that building needs no EGL; the target icon draws it.
        self.exported("-q", "--seed", "1797933600", "--size", "256x256", "--transparent",
                      self.path("icon.png"))
        with open(self.path("icon.png"), "rb") as f, \
                open(os.path.join(HERE, "..", "..", "data", "zelkrin.png"), "rb") as kept:
            self.assertEqual(f.read(), kept.read(),
                             "data/zelkrin.png is not the exporter's: cmake --build build "
                             "--target icon draws it again")


class BadInputTest(ExporterTest):
    def assert_refused(self, args, status, message, cwd=None, env=None):
        result = export(*args, cwd=cwd or self.dir.name, env=env)
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("zelkrin-export: error: "), lines[0])
        self.assertIn(message, lines[0])

    def test_each_is_one_line_a_status_and_no_file(self):
        os.mkdir(self.path("adir"))
        with open(self.path("afile"), "w") as f:
            f.write("x")
        cases = [
            (["--seed", "abc", "a.glb"], 2, "--seed must be a whole number from 0 to 4294967295, not 'abc'"),
            (["--seed", "4294967296", "a.glb"], 2, "not '4294967296'"),
            (["--generation", "0", "a.glb"], 2, "--generation must be a whole number from 1 to 1000000, not '0'"),
            (["--generation", "1000001", "a.glb"], 2, "not '1000001'"),
            (["--size", "0x480", "a.png"], 2, "not '0x480'"),
            (["--size", "16385x2", "a.png"], 2, "not '16385x2'"),
            (["a.fbx"], 2, "unknown output format '.fbx' of 'a.fbx': the known ones are .glb, .gltf, .obj, .stl and .png"),
            ([], 2, "no output file given"),
            (["--bogus", "a.glb"], 2, "--bogus"),
            (["missing/a.glb"], 1, "cannot write missing/a.glb: No such file or directory"),
            (["afile/a.glb"], 1, "cannot write afile/a.glb: Not a directory"),
            (["d/" * 2100 + "a.glb"], 1, "File name too long"),
            (["--seed", "", "a.glb"], 2, "--seed must be a whole number from 0 to 4294967295, not ''"),
            (["--seed", "1", "--seed", "2", "a.glb"], 2, "--seed is given more than once"),
            (["--size", "64x48", "--size", "64x48", "a.png"], 2, "--size is given more than once"),
            (["--scale", "1e-300", "a.glb"], 2,
             "--scale must be a number from 0.000001 to 1000000, not '1e-300'"),
            (["--scale", "1e300", "a.glb"], 2, "not '1e300'"),
            (["--jobs", "0", "--count", "2", "a.png"], 2,
             "--jobs must be a whole number from 1 to 1024, not '0'"),
            (["my cap.obj"], 2, "an .obj name may hold no space: its material file 'my cap.mtl'"),
            (["--detail", "7", "a.stl"], 2, "--detail must be a whole number from 8 to 512, not '7'"),
            (["--lods", "16,64", "a.glb"], 2, "--lods must be two to 8 details from 8 to 512, "
                                               "each coarser than the one before (as 256,64,16), not '16,64'"),
            (["--base", "square", "a.stl"], 2, "--base must be flat or round, not 'square'"),
            (["--origin", "middle", "a.glb"], 2, "--origin must be foot or centre, not 'middle'"),
            (["--texture", "1000", "a.glb"], 2,
             "--texture must be a power of two from 64 to 4096, not '1000'"),
            (["--texture", "8192", "a.glb"], 2, "not '8192'"),
            (["missing/a.stl"], 1, "cannot write missing/a.stl: No such file or directory"),
            (["adir"], 2, "unknown output format 'adir'"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                self.assert_refused(args, status, message)
        os.mkdir(self.path("b.glb"))
        self.assert_refused(["b.glb"], 1, "output is a directory: b.glb")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["adir", "afile", "b.glb"],
                         "nothing written")

    def test_a_full_disk_leaves_no_partial_file(self):
        disk = self.path("disk")
        os.mkdir(disk)
        mounted = run_tool(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk])
        if mounted.returncode != 0:
            not_here("this machine cannot mount a small tmpfs "
                     f"({mounted.stderr.strip() or 'not root'})")
        self.addCleanup(subprocess.run, ["umount", disk])
        self.assert_refused(["--seed", "5", os.path.join(disk, "big.glb")], 1,
                            "cannot write " + os.path.join(disk, "big.glb"))
        self.assertEqual(os.listdir(disk), [])

    def test_without_an_egl_display_models_work_and_pictures_say_what_is_missing(self):
        env = dict(os.environ, __EGL_VENDOR_LIBRARY_DIRS=self.path("no-vendors"),
                   EGL_PLATFORM="surfaceless")
        env.pop("DISPLAY", None)
        result = export("--seed", "3", self.path("m.glb"), env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        os.remove(self.path("m.glb"))
        # All or nothing, whichever output comes first.
        for outputs in [["p.png"], ["p.png", "m.glb"], ["m.glb", "p.png"], ["m.obj", "p.png"]]:
            with self.subTest(outputs=outputs):
                self.assert_refused(["--seed", "3", *outputs], 1,
                                    "cannot render a PNG without a display: ", env=env)
                self.assertEqual(os.listdir(self.dir.name), [])

    def test_help_and_version(self):
        out = self.exported("--help")
        for option in ["--seed S", "--generation N", "--size WxH", "--count K", "--scale F",
                       "--height H",
                       "--detail N", "--lods N,N...", "--jobs N", "--base flat|round",
                       "--origin foot|centre", "--preset NAME", "--traits FILE.json",
                       "--cap-color #RRGGBB", "--spots N", "--print-traits",
                       "-q,--quiet", "OUTPUT FILE"]:
            self.assertRegex(out, rf"(?m)^  {re.escape(option)}(\s|$)")
        for default in ["the current second", "1", "640x480", "1", "1", "64, the viewer's",
                        "half the hardware threads", "flat", "foot", "white", "the seed's 5"]:
            self.assertIn(f"(default: {default})", out)
        self.assertEqual(out.count("(default:"), 12, "each default once, white for two colours")
        self.assertNotIn("TEXT", out)
        self.assertEqual(self.exported("--version"),
                         "zelkrin-export " + os.environ["ZELKRIN_VERSION"] + "\n")

    def test_without_a_seed_the_current_second_is_the_seed(self):
        env = dict(os.environ, LD_PRELOAD=harness.FAKETIME_LIBRARY,
                   FAKETIME="@" + harness.FAKE_START, FAKETIME_DONT_FAKE_MONOTONIC="1", TZ="UTC")
        result = export(self.path("now.obj"), env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(f": seed {SEED}, generation 1,", result.stdout)


class CommandLineTest(ExporterTest):
    def test_what_users_type_is_accepted(self):
        out = self.exported("--seed", " 5", "--size", "64X48", "--scale", "2 ", self.path("A.PNG"),
                            self.path("B.GLB"))
        self.assertIn("A.PNG: seed 5, generation 1, 64x48 pixels", out)
        self.assertIn("B.GLB: seed 5, generation 1,", out)
        self.exported("--seed", "5", "--base", " Round ", self.path("round.stl"))
        self.exported("--seed", "5", "--base", "round", self.path("again.stl"))
        with open(self.path("round.stl"), "rb") as a, open(self.path("again.stl"), "rb") as b:
            self.assertEqual(a.read(), b.read())

    def test_quiet_prints_nothing_and_still_writes(self):
        self.assertEqual(self.exported("-q", "--seed", "5", self.path("a.glb")), "")
        self.assertEqual(self.exported("--quiet", "--seed", "5", self.path("b.obj")), "")
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["a.glb", "b.mtl", "b.obj"])

    def test_a_full_or_closed_standard_output_is_a_failure(self):
        with open("/dev/full", "w") as full:
            result = run_tool([EXPORTER, "--seed", "5", self.path("a.glb")], stdout=full,
                              timeout=120)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot write to standard output: No space left on device", result.stderr)
        closed = run_tool(["sh", "-c", 'exec "$0" "$@" >&-', EXPORTER, "--seed", "5",
                           self.path("b.glb")], timeout=120)
        self.assertEqual(closed.returncode, 1)
        self.assertIn("cannot write to standard output: Bad file descriptor", closed.stderr)
        with open("/dev/full", "w") as full:
            quiet = subprocess.run([EXPORTER, "-q", "--seed", "5", self.path("c.glb")],
                                   stdout=full, timeout=120)
        self.assertEqual(quiet.returncode, 0, "nothing to print, nothing lost")

    def test_outputs_naming_one_file_write_it_once(self):
        os.symlink("a.glb", self.path("link.glb"))
        out = self.exported("--seed", "5", self.path("a.glb"), os.path.join(self.dir.name, ".",
                            "a.glb"), self.path("link.glb"))
        self.assertEqual(len(out.splitlines()), 1, out)
        self.assertTrue(os.path.islink(self.path("link.glb")))


NOBODY = 65534


class OutputFileTest(ExporterTest):
    """The files as a careful Unix tool writes them: modes, links, long names, rights."""

    def run_as_nobody(self, *args):
        """The exporter as an ordinary user; root may write anywhere."""
        if os.geteuid() != 0:
            return export(*args, cwd=self.dir.name)
        if not shutil.which("setpriv"):
            not_here("setpriv is missing, so the test cannot drop root")
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                   EXPORTER, *args]
        result = run_tool(command, cwd=self.dir.name, timeout=120)
        if "Permission denied" in result.stderr and "exec" in result.stderr:
            not_here(f"an ordinary user cannot run {EXPORTER} ({result.stderr})")
        return result

    def mode(self, name):
        return stat.S_IMODE(os.stat(self.path(name)).st_mode)

    def test_modes(self):
        with self.subTest("a new file under umask 077 is private"):
            result = subprocess.run([EXPORTER, "-q", "--seed", "5", self.path("new.glb")],
                                    preexec_fn=lambda: os.umask(0o077), timeout=120)
            self.assertEqual(result.returncode, 0)
            self.assertEqual(self.mode("new.glb"), 0o600)
        with self.subTest("a new file under umask 022"):
            self.exported("--seed", "5", self.path("open.glb"))
            self.assertEqual(self.mode("open.glb"), 0o644)
        with self.subTest("an existing 0640 STL stays 0640"):
            with open(self.path("kept.stl"), "w") as f:
                f.write("old")
            os.chmod(self.path("kept.stl"), 0o640)
            self.exported("--seed", "5", self.path("kept.stl"))
            self.assertEqual(self.mode("kept.stl"), 0o640)
            self.assertGreater(os.path.getsize(self.path("kept.stl")), 84)
        with self.subTest("an existing 0600 file stays 0600"):
            with open(self.path("kept.obj"), "w") as f:
                f.write("old")
            os.chmod(self.path("kept.obj"), 0o600)
            self.exported("--seed", "5", self.path("kept.obj"))
            self.assertEqual(self.mode("kept.obj"), 0o600)
            with open(self.path("kept.obj")) as f:
                self.assertIn("seed 5", f.readline())

    def test_symbolic_links(self):
        os.mkdir(self.path("real"))
        with open(self.path("real/t.glb"), "w") as f:
            f.write("old")
        os.symlink("real/t.glb", self.path("link.glb"))
        with self.subTest("a link to a file: the file is written, the link kept"):
            self.exported("--seed", "5", self.path("link.glb"))
            self.assertEqual(os.readlink(self.path("link.glb")), "real/t.glb")
            with open(self.path("real/t.glb"), "rb") as f:
                self.assertEqual(f.read(4), b"glTF")
            self.assertEqual(sorted(os.listdir(self.path("real"))), ["t.glb"])
        with self.subTest("a dangling link: the file it names is made"):
            os.symlink("real/new.glb", self.path("dangling.glb"))
            self.exported("--seed", "5", self.path("dangling.glb"))
            self.assertTrue(os.path.isfile(self.path("real/new.glb")))
            self.assertTrue(os.path.islink(self.path("dangling.glb")))
        with self.subTest("a link to a directory is refused"):
            os.symlink("real", self.path("dir.glb"))
            result = export("--seed", "5", self.path("dir.glb"))
            self.assertEqual(result.returncode, 1)
            self.assertIn("output is a directory: " + self.path("dir.glb"), result.stderr)

    def test_the_longest_name_leaves_no_temporary(self):
        name = "t" * 251 + ".obj"  # 255 bytes, the most a name may have here
        os.mkdir(self.path("long"))
        result = export("--seed", "5", os.path.join(self.path("long"), name))
        if "mtl" in result.stderr:
            self.fail(result.stderr)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(os.listdir(self.path("long"))), sorted([name, "t" * 251 + ".mtl"]))

    def test_what_an_ordinary_user_may_not_write_is_refused_and_left_alone(self):
        os.chmod(self.dir.name, 0o777)
        os.mkdir(self.path("readonly"), 0o555)
        os.mkdir(self.path("closed"), 0o000)
        with self.subTest("a read-only directory, before anything is written"):
            result = self.run_as_nobody("ok.glb", "readonly/a.glb")
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("cannot write into directory readonly: Permission denied",
                          result.stderr)
            self.assertEqual(os.listdir(self.path("readonly")), [])
            self.assertFalse(os.path.exists(self.path("ok.glb")))
        with self.subTest("a directory that cannot be searched"):
            result = self.run_as_nobody("closed/sub/a.glb")
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("cannot write closed/sub/a.glb: Permission denied", result.stderr)
        if os.geteuid() != 0:
            return
        with self.subTest("another user's read-only file in a writable directory"):
            with open(self.path("theirs.glb"), "w") as f:
                f.write("theirs")
            os.chmod(self.path("theirs.glb"), 0o444)
            result = self.run_as_nobody("theirs.glb")
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("cannot write theirs.glb: Permission denied", result.stderr)
            with open(self.path("theirs.glb")) as f:
                self.assertEqual(f.read(), "theirs")
            self.assertEqual(os.stat(self.path("theirs.glb")).st_uid, 0)


if __name__ == "__main__":
    unittest.main()
