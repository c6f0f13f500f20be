"""The library for Windows, cross-built by MinGW-w64, run under Wine: the C program of the
tests, cross-built against the DLL, writes the files of a table of seeds, details and
traits, which are compared with the Linux library's; and what the DLL needs and exports,
and where the wheel and the add-on's zip carry it."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

from requirements import needs
from tool_output import run_tool

WINDOWS = os.environ.get("ZELKRIN_WINDOWS_DIR", "")
C_PROGRAM = os.environ.get("ZELKRIN_C_PROGRAM", "")
WHEEL_NAMED_IN = os.environ.get("ZELKRIN_WHEEL_NAMED_IN", "")
WINDOWS_WHEEL = os.environ.get("ZELKRIN_WINDOWS_WHEEL", "")
ADDON_ZIP = os.environ.get("ZELKRIN_ADDON_ZIP", "")
HERE = os.path.dirname(os.path.abspath(__file__))
OBJDUMP = shutil.which("x86_64-w64-mingw32-objdump")
C_HEADER = os.path.join(HERE, "..", "..", "include", "zelkrin", "zelkrin_c.h")


def wine():
    """Wine's loader: `wine` where Debian's package wine puts it on PATH, else the 64-bit
    loader that Debian's wine64 alone installs outside PATH."""
    for found in [shutil.which("wine"), shutil.which("wine64"), "/usr/lib/wine/wine64"]:
        if found and os.access(found, os.X_OK):
            return found
    return None


WINE = wine()


def exported(library_dll):
    listing = run_tool([OBJDUMP, "-p", library_dll], check=True).stdout
    table = listing.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0]
    return (sorted(re.findall(r"\] (\w+)", table)),
            sorted(re.findall(r"DLL Name: (\S+)", listing)))


@needs(OBJDUMP, "MinGW-w64 (Debian's g++-mingw-w64-x86-64)")
class WindowsLibrary(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dll = os.path.join(WINDOWS, "zelkrin.dll")
        if not os.path.exists(cls.dll):
            raise AssertionError(f"{cls.dll} is not built (cmake --build build --target windows)")
        cls.tmp = tempfile.mkdtemp(prefix="zelkrin-windows-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def test_the_dll_exports_the_c_interface_and_needs_only_windows_own(self):
        with open(C_HEADER) as f:
            declared = sorted(re.findall(r"ZELKRIN_C_API [^(]*\b(zelkrin_[a-z_]+)\(", f.read()))
        names, needs = exported(self.dll)
        self.assertEqual(names, declared)
        self.assertEqual(needs, ["KERNEL32.dll", "msvcrt.dll"])

    @needs(WINE, "Wine (Debian's wine64)")
    def test_under_wine_it_writes_the_linux_librarys_files(self):
        ours, theirs = (os.path.join(self.tmp, name) for name in ["linux", "windows"])
        os.makedirs(ours)
        os.makedirs(theirs)
        subprocess.run([C_PROGRAM, ours], check=True, timeout=300)
        env = dict(os.environ, WINEPREFIX=os.path.join(self.tmp, "prefix"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        ran = subprocess.run([WINE, os.path.join(WINDOWS, "c_program.exe"), "Z:" + theirs],
                             cwd=WINDOWS, env=env, capture_output=True, timeout=600)
        self.assertEqual(ran.returncode, 0, ran.stderr.decode(errors="replace")[-2000:])
        names = sorted(os.listdir(ours))
        self.assertEqual(sorted(os.listdir(theirs)), names)
        with open(os.path.join(ours, "exporter-cases.txt")) as f:
            listed = {name for line in f for name in line.split(": ", 1)[0].split()}
        self.assertGreater(len(names), 64)
        self.assertLessEqual(listed, set(names))
        for name in names:
            with self.subTest(name), open(os.path.join(ours, name), "rb") as a, \
                    open(os.path.join(theirs, name), "rb") as b:
                self.assertEqual(a.read(), b.read())

    def test_the_windows_wheel_and_the_add_ons_zip_carry_the_dll(self):
        with open(self.dll, "rb") as f:
            dll = f.read()
        with open(WHEEL_NAMED_IN) as f:
            linux_wheel = f.read().strip()
        with zipfile.ZipFile(WINDOWS_WHEEL) as w, zipfile.ZipFile(linux_wheel) as linux:
            self.assertEqual(w.read("zelkrin/_lib/zelkrin.dll"), dll)
            self.assertEqual(w.read("zelkrin/__init__.py"), linux.read("zelkrin/__init__.py"))
            self.assertIn("Tag: py3-none-win_amd64", w.read(
                next(n for n in w.namelist() if n.endswith("/WHEEL"))).decode())
        with zipfile.ZipFile(ADDON_ZIP) as z:
            self.assertEqual(z.read("zelkrin_toadstool/zelkrin/_lib/zelkrin.dll"), dll)
            self.assertTrue(any(re.fullmatch(r"zelkrin_toadstool/zelkrin/_lib/libzelkrin\.so\.\d+", n)
                                for n in z.namelist()), z.namelist())


if __name__ == "__main__":
    unittest.main()
