#!/usr/bin/env bash
# Builds the engine libraries, the command line and their tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests. The tree (build-clang) also holds the fuzz targets of fuzz-smoke.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clang-tree.sh
cmake --build "$build"
cd "$build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)"
