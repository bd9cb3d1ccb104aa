#!/usr/bin/env bash
# Installs what is missing, builds, and starts korva3 with the example library.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
args=()
[ -f build/bin/EXAMPLES.SEQ ] && args+=("$PWD/build/bin/EXAMPLES.SEQ")
exec build/bin/korva3 "${args[@]}"
