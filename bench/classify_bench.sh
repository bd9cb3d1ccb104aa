#!/bin/bash
# korva match --classify over 200 proteins (20 families of 10, each a make_fasta.py protein and nine copies
# mutated at three residues) and 300 measured masses, beside the sum of 200 single `korva match` runs of the same
# masses (the goal: at most 1.1x). No other program does this search; PeptideIndexer's time on the proteins'
# tryptic peptides is given for scale where it is installed.
# Usage: bench/classify_bench.sh [runs]   (from the repository root; KORVA=path/to/korva to skip the build)
set -euo pipefail
source bench/lib.sh
runs=${1:-3}
KORVA=$(korva_for_bench)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_fasta.py "$work/base.fasta" 20 >/dev/null
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rng = random.Random(57)
names, seqs = [], []
for line in open(work + "/base.fasta"):
    line = line.strip()
    if line.startswith(">"):
        names.append(line[1:].split()[0]); seqs.append("")
    elif line:
        seqs[-1] += line
with open(work + "/families.fasta", "w") as out:
    for name, s in zip(names, seqs):
        for k in range(10):
            t = list(s)
            if k:
                for _ in range(3):
                    t[rng.randrange(len(t))] = rng.choice("ACDEFGHIKLMNPQRSTVWY")
            out.write(">%s_%d\n%s\n" % (name, k, "".join(t)))
# 300 masses: tryptic peptides of the base proteins ([M+H]+ near 500-3500), some at random.
mono = {"G": 57.02146, "A": 71.03711, "S": 87.03203, "P": 97.05276, "V": 99.06841, "T": 101.04768, "C": 103.00919,
        "L": 113.08406, "I": 113.08406, "N": 114.04293, "D": 115.02694, "Q": 128.05858, "K": 128.09496,
        "E": 129.04259, "M": 131.04049, "H": 137.05891, "F": 147.06841, "R": 156.10111, "Y": 163.06333,
        "W": 186.07931}
masses = []
for s in seqs:
    piece = ""
    for i, r in enumerate(s):
        piece += r
        if r in "KR" and (i + 1 == len(s) or s[i + 1] != "P"):
            if all(c in mono for c in piece):
                m = sum(mono[c] for c in piece) + 19.01784
                if 500 < m < 3500:
                    masses.append(m)
            piece = ""
rng.shuffle(masses)
masses = masses[:270] + [rng.uniform(500, 3500) for _ in range(300 - min(270, len(masses)))]
open(work + "/masses.txt", "w").write("".join("%.5f\n" % m for m in masses[:300]))
PY
split -l 2 -d -a 3 "$work/families.fasta" "$work/one_"
common=(--masses "$work/masses.txt" --rule '/K/R-\P' --tolerance 20ppm)
classify=$(best_seconds "$KORVA" match --fasta "$work/families.fasta" "${common[@]}" --classify)
singles() { for f in "$work"/one_*; do "$KORVA" match --fasta "$f" "${common[@]}" >/dev/null; done; }
single=$(best_seconds singles)
plain=$(best_seconds "$KORVA" match --fasta "$work/families.fasta" "${common[@]}")
echo "korva match --classify, 200 proteins x 300 masses: ${classify} s"
echo "200 single korva match runs:                      ${single} s"
echo "one korva match run over all 200 (no --classify):  ${plain} s"
print_ratio "classify / singles" "$classify" "$single"
print_ratio "classify / one plain run" "$classify" "$plain"
if command -v Digestor >/dev/null && command -v PeptideIndexer >/dev/null; then
  Digestor -in "$work/families.fasta" -out "$work/peptides.idXML" -missed_cleavages 0 -min_length 1 >/dev/null 2>&1
  indexer=$(best_seconds PeptideIndexer -in "$work/peptides.idXML" -fasta "$work/families.fasta" \
    -out "$work/out.idXML" -enzyme:specificity none -missing_decoy_action silent)
  echo "PeptideIndexer on the same proteins' tryptic peptides (for scale): ${indexer} s"
fi
