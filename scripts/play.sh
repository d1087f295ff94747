#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on its default course.
source "$(dirname "$0")/common.sh"
ox_install_packages
ox_build release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=OFF -DOX_BENCH=OFF
game="$OX_TOP/build/release/shell/ostrilan2"
if [ ! -x "$game" ]; then
  echo "Built the platform layer and libraries. The game program ostrilan2 does not run yet."
  exit 0
fi
exec "$game" "$@"
