#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit, property and real-process
# tests with g++; then, with clang under AddressSanitizer and UndefinedBehaviorSanitizer,
# the unit tests again, the clipper fuzzer, and the exporter's OBJ files compared byte for
# byte with the g++ build's (clang built for x86-64-v3, with FMA, where the CPU has it);
# then, with clang under ThreadSanitizer, what runs on several threads.
# Arguments (e.g. -L unit) select tests of the g++ tree, and only that tree is built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=$(nproc)
bash "$root/tools/install-deps.sh" run-packages.txt test-packages.txt

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELKRIN_TESTS=ON \
  -DZELKRIN_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target all tests benchmarks
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
[ $# -eq 0 ] || exit 0

march=""
if /lib64/ld-linux-x86-64.so.2 --help 2>/dev/null | grep -q 'x86-64-v3 (supported'; then
  march=-march=x86-64-v3
else
  echo "This CPU has no x86-64-v3 (FMA, AVX2): the clang build is compared without them."
fi
CC=clang CXX=clang++ cmake -S "$root" -B "$build-sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$march" -DZELKRIN_SANITIZE=ON -DZELKRIN_TESTS=ON -DZELKRIN_E2E=OFF \
  -DZELKRIN_REFERENCE_EXPORT="$build/zelkrin-export" >/dev/null
cmake --build "$build-sanitize" -j "$jobs" --target all tests
ctest --test-dir "$build-sanitize" --output-on-failure -j "$jobs"

CC=clang CXX=clang++ cmake -S "$root" -B "$build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZELKRIN_TSAN=ON -DZELKRIN_TESTS=ON -DZELKRIN_E2E=OFF >/dev/null
cmake --build "$build-tsan" -j "$jobs" --target mesh_tests render_tests library_tests zelkrin-export
ctest --test-dir "$build-tsan" --output-on-failure -j "$jobs" -L threads
