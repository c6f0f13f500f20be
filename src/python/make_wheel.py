"""Builds the zelkrin wheel: the package, the shared library it loads and the libraries that
one needs which a machine may lack, in zelkrin/_lib/, and the wheel's metadata.

    make_wheel.py [--objdump OBJDUMP] [--name-file FILE] PACKAGE_DIR VERSION TAG OUT_DIR
                  LIBRARY_NAME LIBRARY [NEEDED ...]

TAG is the wheel's platform, as win_amd64; manylinux_x86_64 becomes manylinux_2_N_x86_64,
where glibc 2.N is the newest that the libraries' symbol versions ask for, as OBJDUMP -T
lists them, so that pip installs the wheel only where they load. LIBRARY is stored as
LIBRARY_NAME (its soname), each NEEDED under its own name. The wheel's path goes to stdout
and to FILE, which names it for those who cannot know the tag beforehand."""

import argparse
import base64
import hashlib
import os
import re
import subprocess

from reproducible_zip import write_zip

SUMMARY = "The toadstools of the Zelkrin viewer as meshes and glTF, OBJ and STL files"
MANYLINUX = "manylinux_"


def record_line(path, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{path},sha256={digest},{len(data)}"


def needed_glibc(objdump, libraries):
    """The newest GLIBC_ version that the libraries' dynamic symbols name, as (2, N)."""
    versions = set()
    for library in libraries:
        symbols = subprocess.run([objdump, "-T", library], check=True, capture_output=True,
                                 text=True).stdout
        versions |= {(int(major), int(minor))
                     for major, minor in re.findall(r"\bGLIBC_(\d+)\.(\d+)", symbols)}
    return max(versions)


def platform_tag(tag, objdump, libraries):
    if not tag.startswith(MANYLINUX):
        return tag
    if not objdump:
        raise SystemExit(f"make_wheel.py: {tag} needs --objdump to read the glibc it needs")
    major, minor = needed_glibc(objdump, libraries)
    return f"{MANYLINUX}{major}_{minor}_{tag[len(MANYLINUX):]}"


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--objdump")
    arguments.add_argument("--name-file")
    for name in ["package", "version", "tag", "out", "library_name", "library"]:
        arguments.add_argument(name)
    arguments.add_argument("needed", nargs="*")
    given = arguments.parse_args()
    files = {}
    for name in sorted(os.listdir(given.package)):
        path = os.path.join(given.package, name)
        if os.path.isfile(path) and not name.endswith(".pyc"):
            with open(path, "rb") as f:
                files[f"zelkrin/{name}"] = f.read()
    carried = [(given.library_name, given.library)] + [(os.path.basename(n), n)
                                                       for n in given.needed]
    for name, path in carried:
        with open(path, "rb") as f:
            files[f"zelkrin/_lib/{name}"] = f.read()
    tag = platform_tag(given.tag, given.objdump, [path for _, path in carried])
    version = given.version
    info = f"zelkrin-{version}.dist-info"
    files[f"{info}/METADATA"] = (
        f"Metadata-Version: 2.1\nName: zelkrin\nVersion: {version}\nSummary: {SUMMARY}\n"
        "License: see the project's LICENSE\nRequires-Python: >=3.7\n").encode()
    files[f"{info}/WHEEL"] = (
        "Wheel-Version: 1.0\nGenerator: zelkrin make_wheel.py\nRoot-Is-Purelib: false\n"
        f"Tag: py3-none-{tag}\n").encode()
    record = [record_line(path, data) for path, data in files.items()] + [f"{info}/RECORD,,"]
    files[f"{info}/RECORD"] = ("\n".join(record) + "\n").encode()
    wheel = os.path.join(given.out, f"zelkrin-{version}-py3-none-{tag}.whl")
    write_zip(wheel, files)
    if given.name_file:
        with open(given.name_file + ".part", "w") as f:
            f.write(wheel + "\n")
        os.replace(given.name_file + ".part", given.name_file)
    print(wheel)


if __name__ == "__main__":
    main()
