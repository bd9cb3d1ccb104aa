#!/usr/bin/env bash
# Times `korva cleavage --fasta` (eight enzyme slots, statistics and the counters of each) on a generated FastA
# file beside eight OpenMS Digestor runs without missed cleavages, one per slot's enzyme, on the same file. The
# goal is korva at least 5x faster. Best of RUNS runs (default 1).
# Environment: KORVA (a korva binary; else an engine-only Release build, see lib.sh), ENTRIES (default 100000),
# RUNS, KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
entries="${ENTRIES:-100000}"
runs="${RUNS:-1}"
korva=$(korva_for_bench)

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "files kept in $work" || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

ours=$(best_seconds "$korva" cleavage --fasta "$fasta")
echo "korva cleavage, 8 slots: ${ours} s"
if ! command -v Digestor >/dev/null; then
  echo "Digestor is not installed: korva alone"
  exit 0
fi
digest_all() {
  for enzyme in Trypsin Chymotrypsin Lys-C Arg-C Asp-N/B V8-DE V8-E CNBr; do
    Digestor -in "$fasta" -out "$work/digestor.fasta" -missed_cleavages 0 -min_length 1 -max_length 100000 \
      -enzyme "$enzyme" -no_progress || return 1
  done
}
theirs=$(best_seconds digest_all)
echo "Digestor, 8 runs: ${theirs} s"
print_ratio "Digestor / korva" "$theirs" "$ours"
