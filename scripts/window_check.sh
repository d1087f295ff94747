#!/usr/bin/env bash
# The README's first command on a fresh device root under a virtual display: the game's window
# must show the title screen, and closing the game must end it cleanly. F12 makes the game save
# what its screen shows; that picture is compared with the title that the headless screen test
# saved. Closing arrives as the SDL window's quit (SIGTERM), which the game takes as WM_CLOSE.
#   scripts/window_check.sh [EXPECTED_PNG]
source "$(dirname "$0")/common.sh"
# The tests keep their pictures in the build's test-tmp.
expected="${1:-$OX_TOP/build/ci/test-tmp/title.png}"
expected=$(realpath -m "$expected")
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
  [ -s screenshot-1.png ] || { kill -KILL $play 2>/dev/null; exit 11; }
  # play.sh ends in the game (exec): close it and give it a while to end by itself.
  kill -TERM $play
  for _ in $(seq 1 20); do kill -0 $play 2>/dev/null || break; sleep 1; done
  if kill -0 $play 2>/dev/null; then
    kill -KILL $play
    exit 12
  fi
  wait $play
  code=$?
  [ $code -eq 0 ] || exit 13
' check "$OX_TOP"
code=$?
set -e
case $code in
  0) ;;
  10) echo "window check: the game's window did not show"; cat play.log; exit 1 ;;
  11) echo "window check: no screenshot of the game's window"; cat play.log; exit 1 ;;
  12) echo "window check: the game did not end when closed"; cat play.log; exit 1 ;;
  13) echo "window check: the game ended with a failure when closed"; cat play.log; exit 1 ;;
  *) echo "window check: failed (code $code)"; cat play.log; exit 1 ;;
esac
# Not black, and the title as the headless screen test saw it.
python3 "$OX_TOP/scripts/png_compare.py" --not-black screenshot-1.png
if [ ! -s "$expected" ]; then
  echo "window check: no title picture of the headless screen test to compare with ($expected)"
  exit 1
fi
python3 "$OX_TOP/scripts/png_compare.py" screenshot-1.png "$expected" 0.9
echo "window check: the title showed in the game's window and the game ended when closed"
