"""The house as the top-level CMakeLists.txt states it: each folder of src/ includes only
its own headers, the public ones and those of the folders its rule names, and the model,
the mesh and the library hold no OpenGL or EGL symbol."""

import os
import re
import subprocess
import unittest

SOURCE = os.environ.get("ZELKRIN_SOURCE_DIR", "")
GL_FREE = [p for p in os.environ.get("ZELKRIN_GL_FREE", "").split(":") if p]

PROJECT_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>", re.M)
# Where each library's headers may be included.
SYSTEM_HEADERS = {
    "GL/gl": {"scene", "render"},
    "GL/glext": {"render"},
    "GL/glu": {"scene"},
    "GL/freeglut": {"app"},
    "GL/glut": {"app"},
    "EGL/": {"render"},
}
GL_SYMBOL = re.compile(r"^(gl|glu|glut|egl)[A-Z]")


def dependency_rule():
    """{folder: folders it may include}, from the comment block of the top-level CMakeLists."""
    with open(os.path.join(SOURCE, "CMakeLists.txt")) as f:
        text = f.read()
    block = text[text.index("# The dependency rule"):]
    rule = {}
    for line in block.splitlines():
        if not line.startswith("#"):
            break
        found = re.match(r"#\s+(\w+):\s*(.*)$", line)
        if found:
            rule[found.group(1)] = set(found.group(2).split())
    return rule


def sources(folder):
    for root, _, files in os.walk(os.path.join(SOURCE, "src", folder)):
        for name in files:
            if name.endswith((".h", ".cpp")):
                yield os.path.join(root, name)


class DependencyRule(unittest.TestCase):
    def setUp(self):
        if not SOURCE:
            self.fail("ZELKRIN_SOURCE_DIR must name the source tree")
        self.rule = dependency_rule()

    def test_every_folder_of_src_is_in_the_rule(self):
        folders = {d for d in os.listdir(os.path.join(SOURCE, "src"))
                   if any(sources(d))}
        self.assertEqual(folders, set(self.rule))

    def test_no_include_crosses_the_rule(self):
        crossing = []
        for folder, allowed in self.rule.items():
            for path in sources(folder):
                with open(path) as f:
                    text = f.read()
                for included in PROJECT_INCLUDE.findall(text):
                    if included != folder and included not in allowed:
                        crossing.append(f"{os.path.relpath(path, SOURCE)} includes {included}/")
                for header in SYSTEM_INCLUDE.findall(text):
                    for prefix, owners in SYSTEM_HEADERS.items():
                        if header.startswith(prefix) and folder not in owners:
                            crossing.append(f"{os.path.relpath(path, SOURCE)} includes <{header}>")
        self.assertEqual(crossing, [])

    def test_the_public_headers_need_only_the_standard_library(self):
        folder = os.path.join(SOURCE, "include", "zelkrin")
        for name in os.listdir(folder):
            with open(os.path.join(folder, name)) as f:
                text = f.read()
            with self.subTest(name):
                self.assertEqual(PROJECT_INCLUDE.findall(text), [])
                for header in SYSTEM_INCLUDE.findall(text):
                    self.assertTrue("/" not in header or header.startswith("zelkrin/"), header)


# The folder of src/ that each library a test program links belongs to; the test support's
# libraries stand in for what their layer needs: the model's geometry, the recording
# OpenGL (which only the scene and above call), the viewer's own streams.
LAYER_OF = {
    "zelkrin_model": "model", "zelkrin_mesh": "mesh", "zelkrin_scene": "scene",
    "zelkrin_render": "render", "Zelkrin::zelkrin": "library", "zelkrin_export": "export",
    "zelkrin_app": "app", "test_geometry": "model", "gl_recorder": "scene",
    "golden_streams": "app",
}


def test_programs():
    """{test program: (its folder of tests/, the project libraries it links)} from
    tests/CMakeLists.txt."""
    with open(os.path.join(SOURCE, "tests", "CMakeLists.txt")) as f:
        text = f.read()
    programs = {}
    for name, files in re.findall(r"add_unit_tests\((\w+)\s+([^)]*)\)", text):
        folders = {f.split("/")[0] for f in files.split() if not f.startswith("support/")}
        links = re.search(r"target_link_libraries\(" + name + r"\s+PRIVATE([^)]*)\)", text)
        libraries = [w for w in links.group(1).split() if w in LAYER_OF]
        programs[name] = (folders, libraries)
    return programs


class TestLayers(unittest.TestCase):
    def test_each_test_program_links_only_its_folder_and_those_below_it(self):
        rule = dependency_rule()
        programs = test_programs()
        self.assertIn("model_tests", programs)
        for name, (folders, libraries) in programs.items():
            with self.subTest(name):
                self.assertEqual(len(folders), 1, f"{name} tests one folder, not {folders}")
                (folder,) = folders
                allowed = {folder} | rule[folder]
                self.assertEqual([lib for lib in libraries if LAYER_OF[lib] not in allowed], [])


class NoGlSymbols(unittest.TestCase):
    def test_the_gl_free_libraries_name_no_gl_symbol(self):
        self.assertTrue(GL_FREE, "ZELKRIN_GL_FREE must name the libraries to read")
        for path in GL_FREE:
            names = subprocess.run(["nm", "--format=posix", path], capture_output=True,
                                   check=True).stdout.decode(errors="replace").split("\n")
            symbols = [line.split()[0] for line in names if line and not line.endswith(":")]
            with self.subTest(os.path.basename(path)):
                self.assertGreater(len(symbols), 0)
                self.assertEqual([s for s in symbols if GL_SYMBOL.match(s)], [])


if __name__ == "__main__":
    unittest.main()
