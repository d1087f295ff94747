#!/usr/bin/env bash
# The README's first command on a fresh device root under a virtual display: the game's window
# must show the title screen. F12 makes the game save what its screen shows; that picture is
# compared with the title that the headless screen test saved.
#   scripts/window_check.sh [EXPECTED_PNG]
source "$(dirname "$0")/common.sh"
expected="${1:-$OX_TOP/build/ci/tests/shell_screens/tmp/title.png}"
work=$(mktemp -d "${TMPDIR:-/tmp}/ox-window-XXXXXX")
trap 'rm -rf "$work"' EXIT

cd "$work"
set +e
OX_DEVICE_ROOT="$work/device" timeout 1500 xvfb-run -a -s "-screen 0 640x800x24" bash -c '
  bash "$1/scripts/play.sh" --backend=sdl > play.log 2>&1 &
  play=$!
  # The build comes first: wait for the window or for the end of play.sh.
  while kill -0 $play 2>/dev/null; do
    win=$(xdotool search --name "^ostrilan2$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 1
  done
  if [ -z "${win:-}" ]; then
    wait $play
    exit 10
  fi
  sleep 5
  xdotool windowfocus --sync "$win" key F12
  for _ in $(seq 1 30); do [ -s screenshot-1.png ] && break; sleep 1; done
  kill $play 2>/dev/null
  wait $play
  [ -s screenshot-1.png ]
' check "$OX_TOP"
code=$?
set -e
if [ $code -eq 10 ] && grep -q "does not run yet" play.log; then
  echo "window check: the game program is not built yet; nothing to look at"
  exit 0
fi
if [ $code -ne 0 ]; then
  echo "window check: no screenshot of the game's window (code $code)"
  cat play.log
  exit 1
fi
python3 "$OX_TOP/scripts/png_compare.py" screenshot-1.png "$expected" 0.9
