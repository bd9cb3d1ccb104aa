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

# Best of three runs, output to /dev/null: wall seconds and CPU seconds (user + system). On a shared machine the
# CPU time is the steadier figure.
best_of_3() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
best = None
for _ in range(3):
    before = os.times()
    start = time.perf_counter()
    subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
    wall = time.perf_counter() - start
    after = os.times()
    cpu = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    if best is None or wall < best[0]:
        best = (wall, cpu)
print("%.3f %.3f" % best)
PY
}

rows=$("$korva" profile --fasta "$fasta" | tail -n +2 | wc -l)
[ "$rows" = "$residues" ] || { echo "korva profile printed $rows rows for $residues residues"; exit 1; }
profile=$(best_of_3 "$korva" profile --fasta "$fasta")
primer=$(best_of_3 "$korva" profile --kind primer --fasta "$fasta")
mass=$(best_of_3 "$korva" mass --fasta "$fasta")
python3 - $profile $primer $mass "$residues" <<'PY'
import sys
pw, pc, rw, rc, mw, mc, residues = map(float, sys.argv[1:])
print("korva profile --fasta (hydrophobicity): %.2f s wall, %.2f s CPU, %.1f M rows per CPU second" % (pw, pc, residues / pc / 1e6))
print("korva profile --kind primer (4 curves): %.2f s wall, %.2f s CPU, %.1f M rows per CPU second" % (rw, rc, 4 * residues / rc / 1e6))
print("korva mass --fasta (reading alone):     %.2f s wall, %.2f s CPU; profile / mass CPU = %.1fx" % (mw, mc, pc / mc))
PY
