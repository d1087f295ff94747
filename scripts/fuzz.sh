#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a few seconds each, side by side.
# Usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
secs=$2
shopt -s nullglob
targets=("$build"/tests/fuzz/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets built"
  exit 0
fi
pids=()
for f in "${targets[@]}"; do
  [ -x "$f" ] || continue
  corpus="$build/corpus/$(basename "$f")"
  mkdir -p "$corpus"
  echo "fuzz: $(basename "$f") for ${secs}s"
  "$f" -max_total_time="$secs" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 &
  pids+=("$!:$f")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  f=${entry#*:}
  if ! wait "$pid"; then
    tail -n 40 "$build/corpus/$(basename "$f").log"
    echo "fuzz: $(basename "$f") found a fault"
    failed=1
  fi
done
exit $failed
