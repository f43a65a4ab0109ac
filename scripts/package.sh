#!/usr/bin/env bash
# Makes the Debian package: a build of its own for /usr (default folder
# build-deb), hardened as a release is, of the program and what it installs
# alone, then CPack there. Prints the package's path; with a second folder,
# the package is copied there too.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-deb}
mkdir -p "$dir"
# One package at a time in the folder: `make package` and the tests share it.
exec 9>"$dir/.package.lock"
flock 9
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DXPRISMOIRE_DATA_DIR=/usr/lib/X11/XPrismoire/ -DXPRISMOIRE_TESTS=OFF \
  -DXPRISMOIRE_BUILD_TREE_DATA=OFF -DXPRISMOIRE_HARDEN=ON >/dev/null
cmake --build "$dir" --target xprismoire xprismoire_icon -j"$(nproc)" >/dev/null
rm -f "$dir"/xprismoire_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(echo "$dir"/xprismoire_*.deb)
if [ -n "${2:-}" ]; then
  cp "$deb" "$2"/
  deb=$2/$(basename "$deb")
fi
echo "$deb"
