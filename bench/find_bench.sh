#!/usr/bin/env bash
# Times `korva find WORD` over an indexed Swiss-Prot-size FastA file (570,000 UniProt-style entries) beside
# `grep -c -i -w WORD` on the same file, for words from a few hits to a few hundred thousand, warm cache, and
# prints the ratio of each. The goal is korva at most 2x grep at any hit count. Best of RUNS runs, wall and CPU
# (user + system) seconds apart: on a machine other work shares, the CPU seconds compare more fairly.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), RUNS (default 5), WORDS (default
# "finger kinase protein"), WORK (a folder to keep the files in between runs; default a temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-570000}"
runs="${RUNS:-5}"
words="${WORDS:-finger kinase protein}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$(realpath "$build/bin/korva")"
if [ -n "${WORK:-}" ]; then
  work="$WORK"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
fasta="$work/sprot.fasta"
[ -s "$fasta" ] || python3 bench/make_fasta.py "$fasta" "$entries" --style uniprot >/dev/null
[ -s "$work/sprot.NDX" ] || [ -s "$work/sprot.NDX64" ] || "$korva" index "$fasta" >/dev/null
echo "database: $entries entries, $(du -h "$fasta" | cut -f1); load: $(uptime | sed 's/.*load/load/')"

best() {   # "wall cpu": the best of each over $runs runs of a command line, output discarded
  local wall=999999 cpu=999999 secs user sys
  for _ in $(seq "$runs"); do
    # Into a file, not /dev/null: grep stops at its first match when it sees its output thrown away.
    /usr/bin/time -o "$work/time" -f "%e %U %S" bash -c "$1" >"$work/out" 2>&1
    read -r secs user sys <"$work/time"
    wall=$(echo "if ($secs < $wall) $secs else $wall" | bc -l)
    cpu=$(echo "c = $user + $sys; if (c < $cpu) c else $cpu" | bc -l)
  done
  echo "$wall $cpu"
}

cat "$fasta" >/dev/null
printf '%-10s %8s %9s %9s %9s %9s %7s %7s\n' word hits korva_s korva_cpu grep_s grep_cpu wall_x cpu_x
for word in $words; do
  hits=$("$korva" find --db "$fasta" "$word" 2>/dev/null | tail -n +2 | wc -l)
  read -r kw kc <<<"$(best "$korva find --db $fasta $word")"
  read -r gw gc <<<"$(best "grep -c -i -w $word $fasta")"
  printf '%-10s %8d %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f\n' "$word" "$hits" "$kw" "$kc" "$gw" "$gc" \
    "$(echo "$kw / $gw" | bc -l)" "$(echo "$kc / ($gc + 0.001)" | bc -l)"
done
echo "(ratios are korva / grep; the goal is at most 2)"
