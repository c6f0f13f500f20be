"""Runs every benchmark under its own Xvfb and prints the figures as a Markdown table.

Usage: run_benchmarks.py BUILD_DIR [OUTPUT.md]   (a chart of the ratios goes beside it as .svg)
Figures are medians over repeated runs; each ratio is against a baseline run in the same
command, alternately with the program.
"""

import json
import os
import platform
import statistics
import subprocess
import sys

BUILD = os.path.abspath(sys.argv[1])
os.environ["ZELKRIN_VIEWER"] = os.path.join(BUILD, "zelkrin")
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "support"))
from harness import Display, Viewer  # noqa: E402

OUTPUT = sys.argv[2] if len(sys.argv) > 2 else None
VIEWER = os.path.join(BUILD, "zelkrin")
BENCH = os.path.join(BUILD, "bench")
SHIM = os.path.join(BENCH, "libexit_on_first_swap.so")
ROUNDS = int(os.environ.get("BENCH_ROUNDS", "5"))


def google_benchmark(binary, env, repetitions):
    out = subprocess.run(
        [binary, f"--benchmark_repetitions={repetitions}", "--benchmark_format=json",
         "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"],
        env=env, check=True, capture_output=True, text=True).stdout
    medians = {}
    for row in json.loads(out)["benchmarks"]:
        if row.get("aggregate_name") == "median":
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[row["time_unit"]]
            medians[row["run_name"]] = row["real_time"] * scale
    return medians


STARTUP_PROGRAMS = {
    "viewer": VIEWER,
    "baseline": os.path.join(BENCH, "minimal_window"),
    "menu": os.path.join(BENCH, "minimal_window_menu"),
    "lit": os.path.join(BENCH, "minimal_window_lit"),
}


def startup_times(env):
    """Medians of hyperfine runs, the programs alternating round by round."""
    times = {name: [] for name in STARTUP_PROGRAMS}
    for _ in range(ROUNDS):
        for name, binary in STARTUP_PROGRAMS.items():
            report = os.path.join(BUILD, f"hyperfine-{name}.json")
            subprocess.run(["hyperfine", "-N", "--warmup", "2", "--runs", "10", "--export-json",
                            report, f"env LD_PRELOAD={SHIM} {binary}"],
                           env=env, check=True, capture_output=True)
            with open(report) as f:
                times[name] += json.load(f)["results"][0]["times"]
    return {name: statistics.median(values) for name, values in times.items()}


def peak_rss_kb(env):
    result = subprocess.run(["/usr/bin/time", "-v", "env", f"LD_PRELOAD={SHIM}", VIEWER],
                            env=env, capture_output=True, text=True)
    for line in result.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1])
    raise RuntimeError("no peak resident size reported")


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def regeneration_growth_kb(display):
    """Resident size of the real viewer after 50, 1,050 and 2,050 `r` presses."""
    viewer = Viewer(display)
    try:
        pid = viewer.process.pid
        sizes = []
        for count in (50, 1000, 1000):
            viewer.key("--repeat", str(count), "--delay", "1", "r")
            viewer.settle()
            sizes.append(rss_kb(pid))
        return sizes
    finally:
        viewer.close()


def ratio_chart(rows):
    """A bar per ratio against a baseline, with its goal marked, as an SVG document."""
    bars = [(name, float(ratio), goal) for name, _, _, ratio, goal in rows if ratio]
    width, left, bar, gap = 760, 330, 22, 12
    height = 40 + len(bars) * (bar + gap)
    scale = (width - left - 40) / 1.6
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
             'font-family="sans-serif" font-size="12">',
             f'<rect width="{width}" height="{height}" fill="white"/>']
    for i in range(0, 17, 2):
        x = left + scale * i / 10
        parts.append(f'<line x1="{x}" y1="20" x2="{x}" y2="{height - 10}" stroke="#ddd"/>')
        parts.append(f'<text x="{x}" y="14" text-anchor="middle">{i / 10:.1f}</text>')
    for i, (name, ratio, goal) in enumerate(bars):
        y = 30 + i * (bar + gap)
        label = name.replace("`", "").replace("…", "...")
        parts.append(f'<text x="{left - 8}" y="{y + 15}" text-anchor="end">{label}</text>')
        parts.append(f'<rect x="{left}" y="{y}" width="{scale * ratio}" height="{bar}" '
                     'fill="#7a5fa8"/>')
        parts.append(f'<text x="{left + scale * ratio + 4}" y="{y + 15}">{ratio:.2f}</text>')
        if goal:
            gx = left + scale * float(goal.split()[-1])
            parts.append(f'<line x1="{gx}" y1="{y - 3}" x2="{gx}" y2="{y + bar + 3}" '
                         'stroke="#c0392b" stroke-width="3"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


EXPORTER = os.path.join(BUILD, "zelkrin-export")
SHEET_CELLS = 256


def hyperfine_medians(commands):
    """Median seconds of each command, the commands alternating round by round."""
    times = [[] for _ in commands]
    for _ in range(ROUNDS):
        for i, command in enumerate(commands):
            report = os.path.join(BUILD, "hyperfine-export.json")
            subprocess.run(["hyperfine", "-N", "--warmup", "1", "--runs", "3", "--export-json",
                            report, command], check=True, capture_output=True)
            with open(report) as f:
                times[i] += json.load(f)["results"][0]["times"]
    return [statistics.median(t) for t in times]


def exporter_rows():
    """Contact-sheet cells per second on one thread and on all; one far generation."""
    out = os.path.join(BUILD, "bench-sheet.png")
    sheet = f"{EXPORTER} -q --seed 100 --count {SHEET_CELLS} --size 256x256"
    one, every = hyperfine_medians([f"{sheet} --jobs 1 {out}", f"{sheet} {out}"])
    glb = os.path.join(BUILD, "bench.glb")
    near, far = hyperfine_medians([f"{EXPORTER} -q --seed 5 {glb}",
                                   f"{EXPORTER} -q --seed 5 --generation 1000000 {glb}"])
    cores = os.cpu_count()
    return [
        (f"Contact sheet, {SHEET_CELLS} cells of 256 × 256, `--jobs` {cores} against 1",
         f"{SHEET_CELLS / every:.0f} cells/s", f"{SHEET_CELLS / one:.0f} cells/s",
         f"{every / one:.2f}", "≤ 0.25"),
        ("One `.glb` at `--generation 1000000`, against generation 1", f"{far * 1e3:.0f} ms",
         f"{near * 1e3:.0f} ms", f"{far / near:.2f}", ""),
    ]


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    mesa = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libgl1-mesa-dri"],
                          capture_output=True, text=True).stdout
    return f"{model}, {os.cpu_count()} cores, {platform.system()} {platform.release()}, Mesa {mesa} (llvmpipe on Xvfb)"


def main():
    rows = []
    model = google_benchmark(os.path.join(BENCH, "model_bench"), dict(os.environ), 10)
    rows.append(("Geometry per generation (own work, GL stubbed)",
                 f"{model['generation'] * 1e3:.3f} ms", "", "", ""))
    # The whole cap as the lists get it (the grid's field, then both passes), per facet.
    facets = 2 * 64 * 31
    rows.append(("Geometry per clipped cap facet, as the lists are compiled",
                 f"{model['clippedCap'] * 1e9 / facets:.0f} ns", "", "", ""))
    skip, grow = model["skipGeneration"], model["growGeneration"]
    rows.append(("Skipping a generation, against growing it in full", f"{skip * 1e9:.0f} ns",
                 f"{grow * 1e9:.0f} ns", f"{skip / grow:.2f}", "≤ 0.33"))
    rows += exporter_rows()

    display = Display("1920x1200x24")
    try:
        window = google_benchmark(os.path.join(BENCH, "window_bench"), display.env, 10)

        def ratio_row(name, program, baseline, goal):
            r = window[program] / window[baseline]
            rows.append((name, f"{window[program] * 1e3:.2f} ms",
                         f"{window[baseline] * 1e3:.2f} ms", f"{r:.2f}", f"≤ {goal}"))

        ratio_row("Regeneration, `r` to the next finished frame", "regenerate",
                  "regenerateBaseline", 1.05)
        ratio_row("Frame while dragging, 640 × 480", "dragFrame/640/480",
                  "dragFrameBaseline/640/480", 1.1)
        ratio_row("Frame while dragging, 1920 × 1080", "dragFrame/1920/1080",
                  "dragFrameBaseline/1920/1080", 1.1)
        start = startup_times(display.env)
        base = start["baseline"]
        rows.append(("Start-up to the first swapped frame", f"{start['viewer'] * 1e3:.1f} ms",
                     f"{base * 1e3:.1f} ms", f"{start['viewer'] / base:.2f}", "≤ 1.1"))
        rows.append(("… the baseline with the middle-button menu", f"{start['menu'] * 1e3:.1f} ms",
                     f"{base * 1e3:.1f} ms", f"{start['menu'] / base:.2f}", ""))
        rows.append(("… and with one lit triangle", f"{start['lit'] * 1e3:.1f} ms",
                     f"{base * 1e3:.1f} ms", f"{start['lit'] / base:.2f}", ""))
        rows.append(("Peak resident size at the first frame",
                     f"{peak_rss_kb(display.env) / 1024:.1f} MiB", "", "", ""))
        warm, first, second = regeneration_growth_kb(display)
        rows.append(("Resident size growth over 1,000 regenerations, then the next 1,000",
                     f"{(first - warm) / 1024:+.1f} MiB, {(second - first) / 1024:+.1f} MiB",
                     f"{warm / 1024:.1f} MiB after 50", "", "none beyond noise"))
    finally:
        display.close()

    lines = [f"Machine: {machine()}.", "",
             "| Figure | Program | Baseline | Ratio | Goal |", "|---|---|---|---|---|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    text = "\n".join(lines) + "\n"
    print(text)
    if OUTPUT:
        with open(OUTPUT, "w") as f:
            f.write(text)
        with open(os.path.splitext(OUTPUT)[0] + ".svg", "w") as f:
            f.write(ratio_chart(rows))


if __name__ == "__main__":
    main()
