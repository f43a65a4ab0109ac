#!/usr/bin/env bash
# Installs what is missing, builds the program, and starts the kaleidoscope
# with the given options. On $DISPLAY when there is one; otherwise on a
# private Xvfb for a few seconds with an animation started (the a key), and
# saves a screenshot: PNG where ImageMagick's convert makes one, else the X
# window dump itself. Says where it is, and ends with status 0 unless the
# program failed.
set -euo pipefail
cd "$(dirname "$0")/.."

# What this starts is stopped on every way out; set before anything can fail.
work="" server="" program=""
stop() {
  if [ -n "$program" ]; then
    # A background job of a script starts with SIGINT ignored, which the
    # program keeps; SIGTERM ends it the same way.
    kill -TERM "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap stop EXIT
trap 'exit 130' INT TERM HUP

bash scripts/install-deps.sh
# The program alone; scripts/test.sh builds the rest.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target xprismoire -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  trap - EXIT
  exec build/xprismoire "$@"
fi

work=$(mktemp -d)
mkfifo "$work/display"
# -noreset: with -root -quit, the frame stays on the root once the program
# has ended.
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 800x600x24 3>"$work/display" >/dev/null 2>&1 &
server=$!
if ! read -r -t 20 number <"$work/display"; then
  echo "run.sh: the private Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=:$number

build/xprismoire -geometry 800x600+0+0 "$@" &
program=$!
sleep 1
# A figure of the animation file forms within a few seconds.
xdotool mousemove 400 300 key a >/dev/null 2>&1 || true
sleep 4
if ! kill -0 "$program" 2>/dev/null; then
  status=0
  wait "$program" || status=$?
  program=""
  if [ "$status" -ne 0 ]; then
    echo "run.sh: xprismoire ended with status $status" >&2
    exit "$status"
  fi
fi

# The dump first; a PNG replaces it only when convert makes one.
dump=$PWD/build/screenshot.xwd
png=$PWD/build/screenshot.png
rm -f "$dump" "$png"
xwd -root -silent >"$dump"
shot=$dump
if command -v convert >/dev/null 2>&1 && convert "xwd:$dump" "png:$png" 2>/dev/null && [ -s "$png" ]; then
  rm -f "$dump"
  shot=$png
else
  rm -f "$png"
fi
echo "No display here: ran on a private Xvfb ($DISPLAY); screenshot saved to $shot"
if [ "$shot" = "$dump" ]; then
  echo "(show it with: xwud -in $shot)"
fi
