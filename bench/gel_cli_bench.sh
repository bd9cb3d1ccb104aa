#!/usr/bin/env bash
# Times `korva gel --fasta` (the gel's database reading: every entry weighed and titrated) over the generated
# 100,000-entry protein FastA file next to EMBOSS pepstats on the same file.
# Environment: KORVA (a korva binary to time; otherwise one is built in KORVA_BUILD_DIR, default build-bench),
# ENTRIES (default 100000), RUNS (default 3, best is kept), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"
if [ -n "${KORVA:-}" ]; then
  korva="$KORVA"
else
  build="${KORVA_BUILD_DIR:-build-bench}"
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
  korva="$build/bin/korva"
fi

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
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

rows=$("$korva" gel --fasta "$fasta" | tail -n +2 | wc -l)
[ "$rows" = "$entries" ] || { echo "korva gel printed $rows rows for $entries entries"; exit 1; }
korva_s=$(best_seconds "$korva" gel --fasta "$fasta")
echo "korva gel --fasta:  ${korva_s} s"
if command -v pepstats >/dev/null; then
  pepstats_s=$(best_seconds pepstats -sequence "$fasta" -outfile "$work/out.pepstats" -auto)
  echo "pepstats:           ${pepstats_s} s"
  python3 -c "import sys; print('pepstats / korva: %.1fx' % (float(sys.argv[1]) / float(sys.argv[2])))" \
    "$pepstats_s" "$korva_s"
else
  echo "pepstats is not installed: korva timed alone"
fi
