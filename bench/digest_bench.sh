#!/usr/bin/env bash
# Times `korva digest --fasta` beside OpenMS Digestor on a generated 100,000-entry protein FastA file: trypsin,
# 0 and 2 missed cleavages, both writing their peptides to a file. korva prints start, end, missed cleavages,
# sequence and the two masses (which Digestor does not compute); the default columns (m/z, pI, charge,
# retention, hydrophobicity as well) are timed too. Before timing, the peptides of both are checked to be the
# same multiset. The goal is korva at least 5x faster. Best of RUNS runs (default 3).
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 100000), RUNS, KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "files kept in $work" || trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(du -h "$fasta" | cut -f1)"

best() {   # best wall-clock seconds of a command line over $runs runs
  local best=999999 start end
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); bash -c "$1" >/dev/null 2>&1; end=$(date +%s.%N)
    best=$(python3 -c "print('%.3f' % min($best, $end - $start))")
  done
  echo "$best"
}

lean="start,end,missed,sequence,average,monoisotopic"
have_digestor=1
command -v Digestor >/dev/null || { echo "Digestor is not installed: timing korva alone"; have_digestor=0; }

for missed in 0 2; do
  echo "--- trypsin, $missed missed cleavages"
  korva_cmd="$korva digest --fasta $fasta --enzyme Trypsin --missed $missed --columns $lean > $work/korva.tsv"
  full_cmd="$korva digest --fasta $fasta --enzyme Trypsin --missed $missed > $work/korva_full.tsv"
  digestor_cmd="Digestor -in $fasta -out $work/digestor.fasta -missed_cleavages $missed -min_length 1 \
-max_length 100000 -enzyme Trypsin -no_progress"
  if [ "$have_digestor" = 1 ]; then
    bash -c "$korva_cmd"
    bash -c "$digestor_cmd" >/dev/null
    # The same peptides, each as often, or the times compare nothing.
    tail -n +2 "$work/korva.tsv" | cut -f4 | sort > "$work/korva.sorted"
    awk '/^>/ { if (s != "") print s; s = ""; next } { s = s $0 } END { if (s != "") print s }' \
      "$work/digestor.fasta" | sort > "$work/digestor.sorted"
    if ! cmp -s "$work/korva.sorted" "$work/digestor.sorted"; then
      echo "the peptides differ from Digestor's"; exit 1
    fi
    echo "peptides: $(wc -l < "$work/korva.sorted") (the same multiset as Digestor's)"
  fi
  korva_s=$(best "$korva_cmd")
  full_s=$(best "$full_cmd")
  echo "korva digest (start,end,missed,sequence,masses): ${korva_s} s"
  echo "korva digest (default columns):                  ${full_s} s"
  if [ "$have_digestor" = 1 ]; then
    digestor_s=$(best "$digestor_cmd")
    echo "Digestor:                                        ${digestor_s} s"
    python3 -c "import sys; d, k, f = map(float, sys.argv[1:]); \
print('ratio: %.1fx with the lean columns, %.1fx with the default ones (goal: at least 5x)' % (d / k, d / f))" \
      "$digestor_s" "$korva_s" "$full_s"
  fi
done
