"""The tests' own rules, held: what a machine may lack stops a test only through
requirements.py (a skip, or under CI=true a failure where the test command installs it), no
test skips in any other way, and tools' output is read as bytes and decoded with
replacement."""

import importlib
import os
import re
import sys
import unittest
from unittest import mock

import requirements
from tool_output import run_tool

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = (".py", ".cpp", ".h", ".c", ".mjs", ".js", ".sh")
# The files that may skip, and this one, which names the ways.
SKIPPERS = {os.path.join("support", name) for name in
            ["requirements.py", "requirements.h", "test_policy.py"]}
RAW_SKIP = re.compile(r"\.skip\w*\b|\bSkipTest\b|\bGTEST_SKIP\b|^\s*@skip|import .*\bskip",
                      re.M)
TEXT_OUTPUT = re.compile(r"\btext\s*=\s*True|[\"']text[\"']\s*,\s*True|universal_newlines")


def test_sources():
    for root, folders, files in os.walk(TESTS):
        folders[:] = [f for f in folders if f != "__pycache__"]
        for name in files:
            if name.endswith(SOURCES):
                path = os.path.join(root, name)
                yield os.path.relpath(path, TESTS), path


def lines_matching(pattern, relative, path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return [f"tests/{relative}:{text.count(chr(10), 0, m.start()) + 1}: {m.group(0).strip()}"
            for m in pattern.finditer(text)]


def outcomes(ci):
    """{test name: (outcome, message)} of a test of each kind, run with CI set as given."""
    environment = {"CI": "true"} if ci else {}
    with mock.patch.dict(os.environ, environment, clear=False):
        if not ci:
            os.environ.pop("CI", None)
        policy = importlib.reload(requirements)

    @policy.needs(None, "a tool")
    class MissingClass(unittest.TestCase):
        def test_needs_on_the_class(self):
            pass

    class Cases(unittest.TestCase):
        @policy.needs(None, "a tool")
        def test_needs_missing(self):
            pass

        @policy.needs("/usr/bin/tool", "a tool")
        def test_needs_present(self):
            pass

        def test_missing(self):
            policy.missing("a tool")

        def test_not_here(self):
            policy.not_here("a lack")

    result = unittest.TestResult()
    loader = unittest.defaultTestLoader
    unittest.TestSuite([loader.loadTestsFromTestCase(MissingClass),
                        loader.loadTestsFromTestCase(Cases)]).run(result)
    found = {}
    for kind, entries in [("skip", result.skipped), ("fail", result.failures),
                          ("fail", result.errors)]:
        for test, message in entries:
            name = getattr(test, "_testMethodName", None) or test.description.split()[1]
            found[name.strip("()").rsplit(".", 1)[-1]] = (kind, message.strip().splitlines()[-1])
    for test in ["test_needs_missing", "test_needs_present", "test_missing", "test_not_here"]:
        found.setdefault(test, ("pass", ""))
    return found


class Requirements(unittest.TestCase):
    def tearDown(self):
        importlib.reload(requirements)

    def test_a_lack_skips_and_under_ci_fails_where_the_test_command_installs_it(self):
        missing = "skipped: a tool is missing"
        in_ci = "CI=true, and a tool is missing, though the test command installs it"
        # test, its outcome without CI, and under CI=true
        table = [
            ("MissingClass", ("skip", missing), ("fail", "AssertionError: " + in_ci)),
            ("test_needs_missing", ("skip", missing), ("fail", "AssertionError: " + in_ci)),
            ("test_needs_present", ("pass", ""), ("pass", "")),
            ("test_missing", ("skip", missing), ("fail", "AssertionError: " + in_ci)),
            ("test_not_here", ("skip", "skipped: a lack"), ("skip", "skipped: a lack")),
        ]
        plain, ci = outcomes(ci=False), outcomes(ci=True)
        for test, without, under_ci in table:
            with self.subTest(test):
                self.assertEqual(plain[test], without)
                self.assertEqual(ci[test], under_ci)


class Rules(unittest.TestCase):
    maxDiff = None

    def test_no_test_skips_but_through_requirements(self):
        raw = [line for relative, path in test_sources() if relative not in SKIPPERS
               for line in lines_matching(RAW_SKIP, relative, path)]
        self.assertEqual(raw, [], "skip through tests/support/requirements.py (needs, missing, "
                                  "not_here) or requirements.h (ZELKRIN_NOT_HERE)")

    def test_no_tool_output_is_decoded_strictly(self):
        strict = [line for relative, path in test_sources() if relative.endswith(".py")
                  and relative != os.path.join("support", "test_policy.py")
                  for line in lines_matching(TEXT_OUTPUT, relative, path)]
        self.assertEqual(strict, [], "read a tool's output through tool_output.run_tool, or as "
                                     "bytes decoded with errors=\"replace\"")

    def test_run_tool_replaces_what_is_not_utf8_and_checks_with_the_text(self):
        script = ("import sys; data = sys.stdin.buffer.read(); "
                  "sys.stdout.buffer.write(data + b' \\xe4'); sys.stderr.buffer.write(b'\\xff'); "
                  "sys.exit(len(sys.argv) > 1)")
        ran = run_tool([sys.executable, "-c", script], input="read")
        self.assertEqual((ran.returncode, ran.stdout, ran.stderr), (0, "read \ufffd", "\ufffd"))
        with self.assertRaises(Exception) as failed:
            run_tool([sys.executable, "-c", script, "fail"], input="", check=True)
        self.assertEqual((failed.exception.returncode, failed.exception.stderr), (1, "\ufffd"))


if __name__ == "__main__":
    unittest.main()
