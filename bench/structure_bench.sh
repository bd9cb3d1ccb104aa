#!/usr/bin/env bash
# Times `korva structure` beside EMBOSS garnier and `korva antigenic --predict a` beside EMBOSS antigenic on a
# generated protein FastA file (10,000 entries unless ENTRIES says otherwise), all writing to a file. Best of RUNS
# runs (default 3), wall seconds, and the ratios. Environment: KORVA (a binary to time) or KORVA_BUILD_DIR, ENTRIES,
# RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
entries="${ENTRIES:-10000}"
runs="${RUNS:-3}"
korva=$(korva_for_bench)
for tool in garnier antigenic; do
  command -v "$tool" >/dev/null || { echo "EMBOSS $tool is not installed"; exit 0; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

structure=$(best_seconds bash -c "'$korva' structure --fasta '$fasta' > '$work/k1'")
garnier=$(best_seconds garnier -sequence "$fasta" -idc 0 -outfile "$work/g" -auto)
antigenic=$(best_seconds bash -c "'$korva' antigenic --predict a --fasta '$fasta' > '$work/k2'")
emboss=$(best_seconds antigenic -sequence "$fasta" -minlen 7 -outfile "$work/a" -auto)
echo "korva structure: $structure s, garnier: $garnier s"
print_ratio "garnier / korva structure" "$garnier" "$structure"
echo "korva antigenic --predict a: $antigenic s, antigenic: $emboss s"
print_ratio "antigenic / korva antigenic" "$emboss" "$antigenic"
