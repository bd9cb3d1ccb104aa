#!/usr/bin/env bash
# A mass list file of 100 blocks (50 masses each) searched in one `korva pmf --pml` run, beside the same 100
# searches as 100 single `korva pmf --masses` runs, on the digest database of a generated Swiss-Prot-size FastA
# file. The goal: the block run adds under 10 % to the single runs' time (it should rather save the start-ups).
# Prints both times and the searches per minute.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), DB (the base of an existing digest
# database to use instead of making one), WORK (a folder kept between runs), BLOCKS (default 100), THREADS
# (korva pmf --threads; default 0, one per core, as the workbench searches).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-570000}"
blocks="${BLOCKS:-100}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$(realpath "$build/bin/korva")"
if [ -n "${WORK:-}" ]; then
  work="$WORK"
  mkdir -p "$work"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
db="${DB:-$work/sprot}"
if [ ! -s "$db.DA2" ]; then
  [ -s "$work/sprot.fasta" ] || python3 bench/make_fasta.py "$work/sprot.fasta" "$entries" >/dev/null
  "$korva" digestdb "$work/sprot.fasta" --enzyme Trypsin --out "$db" >/dev/null
fi
echo "database: $db.DA2 $(du -h "$db.DA2" | cut -f1)"

# Blocks of tryptic peptides (800..3500 Da, a few mDa off) of proteins spread over the database, and noise.
python3 - "$db.DA2" "$work" "$blocks" <<'PY'
import random, struct, sys
da2, work, blocks = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(11)
data = open(da2, "rb").read()
ints = struct.unpack(f"<{len(data) // 4}i", data)
proteins, k = [], 0
while k < len(ints):
    n = ints[k]
    if len(proteins) < 5000 and rng.random() < 0.02:
        proteins.append([ints[k + 2 + 2 * i] / 1000 for i in range(n) if 800000 < ints[k + 2 + 2 * i] < 3500000])
    k += 2 + 2 * n
proteins = [p for p in proteins if len(p) >= 8]
with open(f"{work}/blocks.pml", "w") as pml:
    for b in range(blocks):
        masses = [m + rng.uniform(-0.005, 0.005) for m in rng.choice(proteins)[:30]]
        masses += [rng.uniform(800, 3500) for _ in range(50 - len(masses))]
        text = "\n".join("%.4f" % m for m in masses) + "\n"
        pml.write(f">sample_{b + 1}\n" + text)
        open(f"{work}/block{b + 1}.txt", "w").write(text)
PY

common=(--db "$db" --ppm 20 --min-tolerance 0.005 --low-mass 0 --high-mass 100000 --threads "${THREADS:-0}")
cat "$db.DA2" >/dev/null
start=$(date +%s.%N)
"$korva" pmf "${common[@]}" --pml "$work/blocks.pml" >"$work/blocks.out" 2>"$work/blocks.err"
blockSecs=$(echo "$(date +%s.%N) - $start" | bc -l)
start=$(date +%s.%N)
for b in $(seq 1 "$blocks"); do
  "$korva" pmf "${common[@]}" --masses "$work/block$b.txt" >"$work/single$b.out" 2>/dev/null
done
singleSecs=$(echo "$(date +%s.%N) - $start" | bc -l)
# The same proteins ranked first either way.
for b in $(seq 1 "$blocks"); do
  diff <(awk -F'\t' -v b="sample_$b" 'NR > 1 && $1 == b { print $3 }' "$work/blocks.out") \
       <(awk -F'\t' 'NR > 1 { print $2 }' "$work/single$b.out") >/dev/null || { echo "block $b differs"; exit 1; }
done
printf '%d blocks, one --pml run   %8.2f s  %6.1f searches/min\n' "$blocks" "$blockSecs" "$(echo "$blocks * 60 / $blockSecs" | bc -l)"
printf '%d single runs             %8.2f s  %6.1f searches/min\n' "$blocks" "$singleSecs" "$(echo "$blocks * 60 / $singleSecs" | bc -l)"
printf 'added by the block run     %+7.1f %%\n' "$(echo "($blockSecs - $singleSecs) * 100 / $singleSecs" | bc -l)"
