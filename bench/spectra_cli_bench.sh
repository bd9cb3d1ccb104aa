#!/usr/bin/env bash
# Times `korva peaks --all` (every peak of every spectrum as TSV) on a generated zlib mzML of SPECTRA spectra next
# to OpenMS FileConverter writing the same file as MGF, and pymzml reading it into the same TSV; then one spectrum
# by number (--spectrum 1, the middle and the last) with its wall time and peak memory, which must not grow with
# the position.
# Environment: KORVA_BUILD_DIR (default build-bench), SPECTRA (default 50000), PEAKS (default 100), RUNS (default 3,
# best kept), KEEP=1 keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${KORVA_BUILD_DIR:-build-bench}"
spectra="${SPECTRA:-50000}"
peaks="${PEAKS:-100}"
runs="${RUNS:-3}"
python=/usr/bin/python3   # Debian's pymzml is installed for the system interpreter

cmake -S . -B "$build" -G Ninja -DKORVA_ENGINE_ONLY=ON -DKORVA_TESTS=OFF -DKORVA_BENCH=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korva -j "${KORVA_JOBS:-2}" >/dev/null
korva="$build/bin/korva"

work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] && echo "files kept in $work" || trap 'rm -rf "$work"' EXIT
mzml="$work/run.mzML"
$python bench/make_mzml.py "$mzml" "$spectra" "$peaks"
echo "file: $spectra spectra of $peaks peaks, zlib, indexed, $(du -h "$mzml" | cut -f1)"

best_seconds() {   # best wall time of RUNS runs of a command, output discarded
  local best=999999 start end
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N); "$@" >/dev/null 2>&1; end=$(date +%s.%N)
    best=$($python -c "print('%.3f' % min($best, $end - $start))")
  done
  echo "$best"
}
ratio() { $python -c "import sys; print('%.1fx' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }

# korva must have printed every peak, or the time compares nothing.
rows=$("$korva" peaks --all "$mzml" | tail -n +2 | wc -l)
[ "$rows" = "$((spectra * peaks))" ] || { echo "korva printed $rows peaks, the file holds $((spectra * peaks))"; exit 1; }
korva_s=$(best_seconds "$korva" peaks --all "$mzml")
echo "korva peaks --all (TSV):        ${korva_s} s"

if command -v FileConverter >/dev/null; then
  fc_s=$(best_seconds FileConverter -in "$mzml" -out "$work/run.mgf" -no_progress)
  echo "FileConverter to MGF:           ${fc_s} s   (korva $(ratio "$fc_s" "$korva_s") faster)"
else
  echo "FileConverter is not installed (Debian package topp): korva timed alone"
fi
if $python -c "import pymzml" 2>/dev/null; then
  cat >"$work/pymzml_tsv.py" <<'PY'
import sys
import pymzml
out = sys.stdout
out.write("spectrum\tmz\tintensity\n")
for k, spectrum in enumerate(pymzml.run.Reader(sys.argv[1]), start=1):
    for mz, i in zip(spectrum.mz, spectrum.i):
        out.write("%d\t%.6f\t%.4f\n" % (k, mz, i))
PY
  py_s=$(RUNS=1 best_seconds $python "$work/pymzml_tsv.py" "$mzml")
  echo "pymzml to TSV:                  ${py_s} s   (korva $(ratio "$py_s" "$korva_s") faster)"
fi

for n in 1 $((spectra / 2)) "$spectra"; do
  read -r seconds kb < <(/usr/bin/time -f "%e %M" "$korva" peaks --spectrum "$n" "$mzml" 2>&1 >/dev/null | tail -1)
  echo "korva peaks --spectrum $n:    ${seconds} s, ${kb} KB peak memory"
done
gzip -k "$mzml"
read -r seconds kb < <(/usr/bin/time -f "%e %M" "$korva" peaks --spectrum "$spectra" "$mzml.gz" 2>&1 >/dev/null | tail -1)
echo "gzipped, --spectrum $spectra (stream): ${seconds} s, ${kb} KB peak memory"
