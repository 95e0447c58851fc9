#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
# Usage: scripts/setup.sh [extra-package ...]
set -euo pipefail

# ca-certificates: the update check verifies the maker's https server against the system's authorities.
# fonts-dejavu-core and fonts-dejavu-extra: the system font and its condensed faces, which the windows
# narrow their captions to and which the captions test measures (the same on every machine).
# libbenchmark-dev and libfftw3-dev: the benchmarks, which the tests build too (FFTW is the yardstick of
# the FFT benchmark; the program and the tests do not use it).
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev ca-certificates
  fonts-dejavu-core fonts-dejavu-extra libbenchmark-dev libfftw3-dev "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
