#!/usr/bin/env bash
# Times `korva protmass` over the digest database of a generated Swiss-Prot-size FastA file (570,000 entries,
# trypsin), page cache warm, beside `cat BASE.DA2 >/dev/null`. The search reads only the protein masses, so the
# goal is at most 2x the time to stream the file once. Best of three runs each.
# Environment: KORVA_BUILD_DIR (default build-bench), ENTRIES (default 570000), WORK (a folder kept between runs;
# default a temporary folder removed at the end).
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

best() {   # best wall time of three runs of "$@"
  local b=999 secs
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>&1 || true
    secs=$(cat "$work/time" | tail -1)
    b=$(echo "if ($secs < $b) $secs else $b" | bc -l)
  done
  echo "$b"
}
cat "$work/sprot.DA2" >/dev/null
streamed=$(best cat "$work/sprot.DA2")
searched=$(best "$korva" protmass 45000 --precision 50 --db "$work/sprot")
echo "cat .DA2: ${streamed}s  korva protmass: ${searched}s  ratio $(echo "scale=2; $searched / $streamed" | bc -l) (goal <= 2)"
