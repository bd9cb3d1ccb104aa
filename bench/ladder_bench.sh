#!/usr/bin/env bash
# Times `korva ladder` on 10,000 tryptic peptides of the generated benchmark proteins against OpenMS
# MassCalculator weighing every prefix and suffix of the same peptides (the same masses, one input file each).
# The goal is korva at least 10x faster. Environment: KORVA (a built korva), KORVA_BUILD_DIR, PEPTIDES (10000),
# runs (3).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
peptides="${PEPTIDES:-10000}"
runs="${runs:-3}"
korva=$(korva_for_bench)
command -v MassCalculator >/dev/null || { echo "MassCalculator is not installed"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_fasta.py "$work/proteins.fasta" 2000
# Tryptic peptides of 6 to 30 residues (after K or R, not before P), the first $peptides of them.
python3 - "$work/proteins.fasta" "$peptides" "$work/peptides.fasta" "$work/fragments.tsv" <<'PY'
import re, sys
source, wanted, out, fragments = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
peptides, sequence = [], []
def cut(protein):
    for p in re.sub(r"(?<=[KR])(?!P)", "\n", protein).split("\n"):
        if 6 <= len(p) <= 30 and re.fullmatch("[ACDEFGHIKLMNPQRSTVWY]+", p):
            peptides.append(p)
for line in open(source):
    if line.startswith(">"):
        cut("".join(sequence)); sequence = []
    else:
        sequence.append(line.strip())
cut("".join(sequence))
peptides = peptides[:wanted]
open(out, "w").write("".join(">p%d\n%s\n" % (k, p) for k, p in enumerate(peptides)))
with open(fragments, "w") as f:
    for p in peptides:
        for k in range(len(p), 0, -1):
            f.write("%s\t0\n" % p[:k])
        for j in range(1, len(p)):
            f.write("%s\t0\n" % p[j:])
print("%d peptides, %d fragments" % (len(peptides), sum(2 * len(p) - 1 for p in peptides)))
PY
korva_s=$(best_seconds "$korva" ladder --mono --cys reduced --fasta "$work/peptides.fasta")
theirs_s=$(best_seconds MassCalculator -in "$work/fragments.tsv" -format mass_only)
echo "korva ladder:    ${korva_s} s"
echo "MassCalculator:  ${theirs_s} s"
print_ratio "MassCalculator / korva ladder (goal: at least 10x)" "$theirs_s" "$korva_s"
