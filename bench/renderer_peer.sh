#!/usr/bin/env bash
# Runs the renderer's peer-scene benchmark and the software-GL peer alternately, five rounds in
# one go, and prints the median frames per second of each and their ratios.
# Usage: bench/renderer_peer.sh [build dir, default build/dev] [rounds, default 5]
# The peer source is looked for in $OX_PEERS, ../shared/peers and ../../shared/peers; it is
# built into the build dir (needs libosmesa6-dev and libpng-dev), never into the sources.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$top/build/dev}"
rounds="${2:-5}"
bench="$build/bench/bench_renderer_pipeline"
[[ -x "$bench" ]] || { echo "no $bench: build the bench target first" >&2; exit 1; }
src=""
for d in "${OX_PEERS:-}" "$top/../shared/peers" "$top/../../shared/peers"; do
  [[ -n "$d" && -f "$d/osmesa_scene.c" ]] && { src="$d/osmesa_scene.c"; break; }
done
[[ -n "$src" ]] || { echo "peer source osmesa_scene.c not found" >&2; exit 1; }
peer="$build/peer/osmesa_scene"
mkdir -p "$build/peer"
if [[ ! -x "$peer" || "$src" -nt "$peer" ]]; then
  cc -O2 "$src" -lOSMesa -lpng -lm -o "$peer"
fi
export LP_NUM_THREADS=0
up=() wide=() gl=()
for ((r = 0; r < rounds; ++r)); do
  out="$("$bench" --benchmark_filter='BM_PeerScene' --benchmark_min_time=1 2>/dev/null)"
  up+=("$(sed -n 's/^BM_PeerSceneUpright .*frames\/s=\([0-9.]*\)\(k*\).*/\1 \2/p' <<<"$out")")
  wide+=("$(sed -n 's/^BM_PeerSceneWide .*frames\/s=\([0-9.]*\)\(k*\).*/\1 \2/p' <<<"$out")")
  gl+=("$("$peer" 50 500 | sed -n 's/.*fps=\([0-9.]*\).*/\1/p')")
  echo "round $((r + 1)): upright ${up[-1]} wide ${wide[-1]} peer ${gl[-1]}"
done
median() {
  for v in "$@"; do
    set -- $v
    awk -v x="$1" -v k="${2:-}" 'BEGIN { printf "%.1f\n", k == "k" ? x * 1000 : x }'
  done | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
mu="$(median "${up[@]}")" mw="$(median "${wide[@]}")" mg="$(median "${gl[@]}")"
awk -v u="$mu" -v w="$mw" -v g="$mg" 'BEGIN {
  printf "median frames/s: upright %.0f, wide %.0f, peer %.0f\n", u, w, g
  printf "upright/peer %.2fx, wide/peer %.2fx, wide/upright %.2f\n", u / g, w / g, w / u }'
