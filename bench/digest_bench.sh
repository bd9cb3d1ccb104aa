#!/usr/bin/env bash
# Times `korva digest --fasta` beside OpenMS Digestor on a generated 100,000-entry protein FastA file: trypsin,
# 0 and 2 missed cleavages, both writing their peptides to a file. korva prints start, end, missed cleavages,
# sequence and the two masses (which Digestor does not compute); the default columns (m/z, pI, charge,
# retention, hydrophobicity as well) are timed too. Before timing, the peptides of both are checked to be the
# same multiset. The goal is korva at least 5x faster. Best of RUNS runs (default 3), wall-clock and CPU (user +
# system) seconds apart: on a machine other work shares, the CPU seconds compare more fairly.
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

best() {   # "wall cpu": the best wall-clock and the best CPU seconds of a command line over $runs runs
  local wall=999999 cpu=999999 times
  for _ in $(seq "$runs"); do
    /usr/bin/time -o "$work/time" -f "%e %U %S" bash -c "$1" >/dev/null 2>&1
    times=$(tail -n 1 "$work/time")
    wall=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($wall, float(t[0])))" x "$times")
    cpu=$(python3 -c "import sys; t = sys.argv[2].split(); print('%.2f' % min($cpu, float(t[1]) + float(t[2])))" x "$times")
  done
  echo "$wall $cpu"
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
  read -r korva_w korva_c <<< "$(best "$korva_cmd")"
  read -r full_w full_c <<< "$(best "$full_cmd")"
  echo "korva digest (start,end,missed,sequence,masses): ${korva_w} s wall, ${korva_c} s CPU"
  echo "korva digest (default columns):                  ${full_w} s wall, ${full_c} s CPU"
  if [ "$have_digestor" = 1 ]; then
    read -r digestor_w digestor_c <<< "$(best "$digestor_cmd")"
    echo "Digestor:                                        ${digestor_w} s wall, ${digestor_c} s CPU"
    python3 -c "import sys; dw, dc, kw, kc, fw, fc = map(float, sys.argv[1:]); \
print('ratio, lean columns:    %.1fx wall, %.1fx CPU (goal: at least 5x)' % (dw / kw, dc / kc)); \
print('ratio, default columns: %.1fx wall, %.1fx CPU' % (dw / fw, dc / fc))" \
      "$digestor_w" "$digestor_c" "$korva_w" "$korva_c" "$full_w" "$full_c"
  fi
done
