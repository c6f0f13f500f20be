"""The same toadstool from every compiler and CPU: two exporters, built by different
compilers for different instruction sets, must write byte-identical OBJ files.

    same_toadstool.py REFERENCE_EXPORTER EXPORTER
"""

import filecmp
import os
import subprocess
import sys
import tempfile

SEEDS = [1, 1797933600, 4294967295, 123456789]
GENERATIONS = 50  # per seed: 200 toadstools in all


def write_all(exporter, folder):
    for seed in SEEDS:
        for generation in range(1, GENERATIONS + 1):
            name = os.path.join(folder, f"{seed}-{generation}.obj")
            subprocess.run([exporter, "--seed", str(seed), "--generation", str(generation), name],
                           check=True, stdout=subprocess.DEVNULL, timeout=120)


def main():
    reference, exporter = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        write_all(reference, a)
        write_all(exporter, b)
        names = sorted(os.listdir(a))
        _, differ, missing = filecmp.cmpfiles(a, b, names, shallow=False)
        print(f"{len(names)} files compared: {len(differ)} differ, {len(missing)} missing")
        for name in differ + missing:
            print(f"  differs: {name}")
        return 1 if differ or missing else 0


if __name__ == "__main__":
    sys.exit(main())
