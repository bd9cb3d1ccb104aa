#!/usr/bin/env bash
# Times `korva pi --fasta` over a generated 100,000-entry protein FastA file next to EMBOSS pepstats (and iep,
# which computes only the pI and its charge table) on the same file.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 100000), RUNS (default 3, best is
# kept), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"

# The seeded file every FastA benchmark reads, so their times compare.
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

best_seconds() {   # best wall time of RUNS runs of a command, output discarded
  local best=999999 start end
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
    best=$(python3 -c "print('%.3f' % min($best, $end - $start))")
  done
  echo "$best"
}

# korva must have computed every entry, or the time compares nothing.
rows=$("$korva" pi --fasta "$fasta" | tail -n +2 | wc -l)
[ "$rows" = "$entries" ] || { echo "korva pi printed $rows rows for $entries entries"; exit 1; }
korva_s=$(best_seconds "$korva" pi --fasta "$fasta")
echo "korva pi --fasta:   ${korva_s} s"

if command -v pepstats >/dev/null; then
  pepstats_s=$(best_seconds pepstats -sequence "$fasta" -outfile "$work/out.pepstats" -auto)
  echo "pepstats:           ${pepstats_s} s"
  python3 -c "import sys; print('pepstats / korva: %.1fx' % (float(sys.argv[1]) / float(sys.argv[2])))" \
    "$pepstats_s" "$korva_s"
else
  echo "pepstats is not installed: korva timed alone"
fi
if command -v iep >/dev/null; then
  iep_s=$(best_seconds iep -sequence "$fasta" -outfile "$work/out.iep" -auto)
  echo "iep:                ${iep_s} s"
fi
