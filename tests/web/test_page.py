"""The package's page in a real browser: headless Chromium, driven by playwright-core with
the installed Chromium, against the exporter's picture of the same seed; and its keys and
drags."""

import json
import math
import os
import shutil
import subprocess
import sys
import struct
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from requirements import missing, needs  # noqa: E402
from tool_output import run_tool  # noqa: E402

PACKAGE = os.environ.get("ZELKRIN_WEB", "")
THREE = os.environ.get("ZELKRIN_THREE", "")
EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
NODE_MODULES = os.environ.get("ZELKRIN_NODE_MODULES", "")
HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM = shutil.which("chromium")
SEEDS = [1797933600, 7, 4294967295, 31337]


def read_png(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    return harness.parse_ppm(data)


def silhouette(image):
    return {(x, y) for x, y, p in image.points() if max(p) > 0}


def cap(image):
    """Where the picture shows the cap's colour: neither black nor grey."""
    return {(x, y) for x, y, p in image.points()
            if max(p) >= 4 and (max(p) - min(p)) >= 0.15 * max(p)}


def mean_colour(image, pixels):
    return [sum(image.at(x, y)[k] for x, y in pixels) / len(pixels) for k in range(3)]


def without_extras(glb):
    """The .glb with its JSON's extras taken out, as a file of another program's would be."""
    length = struct.unpack_from("<I", glb, 12)[0]
    document = json.loads(glb[20:20 + length])
    document["asset"].pop("extras")
    for node in document["nodes"]:
        node.pop("extras", None)
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    rest = glb[20 + length:]
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + rest
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def glb_document(glb):
    """The JSON of a .glb."""
    length = struct.unpack_from("<I", glb, 12)[0]
    return json.loads(glb[20:20 + length])


def level_triangles(document):
    """The triangles of each level of detail of a file, finest first."""
    root = document["nodes"][0]
    levels = [0, *root["extensions"]["MSFT_lod"]["ids"]]
    def triangles(node):
        n = document["nodes"][node]
        own = sum(document["accessors"][p["indices"]]["count"] // 3
                  for p in document["meshes"][n["mesh"]]["primitives"]) if "mesh" in n else 0
        return own + sum(triangles(c) for c in n.get("children", []))
    return [triangles(node) for node in levels]


def level_of(coverage, coverages):
    """The level that a file's coverages draw at a share of the screen, or -1 for none."""
    return next((k for k, down in enumerate(coverages) if coverage >= down), -1)


def with_black_stem(glb):
    """The .glb with its stem drawn black, so that no white but the spots' is left to see."""
    length = struct.unpack_from("<I", glb, 12)[0]
    document = json.loads(glb[20:20 + length])
    for material in document["materials"]:
        if material["name"] == "stem":
            material["pbrMetallicRoughness"]["baseColorFactor"] = [0, 0, 0, 1]
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + glb[20 + length:]
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def spot_pixels(image, cap_colour):
    """The pixels nearer the spots' white than the cap's colour under the page's light:
    the ambient taken away, the colours compared in direction, so that shading does not
    count; pixels the light hardly reaches are left out."""
    def direction(c):
        length = sum(x * x for x in c) ** 0.5
        return [x / length for x in c]
    cap, white = direction(cap_colour), direction([1, 1, 1])
    spots = set()
    for x, y, p in image.points():
        lit = [v - harness.AMBIENT for v in p]
        if max(lit) < 12:
            continue
        d = direction(lit)
        if sum(a * b for a, b in zip(d, white)) > sum(a * b for a, b in zip(d, cap)):
            spots.add((x, y))
    return spots


class StaticServer:
    """python3 -m http.server on a free port, over the package's folder."""

    def __init__(self, folder):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1"],
            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # It says its port once it listens.
        line = self.process.stdout.readline().decode(errors="replace")
        self.port = int(line.split(" port ")[1].split()[0])

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=30)


@needs(CHROMIUM, "Chromium (Debian's chromium)")
class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(PACKAGE, "page", "page.js")):
            missing("the built page (the target web, which needs Emscripten)")
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-page-")
        # The package under /web/, three.js under /three/ and the test's own files beside them.
        os.symlink(PACKAGE, os.path.join(cls.tmp, "web"))
        os.symlink(THREE, os.path.join(cls.tmp, "three"))
        os.symlink(os.path.join(HERE, "lod_scene.html"), os.path.join(cls.tmp, "lod_scene.html"))
        cls.server = StaticServer(cls.tmp)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def frames(self, seed, generation, steps, query=None):
        query = query or f"seed={seed}&generation={generation}"
        report = self.drive("page_frames.mjs", f"index.html?{query}", steps)
        return {step["name"]: step for step in report["steps"]}

    def drive(self, script, page, steps):
        """What a script of this folder reports after driving Chromium over the page."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        url = f"http://127.0.0.1:{self.server.port}/web/page/{page}"
        ran = run_tool(["node", os.path.join(HERE, script), NODE_MODULES, CHROMIUM, url,
                        folder, json.dumps(steps)], timeout=600)
        if ran.returncode != 0 and "Failed to launch" in ran.stderr:
            missing(f"a Chromium that starts ({ran.stderr.strip()[:300]})")
        self.assertEqual(ran.returncode, 0, ran.stderr)
        report = json.loads(ran.stdout)
        self.assertEqual(report["errors"], [])
        return report

    def exporter_picture(self, seed, generation):
        path = os.path.join(self.tmp, f"exporter-{seed}-{generation}.png")
        subprocess.run([EXPORTER, "-q", "--seed", str(seed), "--generation", str(generation),
                        path], check=True, timeout=120)
        return read_png(path)

    def assert_same_frame(self, page, viewer):
        self.assertEqual((page.width, page.height), (640, 480))
        ours, theirs = silhouette(page), silhouette(viewer)
        overlap = len(ours & theirs) / len(ours | theirs)
        in_cap = cap(page) & cap(viewer)
        colours = list(zip(mean_colour(page, in_cap), mean_colour(viewer, in_cap)))
        close = sum(1 for x, y in ours & theirs
                    if max(abs(a - b) for a, b in zip(page.at(x, y), viewer.at(x, y))) <= 16)
        print(f"\n{self.id()}: silhouettes' intersection over union {overlap:.4f}, cap colour "
              f"off by {max(abs(a - b) for a, b in colours):.2f}/255, "
              f"{close / len(ours | theirs):.2%} of the pixels within 16/255", flush=True)
        self.assertGreaterEqual(overlap, 0.99)
        self.assertGreater(len(in_cap), 0.05 * 640 * 480)
        for got, want in colours:
            self.assertLessEqual(abs(got - want), 2)
        self.assertGreaterEqual(close / len(ours | theirs), 0.95)

    def test_the_first_frame_is_the_exporters_picture(self):
        for seed in SEEDS:
            with self.subTest(seed=seed):
                frames = self.frames(seed, 1, [{"name": "first"}])
                self.assertEqual(frames["first"]["seed"], str(seed))
                self.assert_same_frame(read_png(frames["first"]["file"]),
                                       self.exporter_picture(seed, 1))

    def test_a_compressed_glb_decodes_to_the_same_frame(self):
        for compress in ([], ["--compress"]):
            with self.subTest(compress=compress):
                name = f"exported{''.join(compress)}.glb"
                subprocess.run([EXPORTER, "-q", "--seed", str(SEEDS[1]), *compress,
                                os.path.join(self.tmp, name)], check=True, timeout=120)
                frames = self.frames(SEEDS[1], 1, [{"name": "file"}], query=f"glb=/{name}")
                self.assert_same_frame(read_png(frames["file"]["file"]),
                                       self.exporter_picture(SEEDS[1], 1))

    def exporter_picture_with(self, seed, *traits_options):
        path = os.path.join(self.tmp, f"exporter-{seed}-traits.png")
        subprocess.run([EXPORTER, "-q", "--seed", str(seed), *traits_options, path], check=True,
                       timeout=120)
        return read_png(path)

    def test_traits_from_the_address_and_the_controls_show_the_exporters_picture(self):
        traits = {"capColor": "#2a7f3b", "spotColor": "#f0d000", "spotCount": 8,
                  "capWidth": 10.5, "capHeight": 2.6, "stemSwell": 1.2}
        path = os.path.join(self.tmp, "traits.json")
        with open(path, "w") as f:
            json.dump(traits, f)
        seed = SEEDS[1]
        frames = self.frames(seed, 1, [
            {"name": "file"},
            {"name": "narrow", "set": ["#trait-capWidth", "7.5"]},
            {"name": "hue", "set": ["#trait-capHue", "200"]},
            {"name": "unset", "set": ["#set-spotCount", "off"]},
        ], query=f"seed={seed}&generation=1&traits={urllib.parse.quote(json.dumps(traits))}")
        self.assertEqual(json.loads(frames["file"]["traits"]), traits)
        self.assert_same_frame(read_png(frames["file"]["file"]),
                               self.exporter_picture_with(seed, "--traits", path))
        # A slider sets its trait over the others; a hue takes the whole colour's place.
        narrow = dict(traits, capWidth=7.5)
        self.assertEqual(json.loads(frames["narrow"]["traits"]), narrow)
        hue = {k: v for k, v in narrow.items() if k != "capColor"} | {"capHue": 200}
        self.assertEqual(json.loads(frames["hue"]["traits"]), hue)
        with open(path, "w") as f:
            json.dump(hue, f)
        self.assert_same_frame(read_png(frames["hue"]["file"]),
                               self.exporter_picture_with(seed, "--traits", path))
        self.assertNotIn("spotCount", json.loads(frames["unset"]["traits"]))

    def test_bad_traits_in_the_address_are_said(self):
        for traits, said in [("{", "the address's traits are no JSON object"),
                             ('{"capWidth": 12}', "grow: capWidth must be from 7 to 10.5, not 12")]:
            with self.subTest(traits=traits):
                frames = self.frames(5, 1, [{"name": "first"}],
                                     query=f"seed=5&traits={urllib.parse.quote(traits)}")
                self.assertIn(said, frames["first"]["status"])

    def test_a_mirrored_frame_would_fail(self):
        # Mirrored, the light comes from the left and the spots stand elsewhere.
        viewer = self.exporter_picture(SEEDS[0], 1)
        mirrored = os.path.join(self.tmp, "mirrored.png")
        subprocess.run(["convert", os.path.join(self.tmp, f"exporter-{SEEDS[0]}-1.png"), "-flop",
                        mirrored], check=True)
        with self.assertRaises(AssertionError):
            self.assert_same_frame(read_png(mirrored), viewer)

    def visits(self, visits):
        report = self.drive("page_visits.mjs", "index.html", visits)
        return {visit["name"]: visit["steps"] for visit in report["visits"]}

    def test_seeds_and_generations_are_taken_as_the_exporter_takes_them(self):
        visits = self.visits([
            {"name": "hexadecimal", "query": "seed=0x10"},
            {"name": "exponent", "query": "seed=1e3&generation=2"},
            {"name": "letters", "query": "seed=abc&generation=2"},
            {"name": "generation 0", "query": "seed=5&generation=0"},
            {"name": "typed", "query": "seed=5", "steps": [
                {"fill": ["12abc", "3"]}, {"fill": [" 42 ", "7.0"]}, {"fill": ["", "4"]},
                {"fill": ["4294967295", ""]}]},
        ])
        refused = {
            "hexadecimal": ("0x10", "", "seed must be a whole number from 0 to 4294967295, not '0x10'"),
            "exponent": ("1e3", "2", "seed must be a whole number from 0 to 4294967295, not '1e3'"),
            "letters": ("abc", "2", "seed must be a whole number from 0 to 4294967295, not 'abc'"),
            "generation 0": ("5", "0", "generation must be a whole number from 1 to 1000000, not '0'"),
        }
        for name, (seed, generation, message) in refused.items():
            with self.subTest(name):
                first = visits[name][0]
                self.assertEqual((first["seed"], first["generation"], first["status"]),
                                 (seed, generation, message))
                self.assertEqual(first["frames"], 1)  # a black frame, and nothing else
        typed = visits["typed"]
        self.assertEqual(typed[1]["status"],
                         "seed must be a whole number from 0 to 4294967295, not '12abc'")
        self.assertEqual(typed[1]["seed"], "12abc")
        self.assertIn("seed=5&generation=1", typed[1]["address"])
        self.assertEqual(typed[2]["status"],
                         "generation must be a whole number from 1 to 1000000, not '7.0'")
        # An empty seed is the current second, as the viewer takes it; an empty generation 1.
        self.assertEqual(typed[3]["status"], "")
        self.assertLess(abs(int(typed[3]["seed"]) - time.time()), 120)
        self.assertEqual(typed[3]["generation"], "4")
        self.assertIn(f"seed={typed[3]['seed']}&generation=4", typed[3]["address"])
        self.assertEqual((typed[4]["seed"], typed[4]["generation"], typed[4]["status"]),
                         ("4294967295", "1", ""))

    def test_a_file_is_said_when_missing_and_reloads_and_downloads_as_shown(self):
        exported = os.path.join(self.tmp, "edges.glb")
        subprocess.run([EXPORTER, "-q", "--seed", "7", "--generation", "3", exported],
                       check=True, timeout=120)
        bare = os.path.join(self.tmp, "bare.glb")
        with open(exported, "rb") as f, open(bare, "wb") as out:
            out.write(without_extras(f.read()))
        visits = self.visits([
            {"name": "missing", "query": "glb=/missing.glb"},
            {"name": "exported", "query": "glb=/edges.glb",
             "steps": [{"download": True}, {"key": "r"}, {"reload": True}]},
            {"name": "bare", "query": "glb=/bare.glb", "steps": [{"download": True}, {"key": "r"}]},
        ])
        self.assertEqual(visits["missing"][0]["status"],
                         "cannot show /missing.glb: 404 File not found")
        first, downloaded, pressed, reloaded = visits["exported"]
        self.assertEqual((first["seed"], first["generation"], first["status"]), ("7", "3", ""))
        self.assertEqual(downloaded["download"]["name"], "edges.glb")
        with open(downloaded["download"]["file"], "rb") as f, open(exported, "rb") as g:
            self.assertEqual(f.read(), g.read())
        # r leaves the file: the address names the toadstool shown, and reloads it.
        self.assertEqual(pressed["address"], "?seed=7&generation=4")
        self.assertEqual((reloaded["seed"], reloaded["generation"], reloaded["address"]),
                         ("7", "4", "?seed=7&generation=4"))
        first, downloaded, pressed = visits["bare"]
        self.assertEqual((first["seed"], first["status"]),
                         ("", "the file names no seed and generation"))
        with open(downloaded["download"]["file"], "rb") as f, open(bare, "rb") as g:
            self.assertEqual(f.read(), g.read())
        self.assertEqual(pressed["status"],
                         "the file names no seed and generation, so it has no next generation")
        self.assertEqual(pressed["address"], "?glb=/bare.glb")

    def test_a_files_traits_show_in_the_controls_and_r_keeps_them(self):
        traits = {"capColor": "#2a7f3b", "spotCount": 8, "capWidth": 9.5}
        path = os.path.join(self.tmp, "file-traits.json")
        with open(path, "w") as f:
            json.dump(traits, f)
        subprocess.run([EXPORTER, "-q", "--seed", "7", "--generation", "2", "--traits", path,
                        os.path.join(self.tmp, "with-traits.glb")], check=True, timeout=120)
        shown, pressed = self.visits([{"name": "file", "query": "glb=/with-traits.glb",
                                       "steps": [{"key": "r"}]}])["file"]
        controls = {name: str(value) for name, value in traits.items()}
        self.assertEqual((shown["status"], shown["set"]), ("", controls))
        self.assertEqual((pressed["seed"], pressed["generation"]), ("7", "3"))
        self.assertEqual(json.loads(pressed["traits"]), traits)
        self.assertEqual(pressed["set"], controls)

    def test_a_download_stands_on_its_foot_keeps_its_traits_and_names_them(self):
        traits = {"capColor": "#2a7f3b", "spotCount": 8, "capWidth": 9.123456789,
                  "spots": [{"place": 0.25, "size": 2.5}, {"size": 0.5}]}
        query = f"seed=7&generation=2&traits={urllib.parse.quote(json.dumps(traits))}"
        download = self.visits([{"name": "download", "query": query,
                                 "steps": [{"download": True}]}])["download"][1]["download"]
        self.assertEqual(download["name"], "toadstool-7-2-capColor-2a7f3b-spotCount-8-"
                                           "capWidth-9.1235-spots-p0.25s2.5_s0.5.glb")
        with open(download["file"], "rb") as f:
            downloaded = f.read()
        document = glb_document(downloaded)
        lowest = min(a["min"][1] for a in document["accessors"] if "min" in a)
        self.assertEqual(lowest, 0)
        # Recorded as the library keeps them: capWidth in float, in as few digits as read back.
        recorded = document["asset"]["extras"].get("traits", {})
        self.assertEqual(sorted(recorded), sorted(traits))
        self.assertAlmostEqual(recorded["capWidth"], traits["capWidth"], places=6)
        # The exporter's file, but for the asset's generator.
        path = os.path.join(self.tmp, "download-traits.json")
        with open(path, "w") as f:
            json.dump(traits, f)
        exported = os.path.join(self.tmp, "download-exported.glb")
        subprocess.run([EXPORTER, "-q", "--seed", "7", "--generation", "2", "--traits", path,
                        exported], check=True, timeout=120)
        with open(exported, "rb") as f:
            theirs = glb_document(f.read())
        document["asset"].pop("generator")
        theirs["asset"].pop("generator")
        self.assertEqual(document, theirs)

    def level_frames(self, job):
        """level_frames.mjs's frames of the files given, against the first's."""
        ran = subprocess.run(["node", os.path.join(HERE, "level_frames.mjs"), NODE_MODULES, CHROMIUM,
                              f"http://127.0.0.1:{self.server.port}/web/page/index.html",
                              json.dumps(job)], capture_output=True, timeout=900)
        self.assertEqual(ran.returncode, 0, ran.stderr.decode(errors="replace"))
        report = json.loads(ran.stdout.decode(errors="replace"))
        self.assertEqual(report["errors"], [])
        return report["frames"]

    def test_the_level_drawn_at_each_size_keeps_the_finest_levels_outline(self):
        # The README's chain, and detail 512 as the finest there is. The page's frame is
        # 480 pixels high, its shorter side 40 units, and the toadstool 10 units tall: at zoom
        # z it covers z / 4 of the frame.
        chain = [128, 64, 32, 16]
        zooms = [6, 3.1, 2.9, 0.78, 0.7, 0.5, 0.17]
        for seed in SEEDS[:2]:
            names = {"finest": f"finest-{seed}.glb", "chain": f"chain-{seed}.glb"}
            subprocess.run([EXPORTER, "-q", "--seed", str(seed), "--detail", "512",
                            os.path.join(self.tmp, names["finest"])], check=True, timeout=120)
            subprocess.run([EXPORTER, "-q", "--seed", str(seed), "--lods", ",".join(map(str, chain)),
                            os.path.join(self.tmp, names["chain"])], check=True, timeout=120)
            with open(os.path.join(self.tmp, names["chain"]), "rb") as f:
                document = glb_document(f.read())
            coverages = document["nodes"][0]["extras"]["MSFT_screencoverage"]
            triangles = level_triangles(document)
            frames = self.level_frames({"files": [f"/{names['finest']}", f"/{names['chain']}"],
                                        "zooms": zooms})
            drawn = [f for f in frames if f["file"] == f"/{names['chain']}"]
            print(f"\n{self.id()}: seed {seed}, the level drawn and its outline's mean distance "
                  "from the finest's, in pixels: " +
                  ", ".join(f"zoom {f['zoom']} {f['level']} {f['outline'] / f['edge']:.2f}"
                            for f in drawn), flush=True)
            for frame in drawn:
                with self.subTest(seed=seed, zoom=frame["zoom"]):
                    k = level_of(frame["zoom"] / 4, coverages)
                    self.assertEqual((frame["level"], frame["triangles"]),
                                     (f"LOD{k} of 4, detail {chain[k]}", triangles[k]))
                    # Where a level is a step too coarse for its size, its outline strays by
                    # 0.33 pixels and more on average (detail 32 at zoom 2.9, 16 at 0.7).
                    if frame["zoom"] >= 0.5:
                        self.assertLess(frame["outline"] / frame["edge"], 0.25)

    def test_levels_follow_an_instances_size_in_the_world(self):
        # A 10 m file and its instance scaled to 12 cm, as a game places them, before a
        # perspective camera of 50 degrees: each draws the level of its own share of the
        # screen's height, and that level alone.
        subprocess.run([EXPORTER, "-q", "--seed", str(SEEDS[1]), "--lods", "128,64,32,16",
                        os.path.join(self.tmp, "instances.glb")], check=True, timeout=120)
        with open(os.path.join(self.tmp, "instances.glb"), "rb") as f:
            document = glb_document(f.read())
        coverages = document["nodes"][0]["extras"]["MSFT_screencoverage"]
        triangles = level_triangles(document)
        height, scale, tangent = 10.0, 0.012, math.tan(math.radians(25))
        # The camera where the scaled instance covers the middle of each level's range, and
        # once at the report's 3 m; then zoomed in four times there.
        shares = [2 * coverages[0], *[math.sqrt(a * b) for a, b in zip(coverages, coverages[1:-1])],
                  coverages[-2] / 2]
        cases = [[height * scale / (2 * share * tangent), 1] for share in shares]
        cases += [[3, 1], [3, 4]]
        url = (f"http://127.0.0.1:{self.server.port}/lod_scene.html?glb=/instances.glb"
               f"&scale={scale}")
        ran = subprocess.run(["node", os.path.join(HERE, "lod_scene.mjs"), NODE_MODULES, CHROMIUM,
                              url, json.dumps(cases)], capture_output=True, timeout=600)
        self.assertEqual(ran.returncode, 0, ran.stderr.decode(errors="replace"))
        report = json.loads(ran.stdout.decode(errors="replace"))
        self.assertEqual(report["errors"], [])
        seen_levels = []
        for (distance, zoom), seen in zip(cases, report["seen"]):
            for name, size in [("whole", height), ("scaled", height * scale)]:
                with self.subTest(distance=distance, zoom=zoom, instance=name):
                    k = level_of(size * zoom / (2 * distance * tangent), coverages)
                    self.assertEqual((seen[name]["level"], seen[name]["triangles"]),
                                     (k, triangles[k]))
            seen_levels.append(seen["scaled"]["level"])
        # Every level is drawn at some distance; at 3 m the 12 cm toadstool is the coarsest.
        self.assertEqual(seen_levels, [0, 1, 2, 3, 3, 2])

    def test_painted_levels_show_the_spots_that_detail_256_cuts(self):
        # 20 seeds spread over the range; each level alone, as a game draws it.
        seeds = [n * 2654435761 % 2**32 for n in range(20)]
        steps = []
        for seed in seeds:
            for kind, extra in [("cut", []), ("painted", ["--texture", "1024"])]:
                game = os.path.join(self.tmp, f"game-{seed}-{kind}.glb")
                subprocess.run([EXPORTER, "-q", "--seed", str(seed), "--lods", "256,64,16",
                                "--split", *extra, game], check=True, timeout=120)
                for k, detail in enumerate([256, 64, 16]):
                    if kind == "painted" and detail == 256:
                        continue
                    level = game[:-len(".glb")] + f"_LOD{k}.glb"
                    name = f"{seed}-{kind}-{detail}.glb"
                    with open(level, "rb") as f, open(os.path.join(self.tmp, name), "wb") as g:
                        g.write(with_black_stem(f.read()))
                    steps.append({"name": name[:-4], "visit": f"glb=/{name}"})
        frames = self.frames(None, None, steps, query=f"glb=/{steps[0]['name']}.glb")
        overlaps = {}
        for seed in seeds:
            pictures = {name.split("-", 1)[1]: read_png(frame["file"])
                        for name, frame in frames.items() if name.startswith(f"{seed}-")}
            cap = self.cap_colour_of(pictures["cut-256"])
            spots = {name: spot_pixels(picture, cap) for name, picture in pictures.items()}
            fine = spots["cut-256"]
            self.assertGreater(len(fine), 500, f"seed {seed} shows its spots")
            for name in ["cut-64", "cut-16", "painted-64", "painted-16"]:
                overlaps.setdefault(name, []).append(
                    len(spots[name] & fine) / len(spots[name] | fine))
        print(f"\n{self.id()}: the spots' intersection over union with detail 256's over "
              f"{len(seeds)} seeds, least and mean: " +
              ", ".join(f"{name} {min(v):.3f} {sum(v) / len(v):.3f}"
                        for name, v in overlaps.items()), flush=True)
        # Painted, detail 64 shows detail 256's spots, and so does detail 16, whose facets
        # along the spots' outlines are split as fine as detail 64's.
        for level in ["painted-64", "painted-16"]:
            for seed, painted in zip(seeds, overlaps[level]):
                self.assertGreaterEqual(painted, 0.9, f"seed {seed}, {level}")

    def cap_colour_of(self, picture):
        """The cap's colour as the page's light shows it most brightly lit, less the ambient."""
        caps = cap(picture)
        brightest = max(caps, key=lambda xy: sum(picture.at(*xy)))
        return [v - harness.AMBIENT for v in picture.at(*brightest)]

    def test_a_thousand_presses_of_r_hold_the_memory(self):
        pressed = self.visits([{"name": "r", "query": "seed=7&generation=1",
                                "steps": [{"presses": 1000}]}])["r"][1]
        early, late = pressed["memory"]["early"], pressed["memory"]["late"]
        print(f"\n{self.id()}: JS heap {early['heap'] / 2**20:.1f} MiB after 100 presses, "
              f"{late['heap'] / 2**20:.1f} MiB after 1000; geometries {early['geometries']} and "
              f"{late['geometries']}, programs {early['programs']} and {late['programs']}",
              flush=True)
        self.assertEqual(pressed["generation"], "1001")
        # One geometry a part and one program, however many toadstools were shown.
        self.assertEqual((early["geometries"], early["programs"]), (3, 1))
        self.assertEqual((late["geometries"], late["programs"]), (3, 1))
        # The page before it disposed its materials grew by 3.8 MiB here, this one by 0.7.
        self.assertLess(late["heap"] - early["heap"], 2 * 2**20)

    def test_keys_and_drags_do_what_the_viewers_do(self):
        seed = SEEDS[0]
        frames = self.frames(seed, 1, [
            {"name": "first"}, {"name": "next", "key": "r"}, {"name": "no cap", "key": "1"},
            {"name": "nothing", "key": "2"}, {"name": "both", "key": "1"},
            {"name": "again", "key": "2"}, {"name": "turned", "drag": [20, 0]},
            {"name": "zoomed out", "drag": [-100, 0], "button": "right"}])
        # r: the next generation, in the address too.
        self.assertEqual(frames["next"]["generation"], "2")
        self.assert_same_frame(read_png(frames["next"]["file"]), self.exporter_picture(seed, 2))
        # 1 hides the cap, 2 the spots and the stem.
        self.assertEqual(cap(read_png(frames["no cap"]["file"])), set())
        self.assertGreater(len(silhouette(read_png(frames["no cap"]["file"]))), 1000)
        self.assertEqual(silhouette(read_png(frames["nothing"]["file"])), set())
        self.assert_same_frame(read_png(frames["again"]["file"]), self.exporter_picture(seed, 2))
        # A left drag turns the toadstool, a right drag down and left zooms out.
        turned = read_png(frames["turned"]["file"])
        again = read_png(frames["again"]["file"])
        self.assertNotEqual(turned.pixels, again.pixels)
        zoomed = silhouette(read_png(frames["zoomed out"]["file"]))
        self.assertLess(len(zoomed), 0.7 * len(silhouette(turned)))


if __name__ == "__main__":
    unittest.main()
