#!/usr/bin/env bash
# Times `korva mass --fasta` over a generated 100,000-entry protein FastA file against the time
# `seqkit fx2tab -n -l` takes just to read the same file (name and length only), and prints the ratio.
# The goal is under 2x. Uses hyperfine when installed, else the shell's own timing (best of 5).
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 100000), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"

# The seeded file every FastA benchmark reads, so their times compare.
python3 bench/make_fasta.py "$fasta" "$entries"
size=$(du -h "$fasta" | cut -f1)
residues=$(grep -v '^>' "$fasta" | tr -d '\n' | wc -c)
echo "file: $entries entries, $residues residues, $size"

korva_cmd="$korva mass --fasta $fasta"
seqkit_cmd="seqkit fx2tab -n -l $fasta"
if ! command -v seqkit >/dev/null; then
  echo "seqkit is not installed: timing korva alone"
  seqkit_cmd=""
fi

seconds() {   # mean seconds of a command
  local cmd="$1"
  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs 5 --export-json "$work/h.json" --output=null "$cmd" >/dev/null
    python3 -c "import json,sys; print('%.4f' % json.load(open(sys.argv[1]))['results'][0]['mean'])" "$work/h.json"
  else
    local best=999999
    for _ in 1 2 3 4 5; do
      local start end
      start=$(date +%s.%N); $cmd >/dev/null; end=$(date +%s.%N)
      best=$(python3 -c "print('%.4f' % min($best, $end - $start))")
    done
    echo "$best"
  fi
}

# Both must have read every entry, or the times compare nothing.
rows=$($korva_cmd | tail -n +2 | wc -l)
[ "$rows" = "$entries" ] || { echo "korva mass printed $rows rows for $entries entries"; exit 1; }

korva_s=$(seconds "$korva_cmd")
echo "korva mass --fasta:     ${korva_s} s"
if [ -n "$seqkit_cmd" ]; then
  seqkit_s=$(seconds "$seqkit_cmd")
  echo "seqkit fx2tab -n -l:    ${seqkit_s} s"
  python3 -c "import sys; r=float(sys.argv[1])/float(sys.argv[2]); print('ratio: %.2fx (goal: under 2x)' % r)" \
    "$korva_s" "$seqkit_s"
fi
