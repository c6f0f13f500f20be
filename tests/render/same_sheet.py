"""A contact sheet rendered on several threads is the file one thread writes, byte for byte.
Run with the exporter of a ThreadSanitizer build, whose reports fail the run."""

import os
import subprocess
import sys
import tempfile

exporter = sys.argv[1]
with tempfile.TemporaryDirectory() as dir:
    files = []
    for jobs in ["1", "6"]:
        path = os.path.join(dir, f"sheet-{jobs}.png")
        result = subprocess.run([exporter, "-q", "--seed", "4294967290", "--count", "24", "--size",
                                 "96x96", "--jobs", jobs, path], capture_output=True, timeout=600)
        if result.returncode != 0:
            sys.exit(f"--jobs {jobs} exited with {result.returncode}:\n"
                     f"{result.stderr.decode(errors='replace')}")
        with open(path, "rb") as f:
            files.append(f.read())
    if files[0] != files[1]:
        sys.exit("the sheets of --jobs 1 and --jobs 6 differ")
    print(f"--jobs 1 and --jobs 6 wrote the same {len(files[0])} bytes")
