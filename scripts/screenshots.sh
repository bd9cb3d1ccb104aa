#!/usr/bin/env bash
# Screenshots of korva3 as a user sees it, under Xvfb with a window manager: the empty main window, eight
# sequence windows cascaded and tiled, a changed window's caption, the library's "Sequences in database"
# dialog, and sequence windows (lysozyme with its disulfides; 10,000 residues with highlights, underlines,
# modifications, marks and cross-links) in one- and three-letter mode, each at scale 1 and 2, and the
# sequence information of lysozyme on three of its pages. Usage: scripts/screenshots.sh [OUTPUT_FOLDER] (default build/screenshots).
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
# 10,000 residues carrying every attribute a sequence window draws, as a library record: highlight colours on
# K/R, C and W, an underlined stretch, modifications, 30 cross-links and 100 marks.
python3 - "$work" <<'PY'
import random, sys
random.seed(5)
seq = "".join(random.choice("ACDEFGHIKLMNPQRSTVWY") for _ in range(10000))
lines = ["Every attribute, 10,000 residues$"]
for k in range(30):
    lines.append(f"\\SS {1 + k * 300} {40 + k * 300}")
for p in range(13, 10000, 611):
    if seq[p - 1] in "STY":
        lines.append(f"\\MR {p} +H1O3P1 Phospho")
lines.append("\\CL " + " ".join(str(7 + k * 97) for k in range(100)))
attrs = []
for i, c in enumerate(seq, 1):
    bits = 1 if c in "KR" else 2 if c == "C" else 4 if c == "W" else 0
    if 3 <= i % 200 <= 20:
        bits |= 8
    attrs.append(chr((bits & 0x1F) | 0x20))
for k in range(0, 10000, 60):
    lines.append("\\HU" + "".join(attrs[k:k + 60]))
lines += [seq[k:k + 60] for k in range(0, 10000, 60)]
lines[-1] += "*"
with open(f"{sys.argv[1]}/big.seq", "w", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
PY

# Lysozyme on its own: the library's first record.
awk '{ print } /\*\r?$/ { exit }' data/EXAMPLES.SEQ > "$work/lysozyme.seq"

shoot() {   # shoot SCALE NAME ARGS STEPS: a fresh copy of the program, started with ARGS; STEPS run in the display
  local scale=$1 name=$2 args=$3 steps=$4
  rm -rf "$work/prog" && cp -r build/bin "$work/prog"
  # One-letter residues when asked for (the settings' default is three-letter).
  [ -n "${one_letter:-}" ] && sed -i 's/^DISPLAY 3-LETT=1/DISPLAY 3-LETT=0/' "$work/prog/KORVA.INI"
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
  # Maximised inside the program, so the sequence window shows many lines.
  big="xdotool key ctrl+F5; sleep 1; xdotool key shift+F5; sleep 1"
  shoot "$scale" sequence-three-letter "$work/lysozyme.seq $work/big.seq" "$big"
  one_letter=1 shoot "$scale" sequence-one-letter "$work/lysozyme.seq $work/big.seq" "$big"
done
# The sequence information of lysozyme (F9) on its first, composition and isotope pages.
shoot 1 info-sequence "$work/lysozyme.seq" "xdotool key F9; sleep 2"
shoot 1 info-composition "$work/lysozyme.seq" "xdotool key F9; sleep 2; xdotool key Right; sleep 1"
shoot 1 info-isotope "$work/lysozyme.seq" "xdotool key F9; sleep 2; xdotool key Right Right Right Right; sleep 1"
echo "screenshots in $out"
