#!/usr/bin/env bash
# Times `korva composition` over 10,000 generated proteins, every computed position written, beside seqkit
# cutting the same windows (sliding -W 2h+1 -s 1) and counting their residues (fx2tab -C for each of the twenty),
# which is only the counting half of the index; and `korva simspec` (trypsin, no missed cleavages, Cys reduced)
# beside OpenMS Digestor followed by MassCalculator at charge 1 on the same file. Goals: at least 5x and 10x.
# Environment: KORVA (a built korva), KORVA_BUILD_DIR, ENTRIES (10000), runs (3).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/lib.sh
entries="${ENTRIES:-10000}"
runs="${runs:-3}"
korva=$(korva_for_bench)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fasta="$work/proteins.fasta"
python3 bench/make_fasta.py "$fasta" "$entries"
echo "file: $entries entries, $(grep -v '>' "$fasta" | tr -d '\n' | wc -c) residues"

# A ten-residue peptide and one extra residue either side: windows of 2 x (1 + 5) + 1 = 13.
target="D=1.5,T=0.5,S=1,E=1,G=1,A=1,V=1,L=2,K=1"
width=13
rows=$("$korva" composition --fasta "$fasta" --target "$target" --extra 1 | tail -n +2 | wc -l)
echo "korva composition: $rows rows"
ours=$(best_seconds "$korva" composition --fasta "$fasta" --target "$target" --extra 1)
echo "korva composition: $ours s"
if command -v seqkit >/dev/null; then
  columns=""
  for r in D N T S E Q P G A V C M I L Y F K H W R; do columns="$columns -C $r"; done
  windows=$(seqkit sliding -W $width -s 1 "$fasta" | seqkit fx2tab -n $columns | wc -l)
  echo "seqkit sliding | fx2tab: $windows windows"
  theirs=$(best_seconds bash -c "seqkit sliding -W $width -s 1 '$fasta' | seqkit fx2tab -n $columns")
  echo "seqkit sliding | fx2tab: $theirs s"
  print_ratio "composition: seqkit / korva" "$theirs" "$ours"
else
  echo "seqkit is not installed: korva alone"
fi

ours=$(best_seconds "$korva" simspec --fasta "$fasta" --enzyme Trypsin --cys reduced --mono)
echo "korva simspec: $ours s, $("$korva" simspec --fasta "$fasta" --enzyme Trypsin --cys reduced --mono | tail -n +2 | wc -l) sticks"
if command -v Digestor >/dev/null && command -v MassCalculator >/dev/null; then
  openms() {
    Digestor -in "$fasta" -out "$work/peptides.fasta" -missed_cleavages 0 -min_length 1 -max_length 100000 \
      -enzyme Trypsin >/dev/null 2>&1
    # One peptide a line: the FastA output wraps long ones.
    awk '/^>/ { if (s != "") print s; s = ""; next } { s = s $0 } END { if (s != "") print s }' \
      "$work/peptides.fasta" > "$work/peptides.tsv"
    MassCalculator -in "$work/peptides.tsv" -out "$work/mz.csv" -charge 1 -format table >/dev/null 2>&1
  }
  start=$(date +%s.%N); openms; end=$(date +%s.%N)
  echo "Digestor + MassCalculator: $(($(wc -l < "$work/mz.csv") - 1)) peptides"
  theirs=$(python3 -c "print('%.3f' % ($end - $start))")
  for _ in $(seq 2 "$runs"); do
    start=$(date +%s.%N); openms; end=$(date +%s.%N)
    theirs=$(python3 -c "print('%.3f' % min($theirs, $end - $start))")
  done
  echo "Digestor + MassCalculator: $theirs s"
  print_ratio "simspec: OpenMS / korva" "$theirs" "$ours"
else
  echo "Digestor or MassCalculator is not installed: korva alone"
fi
