#!/usr/bin/env bash
# Makes the README's pictures under docs/ with the program itself, each on a
# private Xvfb: a window, a large frame of the stacked plan, and a figure of
# the installed animation file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build >/dev/null
program=$PWD/build/xprismoire

# Starts an Xvfb of the given size and sets DISPLAY and server.
start_server() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # -noreset: with no other client, the server would reset, and with it the
  # root background, when the program ends.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$1" 3>"$fifo" >/dev/null 2>&1 &
  server=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$number
}

stop_server() { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }

shoot() {  # output, crop geometry, scale
  xwd -root -silent | convert xwd:- -crop "$2" +repage -resize "$3" "$1"
}

start_server 1024x768x24
"$program" -geometry 480x480+0+0 & pid=$!
sleep 2
shoot docs/window.png 480x480+0+0 100%
kill -INT $pid; wait $pid || true
stop_server

start_server 1920x1080x24
"$program" -root -quit -size 20
shoot docs/stacked.png 1920x1080+0+0 50%
stop_server

start_server 1024x768x24
"$program" -geometry 480x480+0+0 -speed 0 -change 0 -animation-fix 2 \
  -animation-file data/animation.dat & pid=$!
sleep 1
xdotool mousemove 200 200 key a
sleep 6
shoot docs/figure.png 480x480+0+0 100%
kill -INT $pid; wait $pid || true
stop_server
echo "docs/window.png docs/stacked.png docs/figure.png"
