#!/usr/bin/env bash
# Builds the benchmarks in Release into build-bench/ and runs them; arguments go to the benchmark program
# (for example --benchmark_filter=StringMass).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva_bench -j "${KORVA_JOBS:-2}"
"$build/bench/korva_bench" "$@"
