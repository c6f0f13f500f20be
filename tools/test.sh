#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, property and real-window
# tests with g++, then the unit tests again and the clipper fuzzer with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer. Arguments go to ctest (e.g. -L unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=$(nproc)
bash "$root/tools/install-deps.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"

CC=clang CXX=clang++ cmake -S "$root" -B "$build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELKRIN_SANITIZE=ON -DZELKRIN_E2E=OFF -DZELKRIN_BENCH=OFF >/dev/null
cmake --build "$build-sanitize" -j "$jobs"
ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs" "$@"
