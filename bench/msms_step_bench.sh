#!/usr/bin/env bash
# The spectrum viewer stepping through the first 1,000 spectra of bench/make_mzml.py's 50,000-spectrum mzML (open:
# every spectrum listed; then each read through the index) next to pymzml opening the same file and reading the same
# spectra by their ids through its index.
# Environment: KORVA_BUILD_DIR (default build-bench), BENCH (a korva_bench program to use instead of building one),
# SPECTRA (default 50000), STEPS (default 1000), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
spectra="${SPECTRA:-50000}"
steps="${STEPS:-1000}"
python=/usr/bin/python3   # Debian's pymzml is installed for the system interpreter

bench="${BENCH:-}"
if [ -z "$bench" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korva_bench -j "${KORVA_JOBS:-2}" >/dev/null
  bench="$build/bench/korva_bench"
fi

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "file kept in $work" || trap 'rm -rf "$work"' EXIT
mzml="$work/run.mzML"
$python bench/make_mzml.py "$mzml" "$spectra"
echo "file: $spectra spectra, $(du -h "$mzml" | cut -f1)"

korva_ms=$(KORVA_MSMS_BENCH_FILE="$mzml" "$bench" --benchmark_filter=MsmsViewerOpenAndStep --benchmark_format=csv 2>/dev/null |
  awk -F, '/MsmsViewerOpenAndStep/ { print $3 }')
echo "korva viewer, open + $steps steps: ${korva_ms} ms"

if $python -c "import pymzml" 2>/dev/null; then
  cat >"$work/steps.py" <<'PY'
import sys
import time
import pymzml
path, steps = sys.argv[1], int(sys.argv[2])
best = None
for _ in range(3):
    start = time.perf_counter()
    run = pymzml.run.Reader(path)
    peaks = 0
    for k in range(1, steps + 1):
        spectrum = run[k]   # make_mzml.py numbers its scans from 1: "scan=K"
        peaks += len(spectrum.mz)
    elapsed = (time.perf_counter() - start) * 1000
    best = elapsed if best is None else min(best, elapsed)
print("%.1f" % best)
PY
  py_ms=$($python "$work/steps.py" "$mzml" "$steps")
  echo "pymzml, open + $steps steps:     ${py_ms} ms"
  $python -c "import sys; print('korva %.1fx faster' % (float(sys.argv[1]) / float(sys.argv[2])))" "$py_ms" "$korva_ms"
else
  echo "pymzml is not installed (Debian package python3-pymzml): korva timed alone"
fi
