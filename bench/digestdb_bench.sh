#!/usr/bin/env bash
# Times `korva digestdb --enzyme Trypsin` beside OpenMS Digestor (no missed cleavages, peptides to a FastA
# file; Digestor computes no masses) on a generated Swiss-Prot-size FastA file, with the peak memory of each.
# The goal is korva at least 5x faster, its memory flat in the size of the database.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 100000), KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"
work="$(mktemp -d)"
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries" --style uniprot
echo "database: $entries entries, $(du -h "$fasta" | cut -f1)"
measure() {   # label command...
  local label="$1"
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr"; exit 1; }
  read -r seconds kib <"$work/time"
  printf '%-10s %8.2f s  %8d KiB peak\n' "$label" "$seconds" "$kib"
}
measure korva "$korva" digestdb "$fasta" --enzyme Trypsin --out "$work/tryptic"
if command -v Digestor >/dev/null; then
  measure Digestor Digestor -in "$fasta" -out "$work/peptides.fasta" -missed_cleavages 0 -min_length 1 \
    -max_length 100000 -enzyme Trypsin
else
  echo "Digestor is not installed: timing korva alone"
fi
