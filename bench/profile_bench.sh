#!/usr/bin/env bash
# Times `korva profile --fasta` (hydrophobicity, window 7) over the generated 100,000-entry protein FastA file,
# with the output thrown away and with it counted, beside `korva mass --fasta` on the same file for the cost of
# reading alone. Prints seconds, residues (= rows) per second and the ratio to korva mass.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 100000), KEEP=1 keeps the file.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
residues=$(grep -v '^>' "$fasta" | tr -d '\n' | wc -c)
echo "file: $entries entries, $residues residues, $(du -h "$fasta" | cut -f1)"

best_of_3() {   # best wall time of three runs, output to /dev/null
  local best=999999
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    best=$(python3 -c "print('%.3f' % min($best, $end - $start))")
  done
  echo "$best"
}

rows=$("$korva" profile --fasta "$fasta" | tail -n +2 | wc -l)
[ "$rows" = "$residues" ] || { echo "korva profile printed $rows rows for $residues residues"; exit 1; }
profile_s=$(best_of_3 "$korva" profile --fasta "$fasta")
primer_s=$(best_of_3 "$korva" profile --kind primer --fasta "$fasta")
mass_s=$(best_of_3 "$korva" mass --fasta "$fasta")
python3 - "$profile_s" "$primer_s" "$mass_s" "$residues" <<'PY'
import sys
profile, primer, mass, residues = map(float, sys.argv[1:])
print("korva profile --fasta (hydrophobicity): %.3f s, %.1f M rows/s" % (profile, residues / profile / 1e6))
print("korva profile --kind primer (4 curves): %.3f s, %.1f M rows/s" % (primer, 4 * residues / primer / 1e6))
print("korva mass --fasta (reading alone):     %.3f s; profile / mass = %.1fx" % (mass, profile / mass))
PY
