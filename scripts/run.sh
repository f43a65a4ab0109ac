#!/usr/bin/env bash
# Installs what is missing, builds, and starts the kaleidoscope with the given
# options. On $DISPLAY when there is one; otherwise on a private Xvfb, for a
# few seconds, saving a screenshot (PNG where ImageMagick is there, else the
# X window dump itself).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec build/xprismoire "$@"
fi

if command -v convert >/dev/null; then
  shot=$PWD/build/screenshot.png
else
  shot=$PWD/build/screenshot.xwd
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$fifo" >/dev/null 2>&1 &
server=$!
read -r number <"$fifo"
rm -f "$fifo"
trap 'kill $server 2>/dev/null || true' EXIT
export DISPLAY=:$number
build/xprismoire -geometry 800x600+0+0 "$@" &
program=$!
sleep 3
if [ "${shot##*.}" = png ]; then
  xwd -root -silent | convert xwd:- "$shot"
else
  xwd -root -silent >"$shot"
fi
kill -INT $program 2>/dev/null || true
wait $program || true
echo "No display here: ran on a private Xvfb ($DISPLAY); screenshot saved to $shot"
if [ "${shot##*.}" = xwd ]; then
  echo "(show it with: xwud -in $shot)"
fi
