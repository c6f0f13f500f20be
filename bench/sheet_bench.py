#!/usr/bin/env python3
"""Contact sheets against the cores: 256 cells of 256 x 256 with the default --jobs and with
--jobs 1, 4, 8 and 15, and 15 separate exporters over the same seeds started at once, side
by side in one hyperfine run. Prints a Markdown table of cells per second.

    python3 bench/sheet_bench.py [BUILD_DIR]
"""

import json
import os
import shlex
import subprocess
import sys
import tempfile

BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
EXPORTER = os.path.abspath(os.path.join(BUILD, "zelkrin-export"))
CELLS, SIZE, FIRST, PROCESSES = 256, "256x256", 100, 15


def sheet(jobs, out):
    return f"{shlex.quote(EXPORTER)} -q --seed {FIRST} --count {CELLS} --size {SIZE} --jobs {jobs} {out}"


def separate_processes(out):
    """The same seeds split into PROCESSES ranges, an exporter for each, all at once."""
    parts = []
    for i in range(PROCESSES):
        start, end = i * CELLS // PROCESSES, (i + 1) * CELLS // PROCESSES
        parts.append(f"{shlex.quote(EXPORTER)} -q --seed {FIRST + start} --count {end - start} "
                     f"--size {SIZE} --jobs 1 {out}-{i}.png &")
    return "bash -c " + shlex.quote(" ".join(parts) + " wait")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        runs = [(f"`--jobs {j}`", sheet(j, os.path.join(tmp, f"j{j}.png"))) for j in (1, 4, 8, 15)]
        default = sheet(1, os.path.join(tmp, "default.png")).replace(" --jobs 1", "")
        runs.append((f"the default, `--jobs {(os.cpu_count() + 1) // 2}`", default))
        runs.append((f"{PROCESSES} separate processes", separate_processes(os.path.join(tmp, "p"))))
        report = os.path.join(tmp, "report.json")
        subprocess.run(["hyperfine", "-N", "--warmup", "2", "--runs", "10", "--export-json", report,
                        *[command for _, command in runs]], check=True, stdout=subprocess.DEVNULL)
        with open(report) as f:
            results = json.load(f)["results"]
    one = results[0]["median"]
    print(f"| {CELLS} cells of {SIZE} | time (median) | cells/s | against `--jobs 1` |")
    print("|---|---|---|---|")
    for (name, _), result in zip(runs, results):
        median = result["median"]
        print(f"| {name} | {median * 1e3:.0f} ms | {CELLS / median:.0f} | {one / median:.2f} |")


if __name__ == "__main__":
    main()
