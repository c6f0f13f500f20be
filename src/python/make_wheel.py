"""Builds the zelkrin wheel: the package, the shared library it loads and the libraries that
one needs which a machine may lack, in zelkrin/_lib/, and the wheel's metadata.

    make_wheel.py PACKAGE_DIR VERSION TAG OUT_DIR LIBRARY_NAME LIBRARY [NEEDED ...]

TAG is the wheel's platform, as linux_x86_64; LIBRARY is stored as LIBRARY_NAME (its soname),
each NEEDED under its own name."""

import base64
import hashlib
import os
import sys

from reproducible_zip import write_zip

SUMMARY = "The toadstools of the Zelkrin viewer as meshes and glTF, OBJ and STL files"


def record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def main(package, version, tag, out, library_name, library, *needed):
    files = {}
    for name in sorted(os.listdir(package)):
        path = os.path.join(package, name)
        if os.path.isfile(path) and not name.endswith(".pyc"):
            with open(path, "rb") as f:
                files[f"zelkrin/{name}"] = f.read()
    for name, path in [(library_name, library)] + [(os.path.basename(n), n) for n in needed]:
        with open(path, "rb") as f:
            files[f"zelkrin/_lib/{name}"] = f.read()
    info = f"zelkrin-{version}.dist-info"
    files[f"{info}/METADATA"] = (
        f"Metadata-Version: 2.1\nName: zelkrin\nVersion: {version}\nSummary: {SUMMARY}\n"
        "License: see the project's LICENSE\nRequires-Python: >=3.7\n").encode()
    files[f"{info}/WHEEL"] = (
        "Wheel-Version: 1.0\nGenerator: zelkrin make_wheel.py\nRoot-Is-Purelib: false\n"
        f"Tag: py3-none-{tag}\n").encode()
    record = [record_line(path, data) for path, data in files.items()] + [f"{info}/RECORD,,"]
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
    wheel = os.path.join(out, f"zelkrin-{version}-py3-none-{tag}.whl")
    write_zip(wheel, files)
    print(wheel)


if __name__ == "__main__":
    main(*sys.argv[1:])
