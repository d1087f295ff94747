#!/usr/bin/env bash
# Runs every fuzz target found in a fuzz build for a few seconds each.
# Usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
build=$1
secs=$2
shopt -s nullglob
found=0
for f in "$build"/tests/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  corpus="$build/corpus/$(basename "$f")"
  mkdir -p "$corpus"
  echo "fuzz: $(basename "$f") for ${secs}s"
  "$f" -max_total_time="$secs" -print_final_stats=0 "$corpus" >"$corpus.log" 2>&1 || {
    tail -n 40 "$corpus.log"
    echo "fuzz: $(basename "$f") found a fault"
    exit 1
  }
done
[ $found -eq 1 ] || echo "fuzz: no fuzz targets built"
