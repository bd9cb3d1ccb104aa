#!/usr/bin/env bash
# Installs every Debian 12 package korva needs to build, test and run, when it is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang-14 libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libpugixml-dev zlib1g-dev
  xvfb xauth fonts-dejavu-core fonts-liberation poppler-utils
  # the desktop entries' check, and scripts/screenshots.sh (a window manager, input and screen capture)
  desktop-file-utils openbox xdotool imagemagick
  # outside programs korva starts, and the independent programs the tests compare against
  ncbi-blast+ clustalw emboss emboss-test python3-biopython python-biopython-doc python3-pymzml python3-isospec python3-cffi openms-common topp seqkit hyperfine samtools bedtools dos2unix
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
