#!/usr/bin/env bash
# Installs what is missing, builds with optimisation, and runs the benchmarks on a virtual
# display. Prints a table of figures (also written to build/bench-results.md); it passes
# or fails nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bash "$root/tools/install-deps.sh" run-packages.txt test-packages.txt
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKRIN_TESTS=ON -DZELKRIN_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target all benchmarks
python3 "$root/bench/run_benchmarks.py" "$build" "$build/bench-results.md"
