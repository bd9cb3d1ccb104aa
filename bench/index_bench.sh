#!/usr/bin/env bash
# Times `korva index` on a seeded Swiss-Prot-size FastA file (570,000 UniProt-style entries, ~280 MB) beside
# `samtools faidx` and `makeblastdb -dbtype prot -parse_seqids` on the same file, warm cache, and prints each
# program's peak memory (/usr/bin/time -v). Then korva alone on a 10x file, to show its memory stays flat.
# Goals: korva at most 2x faidx and at least 5x faster than makeblastdb.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), BIG_ENTRIES (default 10x that,
# 0 skips the large file), RUNS (default 3), WORK (a folder to keep the generated files in between runs).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-570000}"
big_entries="${BIG_ENTRIES:-$((entries * 10))}"
runs="${RUNS:-3}"

if [ ! -x "$build/bin/korva" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
fi
korva="$(cd "$build/bin" && pwd)/korva"

work="${WORK:-}"
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
fasta="$work/swissprot_size.fasta"
[ -s "$fasta" ] || python3 bench/make_fasta.py "$fasta" "$entries" --style uniprot
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

seconds() {   # mean wall seconds of a command over $runs runs after one warm-up
  local cmd="$1"
  if command -v hyperfine >/dev/null; then
    hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" --output=null "$cmd" >/dev/null
    python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.2f' % r['mean'])" "$work/h.json"
  else
    local best=999999 start end
    for _ in $(seq "$runs"); do
      start=$(date +%s.%N); bash -c "$cmd" >/dev/null 2>&1; end=$(date +%s.%N)
      best=$(python3 -c "print(min($best, $end - $start))")
    done
    printf '%.2f\n' "$best"
  fi
}
peak_mb() {   # peak resident memory in MB of one run
  /usr/bin/time -v bash -c "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {printf "%.0f\n", $2 / 1024}'
}

declare -A cmd
cmd[korva]="$korva index $fasta"
command -v samtools >/dev/null && cmd[faidx]="rm -f $fasta.fai; samtools faidx $fasta"
command -v makeblastdb >/dev/null && cmd[makeblastdb]="makeblastdb -in $fasta -dbtype prot -parse_seqids -out $work/blastdb"

declare -A took
printf '%-12s %10s %10s\n' program seconds peak_MB
for name in korva faidx makeblastdb; do
  [ -n "${cmd[$name]:-}" ] || { echo "$name: not installed"; continue; }
  took[$name]=$(seconds "${cmd[$name]}")
  printf '%-12s %10s %10s\n' "$name" "${took[$name]}" "$(peak_mb "${cmd[$name]}")"
done
[ -n "${took[faidx]:-}" ] && python3 -c "print('korva / faidx: %.2f (goal <= 2)' % (${took[korva]} / ${took[faidx]}))"
[ -n "${took[makeblastdb]:-}" ] &&
  python3 -c "print('makeblastdb / korva: %.1f (goal >= 5)' % (${took[makeblastdb]} / ${took[korva]}))"

if [ "$big_entries" != 0 ]; then
  big="$work/big.fasta"
  [ -s "$big" ] || python3 bench/make_fasta.py "$big" "$big_entries" --style uniprot
  echo "large file: $big_entries entries, $(du -h "$big" | cut -f1)"
  /usr/bin/time -v "$korva" index "$big" 2>"$work/big.time" >/dev/null
  awk -F': ' '/Elapsed/ {print "korva: " $2 " wall"} /Maximum resident/ {printf "korva peak: %.0f MB\n", $2 / 1024}' \
    "$work/big.time"
fi
