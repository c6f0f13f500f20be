"""Builds the add-on's zip, which Blender's Preferences > Add-ons > Install takes: the
add-on as zelkrin_toadstool/__init__.py, and the Python package zelkrin inside it with its
shared library and what that needs, in zelkrin_toadstool/zelkrin/_lib/. The same inputs
make the same bytes.

    make_addon_zip.py ADDON PACKAGE_DIR OUT_ZIP LIBRARY_NAME LIBRARY [NEEDED ...]"""

import os
import sys

from reproducible_zip import write_zip


# The add-on's folder, an entry of its own: Blender's Install, given the zip again, removes
# the folders that the zip names at its top before it unpacks, and otherwise writes each
# file over the one before, in place.
FOLDER = "zelkrin_toadstool/"


def main(addon, package, out, library_name, library, *needed):
    paths = {"zelkrin_toadstool/__init__.py": addon}
    for name in sorted(os.listdir(package)):
        if os.path.isfile(os.path.join(package, name)) and not name.endswith(".pyc"):
            paths[f"zelkrin_toadstool/zelkrin/{name}"] = os.path.join(package, name)
    paths[f"zelkrin_toadstool/zelkrin/_lib/{library_name}"] = library
    for path in needed:
        paths[f"zelkrin_toadstool/zelkrin/_lib/{os.path.basename(path)}"] = path
    files = {FOLDER: b""}
    for name, path in paths.items():
        with open(path, "rb") as f:
            files[name] = f.read()
    write_zip(out, files)
    print(out)


if __name__ == "__main__":
    main(*sys.argv[1:])
