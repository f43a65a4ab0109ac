#!/usr/bin/env bash
# Makes the README's pictures under docs/ with the program itself, each on a
# private Xvfb: a window, a large frame of the stacked plan, and a figure of
# the installed animation file. Where ImageMagick's convert cannot make a
# picture, the X window dump is kept under build/ instead. Prints the files
# written.
set -euo pipefail
cd "$(dirname "$0")/.."

# What this starts is stopped on every way out; set before anything can fail.
work="" server="" pid=""
stop_program() {
  if [ -n "$pid" ]; then
    # A background job of a script starts with SIGINT ignored, which the
    # program keeps; SIGTERM ends it the same way.
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
}
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  server=""
}
stop() {
  stop_program
  stop_server
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target xprismoire -j"$(nproc)" >/dev/null
program=$PWD/build/xprismoire
work=$(mktemp -d)
written=()

# Starts an Xvfb of the given size and sets DISPLAY and server.
start_server() {
  rm -f "$work/display"
  mkfifo "$work/display"
  # -noreset: with no other client, the server would reset, and with it the
  # root background, when the program ends.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$1" 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  local number
  if ! read -r -t 20 number <"$work/display"; then
    echo "screenshots.sh: the private Xvfb did not start" >&2
    exit 1
  fi
  export DISPLAY=:$number
}

shoot() {  # picture, crop geometry, scale
  local name dump
  name=$(basename "$1" .png)
  dump=$work/$name.xwd
  xwd -root -silent >"$dump"
  if command -v convert >/dev/null 2>&1 &&
     convert "xwd:$dump" -crop "$2" +repage -resize "$3" "png:$work/$name.png" 2>/dev/null &&
     [ -s "$work/$name.png" ]; then
    mv "$work/$name.png" "$1"
    written+=("$1")
  else
    mkdir -p build
    mv "$dump" "build/$name.xwd"
    written+=("build/$name.xwd")
  fi
}

start_server 1024x768x24
"$program" -geometry 480x480+0+0 & pid=$!
sleep 2
shoot docs/window.png 480x480+0+0 100%
stop_program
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
stop_program
stop_server
echo "${written[*]}"
