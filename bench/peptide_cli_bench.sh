#!/usr/bin/env bash
# Times `korva peptide` over the tryptic peptides of the generated benchmark proteins (100,000 by default) next to
# OpenMS MassCalculator weighing the same peptides (-in peptides.tsv -charge 0). korva computes more per peptide
# (formula, both masses, charge, two pI, retention, Bull-Breese sum); MassCalculator the monoisotopic mass alone.
# Environment: KORVA (a korva binary to time; otherwise one is built in KORVA_BUILD_DIR, default build-bench),
# PEPTIDES (default 100000), RUNS (default 3, best is kept), KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
peptides="${PEPTIDES:-100000}"
runs="${RUNS:-3}"

source bench/lib.sh
korva=$(korva_for_bench)

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

python3 bench/make_fasta.py "$work/proteins.fasta" 5000
# Tryptic peptides of 4 to 40 residues, in file order, until there are enough.
python3 - "$work/proteins.fasta" "$peptides" >"$work/peptides.tsv" <<'EOF'
import re, sys
wanted, count, protein = int(sys.argv[2]), 0, []
def cut(sequence):
    global count
    for piece in re.findall(r".*?[KR](?!P)|.+$", sequence):
        if 4 <= len(piece) <= 40 and count < wanted:
            print(piece)
            count += 1
for line in open(sys.argv[1]):
    if line.startswith(">"):
        cut("".join(protein))
        protein = []
    else:
        protein.append(line.strip())
cut("".join(protein))
EOF
echo "peptides: $(wc -l <"$work/peptides.tsv")"

rows=$("$korva" peptide - <"$work/peptides.tsv" | tail -n +2 | wc -l)
[ "$rows" = "$(wc -l <"$work/peptides.tsv")" ] || { echo "korva peptide printed $rows rows"; exit 1; }
start=$(date +%s.%N)
best=999999
for _ in $(seq "$runs"); do
  start=$(date +%s.%N); "$korva" peptide - <"$work/peptides.tsv" >/dev/null; end=$(date +%s.%N)
  best=$(python3 -c "print('%.3f' % min($best, $end - $start))")
done
korva_s=$best
echo "korva peptide:   ${korva_s} s"

if command -v MassCalculator >/dev/null; then
  calc_s=$(best_seconds MassCalculator -in "$work/peptides.tsv" -charge 0 -out "$work/masses.csv")
  echo "MassCalculator:  ${calc_s} s"
  print_ratio "MassCalculator / korva" "$calc_s" "$korva_s"
else
  echo "MassCalculator is not installed: korva timed alone"
fi
