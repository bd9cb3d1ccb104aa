#!/usr/bin/env bash
# Times `korva pi --fasta` over a generated 100,000-entry protein FastA file next to EMBOSS pepstats (and iep,
# which computes only the pI and its charge table) on the same file.
# Environment: KORVA (a korva binary to time; otherwise one is built in KORVA_BUILD_DIR, default build-bench), ENTRIES (default 100000), RUNS (default 3, best is
# kept), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"

source bench/lib.sh
korva=$(korva_for_bench)

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"

# The seeded file every FastA benchmark reads, so their times compare.
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

# korva must have computed every entry, or the time compares nothing.
rows=$("$korva" pi --fasta "$fasta" | tail -n +2 | wc -l)
[ "$rows" = "$entries" ] || { echo "korva pi printed $rows rows for $entries entries"; exit 1; }
korva_s=$(best_seconds "$korva" pi --fasta "$fasta")
echo "korva pi --fasta:   ${korva_s} s"

if command -v pepstats >/dev/null; then
  pepstats_s=$(best_seconds pepstats -sequence "$fasta" -outfile "$work/out.pepstats" -auto)
  echo "pepstats:           ${pepstats_s} s"
  print_ratio "pepstats / korva" "$pepstats_s" "$korva_s"
else
  echo "pepstats is not installed: korva timed alone"
fi
if command -v iep >/dev/null; then
  iep_s=$(best_seconds iep -sequence "$fasta" -outfile "$work/out.iep" -auto)
  echo "iep:                ${iep_s} s"
fi
