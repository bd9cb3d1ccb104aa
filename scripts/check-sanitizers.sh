#!/usr/bin/env bash
# Builds the engine libraries, the command line and their tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build"
cd "$build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$(nproc)"
