"""Every file zelkrin-export writes is the same, byte for byte, as the stored digests say:
a table of seeds and options over every format, pictures and contact sheets included; and
every picture's pixels, decoded, are the stored ones. Where the stored digests say so (a
line "as 2.0.0" or "as 1.0.0"), a model file with --origin centre or an STL, with the
version set back (and the STL's header padded with spaces, as 2.0.0 padded it), is that of
version 2.0.0; a model file with --origin centre, with its texture coordinates taken out
and the version set back, is that of version 1.0.0, which had none.

    python3 test_same_files.py --write EXPORTER   prints the digests of EXPORTER's files,
        with the lines "as 2.0.0" and "as 1.0.0" of those that the stored digests give and
        that still hold
"""

import base64
import hashlib
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

EXPORTER = os.environ.get("ZELKRIN_EXPORT", "")
DIGESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "file_digests.txt")

# Each case: the options, and the files it writes (an .obj brings its .mtl). The model
# files' cases stand on the foot, as by default, and again with --origin centre, whose
# files are version 2.0.0's with the version set back.
MODEL_CASES = [
    (["--seed", "0"], ["m.glb", "m.gltf", "m.obj", "p.png"]),
    (["--seed", "1797933600"], ["m.glb", "m.gltf", "m.obj", "p.png"]),
    (["--seed", "4294967295", "--generation", "7"], ["m.glb", "m.obj", "p.png"]),
    (["--seed", "1", "--generation", "1000000"], ["m.glb", "m.obj"]),
    (["--seed", "1766397600", "--scale", "0.000001"], ["m.glb", "m.obj"]),
    (["--seed", "1766397600", "--scale", "1000000"], ["m.gltf", "m.obj"]),
    (["--seed", "31337", "--scale", "0.37"], ["m.glb", "m.obj"]),
]
CENTRE = ["--origin", "centre"]
CASES = [case for options, outputs in MODEL_CASES
         for case in [(options, outputs), (options + CENTRE, outputs)]] + [
    (["--seed", "31337", "--size", "97x61"], ["p.png"]),
    (["--seed", "100", "--count", "16", "--size", "128x96"], ["s.png"]),
    (["--seed", "4294967290", "--count", "5", "--size", "40x80", "--generation", "3"], ["s.png"]),
    (["--seed", "7", "--count", "3", "--size", "200x30"], ["s.png"]),
    # STL on the flat foot that it stands on by default, and on the dome it stood on before
    (["--seed", "1797933600"], ["m.stl"]),
    (["--seed", "31337", "--scale", "0.37", "--detail", "128"], ["m.stl"]),
    (["--seed", "1797933600", "--base", "round"], ["m.stl"]),
    (["--seed", "31337", "--scale", "0.37", "--detail", "128", "--base", "round"], ["m.stl"]),
    (["--seed", "4294967295", "--generation", "7", "--detail", "9", "--base", "round"], ["m.stl"]),
]


VERSION_1 = b"zelkrin-export 1.0.0"
MODEL_FILES = (".glb", ".gltf", ".obj", ".mtl")


def without_version(data, version=VERSION_1):
    return re.sub(rb"zelkrin-export \d+\.\d+\.\d+", version, data, count=1)


def as_version_2(name, data):
    """The file with the version set back to 2.0.0's; an STL's header padded with spaces
    again, as 2.0.0 padded it, where NULs pad it now."""
    data = without_version(data, b"zelkrin-export 2.0.0")
    if name.endswith(".stl"):
        data = data[:80].rstrip(b"\0").ljust(80, b" ") + data[80:]
    return data


def without_uvs_json(gltf, buffer):
    """Takes TEXCOORD_0 out of every primitive, and its accessors, views and bytes, which
    the exporter puts after everything else."""
    uv_accessors = []
    for mesh in gltf["meshes"]:
        for primitive in mesh["primitives"]:
            uv_accessors.append(primitive["attributes"].pop("TEXCOORD_0"))
    views = [gltf["accessors"][a]["bufferView"] for a in uv_accessors]
    first_accessor, first_view = len(gltf["accessors"]) - len(views), len(gltf["bufferViews"]) - len(views)
    assert sorted(uv_accessors) == list(range(first_accessor, len(gltf["accessors"])))
    assert sorted(views) == list(range(first_view, len(gltf["bufferViews"])))
    end = gltf["bufferViews"][first_view]["byteOffset"]
    del gltf["accessors"][first_accessor:], gltf["bufferViews"][first_view:]
    gltf["buffers"][0]["byteLength"] = end
    return buffer[:end]


def without_uvs(name, data):
    """The file as version 1.0.0 wrote it, from one that has texture coordinates."""
    data = without_version(data)
    if name.endswith(".obj"):
        text = re.sub(r"^vt .*\n", "", data.decode(), flags=re.M)
        return re.sub(r"(?m)^f .*$", lambda f: re.sub(r"/\d+/", "//", f.group(0)), text).encode()
    if name.endswith(".gltf"):
        gltf = json.loads(data)
        prefix = "data:application/octet-stream;base64,"
        buffer = base64.b64decode(gltf["buffers"][0]["uri"][len(prefix):])
        buffer = without_uvs_json(gltf, buffer)
        gltf["buffers"][0]["uri"] = prefix + base64.b64encode(buffer).decode()
        return json.dumps(gltf, indent=2, sort_keys=True).encode()
    if name.endswith(".glb"):
        json_length = struct.unpack_from("<I", data, 12)[0]
        gltf = json.loads(data[20:20 + json_length])
        bin_start = 20 + json_length
        buffer = data[bin_start + 8:]
        buffer = without_uvs_json(gltf, buffer)
        text = json.dumps(gltf, separators=(",", ":"), sort_keys=True).encode()
        text += b" " * (-len(text) % 4)
        buffer += b"\0" * (-len(buffer) % 4)
        body = struct.pack("<II", len(text), 0x4E4F534A) + text
        body += struct.pack("<II", len(buffer), 0x004E4942) + buffer
        return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body
    return data


def written_files(outputs):
    for name in outputs:
        yield name
        if name.endswith(".obj"):
            yield name[:-4] + ".mtl"


def digests_of(exporter, options, outputs):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([exporter, "-q", *options, *outputs], cwd=folder, check=True,
                       timeout=300)
        found = {}
        for name in written_files(outputs):
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            found[name] = hashlib.sha256(data).hexdigest()
            in_old_frame = name.endswith(MODEL_FILES) and options[-2:] == CENTRE
            if in_old_frame or name.endswith(".stl"):
                found[name + " as 2.0.0"] = hashlib.sha256(as_version_2(name, data)).hexdigest()
            if in_old_frame:
                found[name + " as 1.0.0"] = hashlib.sha256(without_uvs(name, data)).hexdigest()
            if name.endswith(".png"):
                pixels = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True,
                                        capture_output=True).stdout
                found[name + " pixels"] = hashlib.sha256(pixels).hexdigest()
        return found


def case_key(options, name):
    return " ".join(options) + " " + name


def is_old_version(key):
    return key.endswith((" as 2.0.0", " as 1.0.0"))


def stored_digests():
    stored = {}
    with open(DIGESTS) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                key, digest = line.rstrip("\n").rsplit(" ", 1)
                stored[key] = digest
    return stored


class SameFiles(unittest.TestCase):
    def test_every_file_is_the_stored_one(self):
        if not EXPORTER:
            self.fail("ZELKRIN_EXPORT must name the built exporter")
        stored = stored_digests()
        for options, outputs in CASES:
            found = digests_of(EXPORTER, options, outputs)
            for name, digest in found.items():
                key = case_key(options, name)
                if is_old_version(key) and key not in stored:
                    continue  # a file that no longer is the old version's
                with self.subTest(key):
                    self.assertEqual(digest, stored[key], f"{key} differs from the stored file")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--write":
        print("# sha256 of each file: the options, the file's name, its digest; for a picture also")
        print("# of its pixels as RGBA")
        stored = stored_digests()
        for options, outputs in CASES:
            for name, digest in digests_of(sys.argv[2], options, outputs).items():
                key = case_key(options, name)
                # An old version's file is the one whose digest is stored for it.
                if not is_old_version(key) or stored.get(key) == digest:
                    print(key, digest)
    else:
        unittest.main()
