#!/usr/bin/env bash
# Times `korva dotplot` beside EMBOSS dotmatcher on two random 10,000-residue proteins, window 13, cut-off 120
# (dotmatcher's PAM250 threshold 120 - 8 x 13 = 16), both writing their dots to a file, and `korva dotplot --pgm`
# for the whole picture at once. Prints the best of three wall times and the ratio.
# Environment: KORVA (a korva binary; else an engine-only Release build, see lib.sh), LENGTH (default 10000).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
korva=$(korva_for_bench)
length="${LENGTH:-10000}"
runs=3
command -v dotmatcher >/dev/null || { echo "dotmatcher missing; skipped"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$length" <<'PY'
import random, sys
rng = random.Random(50)
for name in ("x", "y"):
    with open(f"{sys.argv[1]}/{name}.fasta", "w") as f:
        f.write(f">{name}\n" + "".join(rng.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(int(sys.argv[2]))) + "\n")
PY
cat "$work/x.fasta" "$work/y.fasta" >"$work/pair.fasta"

dots=$("$korva" dotplot --fasta "$work/pair.fasta" --window 13 --cutoff 120 | tail -n +2 | wc -l)
echo "two random $length-residue proteins, window 13, cut-off 120: $dots dots"
theirs=$(best_seconds dotmatcher -asequence "$work/x.fasta" -bsequence "$work/y.fasta" -matrixfile EPAM250 \
  -windowsize 13 -threshold 16 -graph data -goutfile "$work/dm" -auto)
ours=$(best_seconds "$korva" dotplot --fasta "$work/pair.fasta" --window 13 --cutoff 120)
picture=$(best_seconds "$korva" dotplot --fasta "$work/pair.fasta" --window 13 --cutoff 120 --pgm "$work/p.pgm")
echo "dotmatcher -graph data: $theirs s"
echo "korva dotplot (rows):   $ours s"
echo "korva dotplot --pgm (rows and picture): $picture s"
print_ratio "dotmatcher / korva dotplot" "$theirs" "$ours"
