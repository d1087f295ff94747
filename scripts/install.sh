#!/usr/bin/env bash
# Builds the game and its data and installs them onto a device root.
#   scripts/install.sh [DEVICE_ROOT] [ox-install options...]
# The root defaults to $OX_DEVICE_ROOT, else ~/.local/share/ostrilan2/device. A second run
# replaces the game's files and keeps saved games, scores and settings.
source "$(dirname "$0")/common.sh"
root="${1:-${OX_DEVICE_ROOT:-${XDG_DATA_HOME:-$HOME/.local/share}/ostrilan2/device}}"
[ $# -gt 0 ] && shift
ox_install_packages
ox_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=OFF -DOX_BENCH=OFF
"$OX_TOP/build/release/tools/gamedata/ox-install" --device-root "$root" "$@"
