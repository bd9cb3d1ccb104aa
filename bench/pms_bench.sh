#!/usr/bin/env bash
# Times opening a digest search result of 400 proteins from the digest database of a generated Swiss-Prot-size
# FastA file (570,000 entries, trypsin) as the result window opens it: every record re-scored (linear fit with one
# missed cleavage, tryptic rules) with its entry read and its pI computed (`korva pms FILE --optimize`), beside
# `samtools faidx` fetching the same 400 entries in one call. The goal is at most 2x that time. Page cache warm;
# best of three runs each; seconds.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), WORK (a folder to keep the files
# in between runs; default a temporary folder removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-570000}"
command -v samtools >/dev/null || { echo "samtools is not installed"; exit 77; }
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
fasta="$work/sprot.fasta"
[ -s "$fasta" ] || python3 bench/make_fasta.py "$fasta" "$entries" --style uniprot >/dev/null
[ -s "$work/sprot.DA2" ] || "$korva" digestdb "$fasta" --enzyme Trypsin --out "$work/sprot" >/dev/null
[ -s "$fasta.fai" ] || samtools faidx "$fasta"
echo "database: $entries entries, .DA2 $(du -h "$work/sprot.DA2" | cut -f1)"

# A search that fills all 400 slots: 60 peptides of a few proteins and noise, one missed cleavage, min. hits 2.
masses=$(python3 - "$work" <<'PY'
import random, struct, sys
work = sys.argv[1]
rng = random.Random(11)
data = open(f"{work}/sprot.DA2", "rb").read()
ints = struct.unpack(f"<{len(data) // 4}i", data)
peptides, k, p = [], 0, 0
while k < len(ints):
    n = ints[k]
    if p % 50000 == 17:
        peptides += [ints[k + 2 + 2 * i] / 1000 for i in range(n) if 800000 < ints[k + 2 + 2 * i] < 3500000]
    k += 2 + 2 * n
    p += 1
chosen = rng.sample(peptides, min(len(peptides), 50)) + [rng.uniform(800, 3500) for _ in range(30)]
print(" ".join("%.4f" % m for m in chosen))
PY
)
# shellcheck disable=SC2086
"$korva" pmf $masses --db "$work/sprot" --low-mass 0 --high-mass 1000 --overlaps 1 --min-hits 2 --ppm 100 \
  --out "$work/result.pms" >/dev/null 2>&1
rows=$("$korva" pms "$work/result.pms" | tail -n +2 | wc -l)
echo "result: $rows proteins"

# The 400 entries' names as faidx knows them: the first word of the header at each stored offset.
"$korva" pms "$work/result.pms" | tail -n +2 | cut -f10 >"$work/offsets.txt"
python3 - "$fasta" "$work/offsets.txt" >"$work/names.txt" <<'PY'
import sys
with open(sys.argv[1], "rb") as f:
    for line in open(sys.argv[2]):
        f.seek(int(line))
        print(f.readline()[1:].split()[0].decode())
PY

best() {   # best COMMAND...: best wall time of three runs, in seconds
  local b=999 start end t
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    b=$(echo "if ($t < $b) $t else $b" | bc -l)
  done
  echo "$b"
}
cat "$work/sprot.DA2" "$fasta" >/dev/null
open_s=$(best "$korva" pms "$work/result.pms" --optimize)
plain_s=$(best "$korva" pms "$work/result.pms")
# shellcheck disable=SC2046
faidx_s=$(best samtools faidx "$fasta" $(cat "$work/names.txt"))
printf 'open %d records, all optimised with pI: %.3f s\n' "$rows" "$open_s"
printf 'load only (no optimisation):          %.3f s\n' "$plain_s"
printf 'samtools faidx of the same entries:    %.3f s\n' "$faidx_s"
printf 'ratio: %.2f (goal: at most 2)\n' "$(echo "$open_s / $faidx_s" | bc -l)"
