#!/usr/bin/env bash
# Times `korva motif` beside `seqkit locate` with one pattern ("N?T" / "N.T") on a generated 100,000-entry protein
# FastA file, both writing their rows to a file; the match sets are checked to agree first. Best of RUNS runs
# (default 3), wall-clock and CPU seconds. Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES, RUNS.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"
command -v seqkit >/dev/null || { echo "seqkit is not installed"; exit 0; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

"$korva" motif 'N?T' --fasta "$fasta" | tail -n +2 | cut -f1,3,4 | sort >"$work/k"
seqkit locate -t protein -r -P -j 1 -p 'N.T' "$fasta" | tail -n +2 | cut -f1,5,6 | sort >"$work/s"
cmp -s "$work/k" "$work/s" && echo "matches agree: $(wc -l <"$work/k")" || { echo "matches differ"; exit 1; }

best() {
  local wall=999999 cpu=999999 times
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f "%e %U %S" bash -c "$1" >/dev/null 2>&1
    times=$(tail -n 1 "$work/time")
    wall=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($wall, float(t[0])))" x "$times")
    cpu=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($cpu, float(t[1]) + float(t[2])))" x "$times")
  done
  echo "$wall $cpu"
}
echo "korva motif (wall cpu):   $(best "'$korva' motif 'N?T' --fasta '$fasta' > '$work/out'")"
echo "seqkit locate -j 1:       $(best "seqkit locate -t protein -r -P -j 1 -p 'N.T' '$fasta' > '$work/out'")"
echo "seqkit locate (default):  $(best "seqkit locate -t protein -r -P -p 'N.T' '$fasta' > '$work/out'")"
