#!/usr/bin/env bash
# Rewrites the stored call streams of the golden test (tests/app/golden/) from the
# current generator. The viewer's lists are fixed: when the golden test fails, the change
# that made it fail is what needs mending. Run this only for a deliberate change of the
# lists, and say so in its commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKRIN_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target golden_writer
"$build/tests/golden_writer" "$root/tests/app/golden"
