#!/usr/bin/env bash
# Times the mass-defect study of `korva compare --defect` on a generated list of 1,000,000 peptide masses against
# a Python script binning the same lines by the same formulas (scripts/compare_defect.py --bins-only). The goal is
# korva at least 10x faster. Environment: KORVA (a built korva), KORVA_BUILD_DIR, LINES (1000000), runs (3).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
lines="${LINES:-1000000}"
runs="${runs:-3}"
korva=$(korva_for_bench)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/masses.txt" "$lines" <<'PY'
import random, sys
path, count = sys.argv[1], int(sys.argv[2])
g = random.Random(7)
with open(path, "w") as f:
    f.writelines("P%d\t%d\t%.6f\n" % (k, g.randint(1, 9), g.uniform(300, 4100)) for k in range(count))
PY
korva_s=$(best_seconds "$korva" compare --defect "$work/masses.txt" --read "$lines")
python_s=$(best_seconds python3 scripts/compare_defect.py --bins-only --keep "$work/masses.txt" --lines "$lines")
echo "korva compare --defect: ${korva_s} s"
echo "Python, same bins:      ${python_s} s"
print_ratio "Python / korva compare --defect (goal: at least 10x)" "$python_s" "$korva_s"
