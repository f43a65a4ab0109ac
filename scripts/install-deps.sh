#!/usr/bin/env bash
# Installs the Debian packages XPrismoire needs, only those that are missing:
# with no argument what building and running need; with --test also what the
# test suite, the fuzzer and the packaging checks need. As root it runs
# apt-get itself; anyone else is shown the one command to run.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libx11-dev libxext-dev libxt-dev libxaw7-dev libxmu-dev libxpm-dev
  # frames shown at the refresh, and the refresh of the monitor a window is on
  libxpresent-dev libxrandr-dev
  # the monitors of a screen where RandR does not list them
  libxinerama-dev
  # an animated root follows the compositing manager's selection
  libxfixes-dev
  # frames shared with the server through a file descriptor (MIT-SHM 1.2)
  libx11-xcb-dev libxcb-shm0-dev
  # the picture file, a frame written as PNG with no display
  libpng-dev
  # scripts/run.sh where there is no display: a private server, xdpyinfo,
  # xwd, and xdotool to start an animation for the screenshot
  xvfb x11-utils x11-apps xdotool
)
case "${1:-}" in
  "" | --test) ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac
if [ "${1:-}" = --test ]; then
  packages+=(
    libgtest-dev libxtst-dev libxres-dev libxdamage-dev
    imagemagick groff-base
    # man, to read the manual page at a terminal's widths
    man-db
    # a compositing manager, to show that -desktop is seen under one
    xcompmgr
    # another compositing manager (run with its xrender backend on Xvfb),
    # and another program that sets the wallpaper: an animated root's last
    # frame under either compositor replaces hsetroot's and is released by it
    picom hsetroot
    # XWayland under weston's headless backend, the desktop's X server the
    # pacing and the desktop window are tested on too
    weston xwayland
    # xrandr, to make a screen of several monitors
    x11-xserver-utils
    # the package and the desktop files: dpkg-shlibdeps, xmllint,
    # desktop-file-validate, Debian's checks of a package (lintian) and of a
    # program's hardening (hardening-check, in devscripts), and appstreamcli
    dpkg-dev libxml2-utils desktop-file-utils lintian devscripts appstream
    # the fuzz target: clang with libFuzzer and its sanitizer runtimes, and
    # llvm-symbolizer for readable reports
    clang libclang-rt-dev llvm
  )
fi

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
