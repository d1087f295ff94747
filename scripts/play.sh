#!/usr/bin/env bash
# Installs what is missing, builds, installs the game onto the device root and starts it.
source "$(dirname "$0")/common.sh"
root="${OX_DEVICE_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/ostrilan2/device}"
"$(dirname "$0")/install.sh" "$root"
game="$OX_TOP/build/release/shell/ostrilan2"
if [ ! -x "$game" ]; then
  echo "play.sh: the build made no game program ($game)" >&2
  exit 1
fi
exec "$game" --device-root="$root" "$@"
