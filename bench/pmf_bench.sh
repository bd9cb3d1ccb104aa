#!/usr/bin/env bash
# Times `korva pmf` (peptide mass fingerprinting) with 10, 50 and 300 masses on 1 and 2 threads over the digest
# database of a generated Swiss-Prot-size FastA file (570,000 entries, trypsin), with the page cache warm, beside
# `cat BASE.DA2 >/dev/null`, the time to stream the file once. The goal is a search in at most 10x that time.
# Prints seconds and peak memory of each run. Masses are tryptic peptides of proteins of the database, a few
# mDa off, plus random noise masses.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), WORK (a folder to keep the files
# in between runs; default a temporary folder removed at the end).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
entries="${ENTRIES:-570000}"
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
[ -s "$fasta" ] || python3 bench/make_fasta.py "$fasta" "$entries" >/dev/null
[ -s "$work/sprot.DA2" ] || "$korva" digestdb "$fasta" --enzyme Trypsin --out "$work/sprot" >/dev/null
echo "database: $entries entries, .DA2 $(du -h "$work/sprot.DA2" | cut -f1)"

# Mass lists: peptides of 800..3500 Da of every 10,000th protein, shifted by up to 5 mDa, and noise.
python3 - "$work" <<'PY'
import random, struct, sys
work = sys.argv[1]
rng = random.Random(7)
data = open(f"{work}/sprot.DA2", "rb").read()
ints = struct.unpack(f"<{len(data) // 4}i", data)
peptides, k, p = [], 0, 0
while k < len(ints):
    n = ints[k]
    if p % 10000 == 17:
        peptides += [ints[k + 2 + 2 * i] / 1000 for i in range(n) if 800000 < ints[k + 2 + 2 * i] < 3500000]
    k += 2 + 2 * n
    p += 1
for count in (10, 50, 300):
    chosen = [m + rng.uniform(-0.005, 0.005) for m in rng.sample(peptides, min(len(peptides), count * 4 // 5))]
    chosen += [rng.uniform(800, 3500) for _ in range(count - len(chosen))]
    with open(f"{work}/masses{count}.txt", "w") as f:
        f.write("\n".join("%.4f" % m for m in chosen) + "\n")
PY

# On a shared machine the wall time moves with the load; the CPU time (user + system) beside it moves less.
cat "$work/sprot.DA2" >/dev/null
best=999
bestcpu=999
for _ in 1 2 3; do
  /usr/bin/time -f "%e %U %S" -o "$work/time" cat "$work/sprot.DA2" >/dev/null
  read -r secs user sys <"$work/time"
  best=$(echo "if ($secs < $best) $secs else $best" | bc -l)
  cpu=$(echo "$user + $sys" | bc -l)
  bestcpu=$(echo "if ($cpu < $bestcpu) $cpu else $bestcpu" | bc -l)
done
printf 'cat .DA2                      %8.3f s wall %6.3f s cpu\n' "$best" "$bestcpu"
for count in 10 50 300; do
  for threads in 1 2; do
    /usr/bin/time -f "%e %M %U %S" -o "$work/time" "$korva" pmf --db "$work/sprot" --threads "$threads" --ppm 20 \
      --min-tolerance 0.005 --score-mode 2 --low-mass 0 --high-mass 100000 - <"$work/masses$count.txt" \
      >"$work/out" 2>"$work/err" || { cat "$work/err"; exit 1; }
    read -r secs kib user sys <"$work/time"
    printf 'pmf %3d masses, %d thread(s) %8.3f s wall %6.3f s cpu  %5.1fx cat  %7d KiB peak  (%s)\n' "$count" "$threads" \
      "$secs" "$(echo "$user + $sys" | bc -l)" "$(echo "$secs / $best" | bc -l)" "$kib" \
      "$(sed -n 2p "$work/out" | cut -f2,3,5,6)"
  done
done
