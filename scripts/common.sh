#!/usr/bin/env bash
# Shared set-up: installs the Debian packages the build needs, configures and builds.
set -euo pipefail

OX_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OX_JOBS=${OX_JOBS:-$(nproc)}

OX_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libfreetype-dev libpng-dev libsqlite3-dev libsodium-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  xvfb xauth xdotool python3
)

ox_install_packages() {
  local missing=()
  for p in "${OX_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ox_build DIR [cmake options...]: configure (once) and build in $OX_TOP/build/DIR.
ox_build() {
  local dir="$OX_TOP/build/$1"
  shift
  cmake -S "$OX_TOP" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$OX_JOBS"
}
