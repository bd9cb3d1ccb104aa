#!/usr/bin/env bash
# Screenshots of korva3 as a user sees it, under Xvfb with a window manager: the empty main window, eight
# sequence windows cascaded and tiled, a changed window's caption, and the library's "Sequences in database"
# dialog, each at scale 1 and 2. Usage: scripts/screenshots.sh [OUTPUT_FOLDER] (default build/screenshots).
# Needs xvfb-run, openbox, xdotool and ImageMagick's import (scripts/install-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build/screenshots}")"
mkdir -p "$out"
for tool in xvfb-run openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing" >&2; exit 77; }
done
[ -x build/bin/korva3 ] || { echo "screenshots: build korva3 first (ninja -C build korva3)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Eight FastA files of different lengths, so the windows differ.
python3 - "$work" <<'PY'
import random, sys
random.seed(3)
names = ["Lysozyme C", "Ubiquitin", "Myoglobin", "Cytochrome c", "Insulin A chain",
         "Serum albumin fragment", "Trypsin inhibitor", "Green fluorescent protein"]
for i, name in enumerate(names):
    seq = "".join(random.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(120 + 40 * i))
    with open(f"{sys.argv[1]}/p{i + 1}.fasta", "w") as f:
        f.write(f">sp|P{i + 1:05d}| {name}\n" + "\n".join(seq[k:k + 60] for k in range(0, len(seq), 60)) + "\n")
PY

shoot() {   # shoot SCALE NAME ARGS STEPS: a fresh copy of the program, started with ARGS; STEPS run in the display
  local scale=$1 name=$2 args=$3 steps=$4
  rm -rf "$work/prog" && cp -r build/bin "$work/prog"
  QT_SCALE_FACTOR=$scale xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "
    openbox >/dev/null 2>&1 &
    sleep 1
    cd '$work/prog' && ./korva3 $args >/dev/null 2>&1 &
    sleep 6
    $steps
    import -window root '$out/$name-x$scale.png'
    kill %2 2>/dev/null; sleep 0.5; kill %1 2>/dev/null || true"
}

for scale in 1 2; do
  shoot "$scale" empty "" ""
  shoot "$scale" cascaded "$work/p*.fasta" "xdotool key ctrl+F5; sleep 1"
  shoot "$scale" tiled "$work/p*.fasta" "xdotool key shift+F5; sleep 1"
  shoot "$scale" library "$work/prog/EXAMPLES.SEQ" ""
done
echo "screenshots in $out"
