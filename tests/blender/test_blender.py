"""The add-on in a real Blender: Add > Mesh > Toadstool run in the background for a table of
seeds, generations and scales, against the exporter's own files and picture."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import harness  # noqa: E402
from requirements import needs  # noqa: E402
from tool_output import run_tool  # noqa: E402

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
ADDON_FILE = os.environ.get("ZELKRIN_ADDON", "")
ADDON_ZIP = os.environ.get("ZELKRIN_ADDON_ZIP", "")
HERE = os.path.dirname(os.path.abspath(__file__))
BLENDER = shutil.which("blender")
CASES = [
    {"seed": str(harness.SEED), "generation": 1, "scale": 1.0},
    {"seed": "4294967295", "generation": 7, "scale": 0.01, "cursor": [2.0, -3.0, 0.5],
     "detail": 128},
    {"seed": "0", "generation": 1000000, "scale": 250.0, "detail": 16},
]


def to_blender(p):
    return (p[0], -p[2], p[1])


def exporter_files(case, folder):
    """What the exporter makes of a case: its printed triangle count, and the OBJ's faces
    per part (position, texture coordinate and normal numbers), its positions and normals
    in Blender's axes, and its texture coordinates."""
    obj = os.path.join(folder, "case.obj")
    traits = os.path.join(folder, "traits.json")
    with open(traits, "w") as f:
        json.dump(case.get("traits", {}), f)
    out = run_tool([EXPORTER, "--seed", case["seed"], "--generation",
                    str(case["generation"]), "--scale", repr(case["scale"]),
                    "--detail", str(case.get("detail", 64)), "--traits", traits, obj],
                   check=True).stdout
    printed = int(re.search(r"(\d+) triangles", out).group(1))
    positions, uvs, normals, faces, part = [], [], [], {}, None
    with open(obj) as f:
        for line in f:
            fields = line.split()
            if fields[:1] == ["v"]:
                positions.append(to_blender([float(x) for x in fields[1:4]]))
            elif fields[:1] == ["vt"]:
                uvs.append([float(x) for x in fields[1:3]])
            elif fields[:1] == ["vn"]:
                normals.append(to_blender([float(x) for x in fields[1:4]]))
            elif fields[:1] == ["o"]:
                part = fields[1]
                faces[part] = []
            elif fields[:1] == ["f"]:
                corners = [[int(n) - 1 for n in c.split("/")] for c in fields[1:4]]
                faces[part].append(corners)
    return printed, positions, uvs, normals, faces


def srgb_to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def cap_pixels(image):
    """Where the picture shows the cap's colour: neither black nor grey."""
    return {(x, y) for x, y, p in image.points() if max(p) >= 4 and (max(p) - min(p)) >= 0.15 * max(p)}


def read_png(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    return harness.parse_ppm(data)


def blender_environment(tmp, base, exporter_on_path):
    """`base` for a Blender that keeps the installed add-on and its preferences in `tmp`, with
    the built exporter on PATH, or with none to be found. Blender's Python takes its library
    from the first python3 on PATH: Debian's, beside Blender, whose packages hold NumPy for
    Blender's glTF importer, not another one that runs these tests."""
    folders = [f for f in os.environ["PATH"].split(os.pathsep)
               if exporter_on_path or not os.path.exists(os.path.join(f, "zelkrin-export"))]
    exporter = [os.path.dirname(EXPORTER)] if exporter_on_path else []
    return dict(base, BLENDER_USER_SCRIPTS=os.path.join(tmp, "scripts"),
                BLENDER_USER_CONFIG=os.path.join(tmp, "config"),
                PATH=os.pathsep.join(exporter + [os.path.dirname(BLENDER)] + folders))


class AddOnChecks:
    """What the add-on does however it is installed; ADDON is what is installed, and the
    exporter is on PATH only for the add-on that runs it."""
    ADDON = ""
    EXPORTER_ON_PATH = True

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-blender-")
        cls.display = harness.Display()
        report, cls.render = os.path.join(cls.tmp, "report.json"), os.path.join(cls.tmp, "front.png")
        env = blender_environment(cls.tmp, cls.display.env, cls.EXPORTER_ON_PATH)
        ran = run_tool([BLENDER, "--background", "--factory-startup", "--python-exit-code",
                        "1", "--python", os.path.join(HERE, "inside_blender.py"), "--",
                        cls.ADDON, json.dumps(CASES), report, cls.render],
                       env=env, timeout=600)
        cls.display.close()
        if os.environ.get("ZELKRIN_KEEP_RENDERS"):
            for name in os.listdir(cls.tmp):
                if name.endswith(".png"):
                    shutil.copy(os.path.join(cls.tmp, name), os.environ["ZELKRIN_KEEP_RENDERS"])
        if ran.returncode != 0 or not os.path.exists(report):
            raise AssertionError(f"Blender exited with {ran.returncode}:\n{ran.stdout}\n{ran.stderr}")
        with open(report) as f:
            cls.report = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_each_case_adds_an_empty_with_its_three_parts_as_the_exporter_makes_them(self):
        for case, made in zip(CASES, self.report["cases"]):
            with self.subTest(case=case):
                self.assertEqual((made["result"], made["error"]), (["FINISHED"], None))
                made = made["made"]
                self.assertEqual(made["objects"], ["cap", "spots", "stem", "toadstool"])
                self.assertEqual((made["type"], made["seed"], made["generation"]),
                                 ("EMPTY", case["seed"], case["generation"]))
                self.assertAlmostEqual(made["scale"], case["scale"])
                cursor = case.get("cursor", [0, 0, 0])
                self.assertEqual(made["location"], cursor)
                with tempfile.TemporaryDirectory() as folder:
                    printed, positions, uvs, normals, faces = exporter_files(case, folder)
                self.assertEqual(made["detail"], case.get("detail", 64))
                # It stands on the cursor: the stem's foot is where the cursor is.
                foot = min(p[2] for p in positions)
                lowest = min(part["min"][2] for part in made["parts"].values())
                self.assertAlmostEqual(lowest, cursor[2], delta=1e-5 * max(case["scale"], 1))
                lift = [0, 0, -foot]
                self.assertEqual(sum(p["triangles"] for p in made["parts"].values()), printed)
                for name, part in made["parts"].items():
                    self.assertEqual((part["type"], part["material"], part["smooth"]),
                                     ("MESH", name, False))
                    self.assertEqual(part["triangles"], len(faces[name]), name)
                    self.assertEqual(part["polygons"], len(faces[name]), name)
                    used = [positions[v] for face in faces[name] for v, _, _ in face]
                    for k in range(3):
                        low = min(p[k] for p in used) + cursor[k] + lift[k]
                        high = max(p[k] for p in used) + cursor[k] + lift[k]
                        tolerance = 1e-5 * case["scale"] * 10
                        self.assertAlmostEqual(part["min"][k], low, delta=tolerance)
                        self.assertAlmostEqual(part["max"][k], high, delta=tolerance)
                    # Outward: every face turns the way of the exporter's normal for it.
                    inward = [i for i, (n, face) in enumerate(zip(part["normals"], faces[name]))
                              if sum(a * b for a, b in zip(n, normals[face[0][2]])) <= 0]
                    self.assertEqual(inward, [], name)
                    # The UV map holds the file's texture coordinates, corner by corner.
                    self.assertEqual(part["uv maps"], ["UVMap"])
                    wanted = [uvs[t] for face in faces[name] for _, t, _ in face]
                    self.assertEqual(len(part["uvs"]), len(wanted), name)
                    off = max(abs(a - b) for got, want in zip(part["uvs"], wanted)
                              for a, b in zip(got, want))
                    self.assertLess(off, 1e-6, name)
                self.assertGreater(min(made["parts"]["cap"]["color"]), 0)
                self.assertEqual(made["parts"]["stem"]["color"], [1.0, 1.0, 1.0])

    def test_traits_lie_over_the_preset_and_the_panel_shows_the_toadstools_own(self):
        made = self.report["traits"]
        self.assertEqual((made["result"], made["error"]), (["FINISHED"], None))
        traits = dict(made["traits"])
        self.assertEqual([round(c, 6) for c in traits.pop("stemColor")], [0.25, 0.5, 0.75])
        self.assertEqual(traits, {"capWidth": 10.2, "capHeight": 2.2, "capColor": "#c8102e",
                                  "spotColor": "#fbf7ee", "spotCount": 3,
                                  "spots": [{}, {"size": 3}]})
        case = {"seed": "7", "generation": 1, "scale": 1.0, "traits": made["traits"]}
        with tempfile.TemporaryDirectory() as folder:
            _, _, _, _, faces = exporter_files(case, folder)
            every = json.loads(run_tool(
                [EXPORTER, "--seed", "7", "--traits", os.path.join(folder, "traits.json"),
                 "--print-traits"], check=True).stdout)
        self.assertEqual(made["panel"]["every"], every)
        for name, part in made["made"]["parts"].items():
            self.assertEqual(part["triangles"], len(faces[name]), name)
        self.assertEqual([round(c, 6) for c in made["made"]["parts"]["stem"]["color"]],
                         [round(c, 6) for c in map(srgb_to_linear, (0.25, 0.5, 0.75))])
        panel = made["panel"]
        self.assertEqual(panel["cap_crown"], every["capCrown"])
        self.assertEqual(panel["cap_width"], 10.2)   # the preset's
        self.assertEqual([round(c * 255) for c in panel["cap_color"]], [0xc8, 0x10, 0x2e])
        self.assertEqual(panel["spot_place"][:3], [s["place"] for s in every["spots"]])
        self.assertEqual(panel["spot_size"][1], 3)
        # Each trait with its box, and a row for each of the three spots set.
        drawn = made["drawn"]
        for name in ["preset", "set_cap_crown", "cap_crown", "set_stem_color", "stem_color",
                     "set_spot_count", "spot_count", "set_spot_size[2]", "spot_place[2]"]:
            self.assertIn(name, drawn)
        self.assertEqual([d for d in drawn if d.startswith("Spot ")],
                         ["Spot 1", "Spot 2", "Spot 3"])
        # Its box ticked at the value shown, a trait keeps the toadstool as it was.
        self.assertEqual(made["ticked"]["parts"], made["made"]["parts"])

    def test_materials_are_made_once_for_each_colour(self):
        materials = self.report["materials"]
        self.assertEqual(materials["same colours"], ["cap", "spots", "stem"])
        self.assertEqual(materials["another cap"], ["cap", "cap.001", "spots", "stem"])

    def test_scales_at_and_past_the_ends_of_the_range_are_taken_as_the_ends(self):
        for scale, stored in [("1e-06", 1e-6), ("0.0", 1e-6), ("-1.0", 1e-6), ("1000000.0", 1e6)]:
            with self.subTest(scale):
                made = self.report["scales"][scale]
                self.assertEqual((made["result"], made["error"]), (["FINISHED"], None))
                self.assertEqual(made["stored"], stored)

    def test_refusals_are_reports_that_add_nothing(self):
        refusals = self.report["refusals"]
        for name in ["bad seed", "large seed", "superscript digit", "Arabic-Indic digits",
                     "4301 digits"]:
            with self.subTest(name):
                self.assertIsNone(refusals[name]["result"])
                self.assertIn("The seed must be a whole number from 0 to 4294967295",
                              refusals[name]["error"])
                self.assertNotIn("Traceback", refusals[name]["error"])
                self.assertLess(len(refusals[name]["error"]), 200)
                self.assertEqual(refusals[name]["objects"], 0)

    def test_each_add_with_no_seed_takes_a_new_one_and_shows_it(self):
        seeds = self.report["new seeds"]
        self.assertEqual(len(set(seeds["added"])), 3, seeds)
        self.assertTrue(all(re.fullmatch(r"\d+", seed) for seed in seeds["added"]), seeds)
        self.assertEqual(seeds["shown"], seeds["added"])

    def test_the_front_view_shows_the_viewers_first_frame(self):
        picture = os.path.join(self.tmp, "viewer.png")
        subprocess.run([EXPORTER, "-q", "--seed", CASES[0]["seed"], picture], check=True)
        viewer, blender = read_png(picture), read_png(self.render)
        self.assertEqual((blender.width, blender.height), (640, 480))
        in_viewer, in_blender = cap_pixels(viewer), cap_pixels(blender)
        drawn = {(x, y) for x, y, p in viewer.points() if max(p) > 0}
        area = viewer.width * viewer.height
        print(f"\n{self.id()}: the cap's colour covers {len(in_viewer) / area:.1%} of the "
              f"viewer's frame, where its shadow turns grey, and {len(in_blender) / area:.1%} of "
              "Blender's flat front view", flush=True)
        self.assertGreater(len(in_viewer), 0.05 * area)
        # Blender's cap covers the viewer's coloured cap, spots left out where they are, and
        # lies on the toadstool where the viewer draws it. Seen from the back, or mirrored,
        # the spots would stand elsewhere and take a tenth of the cap away.
        self.assertGreater(len(in_viewer & in_blender) / len(in_viewer), 0.98)
        self.assertGreater(len(in_blender & drawn) / len(in_blender), 0.98)
        self.assertLess(len(in_blender) / len(in_viewer), 1.3)

    def test_a_checker_texture_lies_on_every_part_through_its_uv_map(self):
        picture = read_png(self.render[:-len(".png")] + "-checker.png")
        # Not the blue background: the toadstool, showing the checker's grey and dark squares.
        shown = [p for _, _, p in picture.points()
                 if not (p[2] > 1.5 * max(p[0], p[1]) and p[2] > 50)]
        dark = sum(1 for p in shown if max(p) < 80)
        light = sum(1 for p in shown if min(p) > 115)
        print(f"\n{self.id()}: {len(shown)} pixels of the toadstool, {dark} dark, {light} light",
              flush=True)
        self.assertGreater(len(shown), 0.05 * picture.width * picture.height)
        self.assertGreater(dark, 0.2 * len(shown))
        self.assertGreater(light, 0.2 * len(shown))



@needs(BLENDER, "Blender (Debian's blender)")
class AddOnFromItsFile(AddOnChecks, unittest.TestCase):
    """The add-on installed as its file alone, which runs the exporter on PATH."""
    ADDON = ADDON_FILE

    def test_a_missing_exporter_is_a_report_that_adds_nothing(self):
        refusals = self.report["refusals"]
        for name, where in [("no exporter at the path set", "at /nonexistent/zelkrin-export"),
                            ("no exporter on PATH", "on PATH")]:
            with self.subTest(name):
                missing = refusals[name]
                self.assertIn(f"zelkrin-export was not found {where}: install the zelkrin "
                              "package", missing["error"])
                self.assertEqual(missing["objects"], 0)

    def test_a_broken_or_hanging_exporter_is_a_report_that_adds_nothing(self):
        refusals = self.report["refusals"]
        for name, message in [("cut", "zelkrin-export wrote a model that cannot be read"),
                              ("garbled", "zelkrin-export wrote a model that cannot be read"),
                              ("hangs", "zelkrin-export did not finish in 2 s, the time limit")]:
            with self.subTest(name):
                refused = refusals["exporter " + name]
                self.assertIsNone(refused["result"])
                self.assertIn(message, refused["error"])
                self.assertNotIn("Traceback", refused["error"])
                self.assertEqual(refused["objects"], 0)
        self.assertLess(refusals["exporter hangs"]["seconds"], 30)

    def test_the_exporters_folder_may_stand_for_the_exporter(self):
        folder = self.report["refusals"]["a folder without the exporter"]
        self.assertIn("is a folder; choose zelkrin-export in it", folder["error"])
        self.assertEqual(folder["objects"], 0)
        found = self.report["folder with the exporter"]
        self.assertEqual(found["result"], ["FINISHED"], found["error"])
        self.assertEqual(found["objects"], 4)

    def test_blenders_obj_importer_gets_each_part_whole_with_its_material(self):
        imported = self.report["obj import"]
        self.assertEqual(sorted(imported), ["cap", "spots", "stem"])
        with tempfile.TemporaryDirectory() as folder:
            _, _, _, _, faces = exporter_files(CASES[0], folder)
            with open(os.path.join(folder, "case.mtl")) as f:
                kd = {}
                for line in f:
                    fields = line.split()
                    if fields[:1] == ["newmtl"]:
                        name = fields[1]
                    elif fields[:1] == ["Kd"]:
                        kd[name] = [float(x) for x in fields[1:4]]
        for name, part in imported.items():
            with self.subTest(name):
                self.assertEqual(part["material"], name)
                self.assertEqual(part["polygons"], len(faces[name]))
                for got, want in zip(part["color"], kd[name]):
                    self.assertAlmostEqual(got, want, places=5)
        # One piece each, where the parts are connected surfaces; five spots or more, since
        # a spot may be cut in two by another's edge.
        self.assertEqual(imported["cap"]["islands"], 1)
        self.assertEqual(imported["stem"]["islands"], 1)
        self.assertGreaterEqual(imported["spots"]["islands"], 1)

    def test_a_painted_coarse_level_shows_the_finest_spots_through_the_gltf_importer(self):
        imported = self.report["gltf import"]
        self.assertEqual(imported["painted"], {"objects": ["cap", "stem"],
                                               "base colour from": "TEX_IMAGE",
                                               "image size": [1024, 1024], "image packed": True})
        self.assertEqual(imported["cut"]["objects"], ["cap", "spots", "stem"])
        base = self.render[:-len(".png")]
        painted, cut = read_png(base + "-painted.png"), read_png(base + "-cut.png")
        caps = [cap_pixels(painted), cap_pixels(cut)]
        # Where both draw the toadstool, so that the coarse outline does not count.
        drawn = drawn_pixels(painted) & drawn_pixels(cut)
        spots = [spot_pixels(painted, caps[0]) & drawn, spot_pixels(cut, caps[1]) & drawn]
        cap_overlap = len(caps[0] & caps[1]) / len(caps[0] | caps[1])
        spot_overlap = len(spots[0] & spots[1]) / len(spots[0] | spots[1])
        print(f"\n{self.id()}: detail 16 painted against detail 256 cut: the cap's colour "
              f"overlaps by {cap_overlap:.3f}, the spots by {spot_overlap:.3f} "
              f"({len(spots[0])} and {len(spots[1])} pixels)", flush=True)
        self.assertGreater(len(spots[1]), 1000)
        self.assertGreater(cap_overlap, 0.9)
        self.assertGreater(spot_overlap, 0.8)


@needs(BLENDER, "Blender (Debian's blender)")
class AddOnFromItsZip(AddOnChecks, unittest.TestCase):
    """The add-on installed from its zip into a clean Blender, with no exporter to be found:
    the package inside it builds the meshes in Blender's process."""
    ADDON = ADDON_ZIP
    EXPORTER_ON_PATH = False

    def test_it_builds_in_blenders_process_with_no_exporter_to_be_found(self):
        self.assertTrue(self.report["builds in process"])
        self.assertIsNone(self.report["exporter found"])
        seconds = self.report["seconds"]
        for detail in ["64", "512"]:
            self.assertEqual((seconds[detail]["result"], seconds[detail]["error"]),
                             (["FINISHED"], None))
        # A figure, not a check: times belong to benchmarks.
        print(f"\n{self.id()}: one Add, best of three: {seconds['64']['best']:.3f} s at detail "
              f"64, {seconds['512']['best']:.3f} s at detail 512", flush=True)


@needs(BLENDER, "Blender (Debian's blender)")
class AddOnInstalledAgain(unittest.TestCase):
    """The zip installed again in a running Blender, as users update an add-on: the same zip
    and a rebuilt one, then the add-on disabled and enabled; and a zip whose library cannot
    be loaded on this system."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-installs-")
        with zipfile.ZipFile(ADDON_ZIP) as z:
            entries = [(info, z.read(info)) for info in z.infolist()]
        library = next(info.filename for info, _ in entries
                       if re.search(r"/_lib/libzelkrin\.so\.\d+$", info.filename))
        # Rebuilt: the library with its debug information, and the add-on a line longer.
        with open(os.path.join(os.environ["ZELKRIN_BUILD_DIR"], "src", "library",
                               os.path.basename(library)), "rb") as f:
            unstripped = f.read()
        cls.rebuilt = cls.zip_with(entries, "rebuilt", {
            library: unstripped, "zelkrin_toadstool/__init__.py":
                dict((i.filename, d) for i, d in entries)["zelkrin_toadstool/__init__.py"] +
                b"\n# rebuilt\n"})
        # A stand-in in the library's place, which no system loads.
        cls.unloadable = cls.zip_with(entries, "unloadable", {library: b"not a library\n"})

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def zip_with(cls, entries, name, replaced):
        path = os.path.join(cls.tmp, name + ".zip")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            for info, data in entries:
                z.writestr(info, replaced.get(info.filename, data))
        return path

    def run_steps(self, steps, exporter_on_path):
        """What Blender did of `steps` (see installs_in_blender.py), and what it printed."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        report = os.path.join(folder, "report.json")
        ran = subprocess.run([BLENDER, "--background", "--factory-startup", "--python-exit-code",
                              "1", "--python", os.path.join(HERE, "installs_in_blender.py"), "--",
                              json.dumps(steps), report],
                             env=blender_environment(folder, os.environ, exporter_on_path),
                             capture_output=True, timeout=600)
        printed = (ran.stdout + ran.stderr).decode(errors="replace")
        self.assertEqual(ran.returncode, 0, f"Blender exited with {ran.returncode}:\n{printed}")
        with open(report) as f:
            return json.load(f), printed

    def exporters_triangles(self, seed):
        with tempfile.TemporaryDirectory() as folder:
            _, _, _, _, faces = exporter_files({"seed": seed, "generation": 1, "scale": 1.0,
                                                "detail": 32}, folder)
        return {name: len(part) for name, part in faces.items()}

    def test_installing_the_zip_again_keeps_blender_running_and_each_add_the_same(self):
        steps = [["install", ADDON_ZIP], ["add", "5"], ["install", ADDON_ZIP], ["add", "5"],
                 ["install", self.rebuilt], ["add", "5"], ["disable"], ["enable"], ["add", "5"]]
        report, _ = self.run_steps(steps, exporter_on_path=False)
        self.assertEqual([r["step"] for r in report], [step for step, *_ in steps])
        adds = [r for r in report if r["step"] == "add"]
        triangles = self.exporters_triangles("5")
        for n, add in enumerate(adds):
            with self.subTest(add=n):
                self.assertEqual((add["result"], add["error"], add["in process"]),
                                 (["FINISHED"], None, True))
                self.assertEqual(add["made"], adds[0]["made"])
                self.assertEqual({name: part["triangles"]
                                  for name, part in add["made"]["parts"].items()}, triangles)
        # The add-on runs its first library until it is enabled again, which loads the new one.
        self.assertEqual([add["libraries loaded"] for add in adds], [1, 1, 1, 2])

    def test_a_library_that_cannot_load_is_said_in_one_line_and_the_exporter_stands_in(self):
        steps = [["install", self.unloadable], ["add", "5"], ["no exporter"], ["add", "5"]]
        report, printed = self.run_steps(steps, exporter_on_path=True)
        installed, by_exporter, _, refused = report
        self.assertTrue(installed["enabled"])
        said = [line for line in printed.splitlines() if line.startswith("Zelkrin Toadstool:")]
        self.assertEqual(len(said), 1, printed)
        self.assertRegex(said[0], r"^Zelkrin Toadstool: zelkrin: the library cannot be loaded: "
                                  r"\S+/_lib/libzelkrin\.so\.\d+: [^;]+; Add runs "
                                  r"zelkrin-export instead$")
        self.assertNotIn("Traceback", printed)
        self.assertEqual((by_exporter["result"], by_exporter["in process"]), (["FINISHED"], False))
        self.assertEqual({name: part["triangles"]
                          for name, part in by_exporter["made"]["parts"].items()},
                         self.exporters_triangles("5"))
        self.assertIsNone(refused["result"])
        self.assertRegex(refused["error"], r"zelkrin: the library cannot be loaded: \S+: [^,]+, "
                                           r"and zelkrin-export was not found on PATH: install "
                                           r"the zelkrin package")
        self.assertNotIn("Traceback", refused["error"])


def drawn_pixels(image):
    return {(x, y) for x, y, p in image.points() if max(p) > 0}


def spot_pixels(image, cap):
    """White pixels above the cap's lowest row: the spots that the front view shows, not
    the stem below the rim."""
    rim = max(y for _, y in cap)
    return {(x, y) for x, y, p in image.points() if min(p) >= 200 and y < rim}


if __name__ == "__main__":
    unittest.main()
