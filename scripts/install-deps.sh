#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing XPrismoire
# need, only those that are missing. As root it runs apt-get itself; anyone
# else is shown the one command to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libx11-dev libxt-dev libxaw7-dev libxmu-dev libxpm-dev
  libgtest-dev libxtst-dev libxres-dev libxdamage-dev
  xvfb xdotool x11-utils x11-apps imagemagick
  groff-base
  # the fuzz target: clang with libFuzzer and its sanitizer runtimes, and
  # llvm-symbolizer for readable reports
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "These packages are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
