"""Builds the add-on's zip, which Blender's Preferences > Add-ons > Install takes: the
add-on as zelkrin_toadstool/__init__.py, and the Python package zelkrin inside it with its
shared library and what that needs, in zelkrin_toadstool/zelkrin/_lib/. The same inputs
make the same bytes.

    make_addon_zip.py ADDON PACKAGE_DIR OUT_ZIP LIBRARY_NAME LIBRARY [NEEDED ...]"""

import os
import sys

from reproducible_zip import write_zip


def main(addon, package, out, library_name, library, *needed):
    paths = {"zelkrin_toadstool/__init__.py": addon}
    for name in sorted(os.listdir(package)):
        if os.path.isfile(os.path.join(package, name)) and not name.endswith(".pyc"):
            paths[f"zelkrin_toadstool/zelkrin/{name}"] = os.path.join(package, name)
    paths[f"zelkrin_toadstool/zelkrin/_lib/{library_name}"] = library
    for path in needed:
        paths[f"zelkrin_toadstool/zelkrin/_lib/{os.path.basename(path)}"] = path
    files = {}
    for name, path in paths.items():
        with open(path, "rb") as f:
            files[name] = f.read()
    write_zip(out, files)
    print(out)


if __name__ == "__main__":
    main(*sys.argv[1:])
