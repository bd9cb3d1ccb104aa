#!/usr/bin/env bash
# Times `korva charge --fasta --step 0.1` over 4,000 generated peptides next to EMBOSS iep -step 0.1 on the same
# file (both print the charge every tenth of a pH unit for every peptide).
# Environment: KORVA (a korva binary to time; otherwise one is built in KORVA_BUILD_DIR, default build-bench), ENTRIES (default 4000), RUNS (default 5, best is kept),
# KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
entries="${ENTRIES:-4000}"
runs="${RUNS:-5}"

source bench/lib.sh
korva=$(korva_for_bench)

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/peptides.fasta"

# Seeded peptides of a digest's lengths (6 to 40 residues) and a protein database's residue frequencies.
python3 - "$fasta" "$entries" <<'PY'
import random, sys
freq = {"A": 8.25, "R": 5.53, "N": 4.06, "D": 5.45, "C": 1.37, "Q": 3.93, "E": 6.75, "G": 7.07, "H": 2.27,
        "I": 5.96, "L": 9.66, "K": 5.84, "M": 2.42, "F": 3.86, "P": 4.70, "S": 6.56, "T": 5.34, "W": 1.08,
        "Y": 2.92, "V": 6.87}
rng = random.Random(39)
letters, weights = list(freq), list(freq.values())
with open(sys.argv[1], "w") as out:
    for i in range(int(sys.argv[2])):
        out.write(">pep%d\n%s\n" % (i, "".join(rng.choices(letters, weights, k=rng.randint(6, 40)))))
PY
echo "file: $entries peptides"

rows=$("$korva" charge --fasta "$fasta" --step 0.1 | tail -n +2 | wc -l)
[ "$rows" = "$((entries * 141))" ] || { echo "korva charge printed $rows rows for $entries peptides"; exit 1; }
korva_s=$(best_seconds "$korva" charge --fasta "$fasta" --step 0.1)
echo "korva charge --step 0.1: ${korva_s} s"
if command -v iep >/dev/null; then
  iep_s=$(best_seconds iep -sequence "$fasta" -step 0.1 -outfile "$work/out.iep" -auto)
  echo "iep -step 0.1:           ${iep_s} s"
  print_ratio "iep / korva" "$iep_s" "$korva_s"
else
  echo "iep is not installed: korva timed alone"
fi
