#!/usr/bin/env bash
# Times `korva exclusion` (trypsin, --partial, charges 1..4, one sorted and thinned list written with --out) on a
# generated 10,000-entry protein FastA file beside the same list made with OpenMS: Digestor's peptides, then
# MassCalculator's m/z of each at charges 1..4 (-format mz_only). The plain proteins carry no modification, so
# --partial adds nothing there; a second korva run with Oxidation fixed on every M times the partial forms too.
# Best of RUNS runs (default 3), wall-clock and CPU seconds. The goal is korva at least 10x faster.
# Environment: KORVA (a korva to time instead of building one), KORVA_BUILD_DIR (default build-bench), ENTRIES
# (default 10000), RUNS, KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
entries="${ENTRIES:-10000}"
runs="${RUNS:-3}"
korva=$(korva_for_bench)

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "files kept in $work" || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

best() {   # "wall cpu" of a command line, best of $runs runs
  local wall=999999 cpu=999999 times
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f "%e %U %S" bash -c "$1" >/dev/null 2>&1
    times=$(tail -n 1 "$work/time")
    wall=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($wall, float(t[0])))" x "$times")
    cpu=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($cpu, float(t[1]) + float(t[2])))" x "$times")
  done
  echo "$wall $cpu"
}

korva_cmd="$korva exclusion --fasta $fasta --enzyme Trypsin --mass-range 0-1000000 --partial --charges 1,2,3,4 \
--format 2 --out $work/korva.txt > $work/korva.tsv"
oxidised_cmd="$korva exclusion --fasta $fasta --enzyme Trypsin --mass-range 0-1000000 --fixed Oxidation --partial \
--charges 1,2,3,4 --format 2 --out $work/korva_ox.txt > $work/korva_ox.tsv"
openms_cmd="Digestor -in $fasta -out $work/digestor.fasta -missed_cleavages 0 -min_length 1 -max_length 100000 -enzyme Trypsin -no_progress \
&& awk '/^>/ { if (s != \"\") print s; s = \"\"; next } { s = s \$0 } END { if (s != \"\") print s }' $work/digestor.fasta \
> $work/peptides.tsv && MassCalculator -in $work/peptides.tsv -out $work/mz.csv -charge 1 2 3 4 -format mz_only"

read -r korva_w korva_c <<< "$(best "$korva_cmd")"
echo "korva exclusion:                 ${korva_w} s wall, ${korva_c} s CPU, $(wc -l < "$work/korva.txt") lines"
read -r ox_w ox_c <<< "$(best "$oxidised_cmd")"
echo "korva exclusion, oxidised M:     ${ox_w} s wall, ${ox_c} s CPU, $(wc -l < "$work/korva_ox.txt") lines"
if command -v Digestor >/dev/null && command -v MassCalculator >/dev/null; then
  read -r openms_w openms_c <<< "$(best "$openms_cmd")"
  echo "Digestor + MassCalculator:       ${openms_w} s wall, ${openms_c} s CPU, $(wc -l < "$work/peptides.tsv") peptides, $(wc -l < "$work/mz.csv") m/z lines"
  python3 -c "import sys; ow, oc, kw, kc = map(float, sys.argv[1:]); \
print('ratio: %.1fx wall, %.1fx CPU (goal: at least 10x)' % (ow / kw, oc / kc))" "$openms_w" "$openms_c" "$korva_w" "$korva_c"
else
  echo "OpenMS TOPP is not installed: korva timed alone"
fi
