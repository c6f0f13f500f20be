"""Builds the add-on's zip, which Blender's Preferences > Add-ons > Install takes: the
add-on as zelkrin_toadstool/__init__.py, and the Python package zelkrin inside it with its
shared library and what that needs, in zelkrin_toadstool/zelkrin/_lib/. The same inputs
make the same bytes.

    make_addon_zip.py ADDON PACKAGE_DIR OUT_ZIP LIBRARY_NAME LIBRARY [NEEDED ...]"""

import os
import sys
import zipfile


def main(addon, package, out, library_name, library, *needed):
    files = {"zelkrin_toadstool/__init__.py": addon}
    for name in sorted(os.listdir(package)):
        if os.path.isfile(os.path.join(package, name)) and not name.endswith(".pyc"):
            files[f"zelkrin_toadstool/zelkrin/{name}"] = os.path.join(package, name)
    files[f"zelkrin_toadstool/zelkrin/_lib/{library_name}"] = library
    for path in needed:
        files[f"zelkrin_toadstool/zelkrin/_lib/{os.path.basename(path)}"] = path
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with zipfile.ZipFile(out + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for name, path in files.items():
            with open(path, "rb") as f:
                data = f.read()
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(entry, data)
    os.replace(out + ".part", out)
    print(out)


if __name__ == "__main__":
    main(*sys.argv[1:])
