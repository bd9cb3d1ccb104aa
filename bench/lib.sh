# Sourced by the command-line benchmarks, from the repository's root.

# The korva binary to time: $KORVA when set, else an engine-only Release build in $KORVA_BUILD_DIR (default
# build-bench), brought up to date here.
korva_for_bench() {
  if [ -n "${KORVA:-}" ]; then echo "$KORVA"; return; fi
  local build="${KORVA_BUILD_DIR:-build-bench}"
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
  echo "$build/bin/korva"
}

# The best wall time of $runs runs of a command, output discarded.
best_seconds() {
  local best=999999 start end
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
    best=$(python3 -c "print('%.3f' % min($best, $end - $start))")
  done
  echo "$best"
}

# "THEIRS / OURS: N.Nx" for two times.
print_ratio() {
  python3 -c "import sys; print('%s: %.1fx' % (sys.argv[1], float(sys.argv[2]) / float(sys.argv[3])))" "$1" "$2" "$3"
}
