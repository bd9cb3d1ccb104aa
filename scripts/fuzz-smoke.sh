#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer (in build-clang, the tree of check-sanitizers.sh) and runs each
# briefly over its seed corpus (FUZZ_SECONDS each, default 20). Corpora live in tests/fuzz/corpus/<target>/.
# FUZZ_SEED fixes the mutation sequence (default 1) so that a run repeats the last one on the same corpus;
# FUZZ_SEED=0 explores afresh each time, for long runs by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
seed="${FUZZ_SEED:-1}"
source scripts/clang-tree.sh
cmake --build "$build" --target korva_fuzz_targets
status=0
for target in "$build"/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  work=$(mktemp -d)
  corpus="tests/fuzz/corpus/$name"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -seed="$seed" -max_len=65536 -timeout=10 -rss_limit_mb=2048 "$work" \
      >"$work.log" 2>&1; then
    echo "FAILED: $name"; tail -n 40 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
