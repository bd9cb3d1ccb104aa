#!/usr/bin/env bash
# Times the database conversions beside independent programs doing the same work on seeded files of ENTRIES
# generated proteins (default 100,000; a flat file with feature lines and entries past 450 lines, and FastA with
# LF line ends), warm cache, with each program's peak memory (/usr/bin/time -v):
#   korva dbconvert swissprot   vs  seqret -sequence swiss::IN -outseq fasta::OUT     goal: 4x faster
#   korva dbconvert other       vs  seqkit seq -w 60 -u                                goal: within 1.5x
#   korva dbconvert crlf        vs  unix2dos -n                                        goal: within 2x
#   korva dbfilter              vs  seqkit fx2tab -n -l -C D ... -C R                  goal: within 1.5x
# Then korva alone on a 4x file: its peak memory should stay flat.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES, RUNS (default 3), WORK (keeps generated files).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-100000}"
runs="${RUNS:-3}"

if [ ! -x "$build/bin/korva" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
fi
korva="$(cd "$build/bin" && pwd)/korva"

work="${WORK:-}"
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
flat="$work/flat.dat"
fasta="$work/plain.fasta"
[ -s "$flat" ] || python3 bench/make_fasta.py "$flat" "$entries" --style flat
[ -s "$fasta" ] || python3 bench/make_fasta.py "$fasta" "$entries"
echo "files: $entries entries; flat $(du -h "$flat" | cut -f1), FastA $(du -h "$fasta" | cut -f1)"

seconds() {   # mean wall seconds of a command over $runs runs after one warm-up
  hyperfine --warmup 1 --runs "$runs" --export-json "$work/h.json" --output=null "$1" >/dev/null
  python3 -c "import json,sys; r=json.load(open(sys.argv[1]))['results'][0]; print('%.3f' % r['mean'])" "$work/h.json"
}
peak_mb() {
  /usr/bin/time -v bash -c "$1" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {printf "%.0f\n", $2 / 1024}'
}
counts=""
for letter in D N T S E Q P G A V C M I L Y F K H W R; do counts="$counts -C $letter"; done

pairs=(
  "swissprot|$korva dbconvert swissprot $flat --out $work/SW|seqret -sequence swiss::$flat -outseq fasta::$work/seqret.fa|4x faster"
  "other|$korva dbconvert other $fasta --out $work/other.SEQ|seqkit seq -w 60 -u $fasta -o $work/seqkit.fa|1.5x"
  "crlf|cp $fasta $work/c.fa && $korva dbconvert crlf $work/c.fa|cp $fasta $work/u.fa && unix2dos -q $work/u.fa|2x"
  "filter|$korva dbfilter $fasta --out $work/kept.fa|seqkit fx2tab -n -l $counts $fasta -o $work/tab.txt|1.5x"
)
printf '%-10s %9s %7s %12s %7s %8s  %s\n' task korva_s MB other_s MB ratio goal
for pair in "${pairs[@]}"; do
  IFS='|' read -r name ours theirs goal <<<"$pair"
  program=${theirs%% *}
  if ! command -v "$program" >/dev/null; then echo "$name: $program not installed"; continue; fi
  a=$(seconds "$ours"); b=$(seconds "$theirs")
  printf '%-10s %9s %7s %12s %7s %8s  %s\n' "$name" "$a" "$(peak_mb "$ours")" "$b" "$(peak_mb "$theirs")" \
    "$(python3 -c "print('%.2f' % ($a / $b))")" "korva/other, goal $goal"
done

big="$work/big.dat"
for _ in 1 2 3 4; do cat "$flat"; done >"$big"
echo "flat file x4 ($(du -h "$big" | cut -f1)): korva swissprot peak $(peak_mb "$korva dbconvert swissprot $big --out $work/BIG") MB"
