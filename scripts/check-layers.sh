#!/usr/bin/env bash
# Fails on an include of a room that the including room may not use, on a
# display's header where no display is known, and on a cycle between the
# modules of one room. The rooms, from the bottom:
#   the core: base, geometry, elements, render (the cell drawn in the
#     program's memory), animation, which include no display's header;
#   front, the seam between the program and a front end, with no display
#     header either;
#   app, the program's spine (start-up, the frame loop, keys, the way
#     out): the core and the seam, never a front end, no display header;
#   the X front end's rooms, each on the ones before it: x11/windows (the
#     connection, the windows and what the server says of them),
#     x11/compose (a frame's pixels), x11/show (a finished frame on the
#     screen), x11/front (the seam's X side);
#   picture, the front end with no display, which writes a frame to a
#     file: the core and the seam, no display header;
#   main.cpp, which picks the front end: everything.
# A second front end is a row per room here, on the core and the seam. A
# module is a header with its source (name.h and name.cpp); within a room
# the modules' includes must form no cycle, so that each can be read after
# the ones it uses.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
core="base geometry elements render animation"
# Each room, and the rooms it may include besides itself.
declare -A may=(
  [base]=""
  [geometry]="base"
  [elements]="base geometry"
  [render]="base geometry elements"
  [animation]="base geometry elements"
  [front]="$core"
  [app]="$core front"
  [x11/windows]="$core"
  [x11/compose]="$core x11/windows"
  [x11/show]="$core front x11/windows x11/compose"
  [x11/front]="$core front x11/windows x11/compose x11/show"
  [picture]="$core front"
)
# The rooms that know no display.
displayless=" $core front app picture "
rooms="base geometry elements render animation front app x11/windows x11/compose x11/show x11/front picture"
status=0

# The room of an included path: its folder, or a front end's folder and
# the one in it.
room_of() {
  local top=${1%%/*} rest
  if [[ "$top" == x11 ]]; then
    rest=${1#*/}
    top=$top/${rest%%/*}
  fi
  echo "$top"
}

for folder in $rooms; do
  [ -d "$src/$folder" ] || continue
  allowed=" $folder ${may[$folder]} "
  edges=""
  for file in "$src/$folder"/*; do
    module=$(basename "${file%.*}")
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%\"*}
      top=$(room_of "$included")
      if [[ "$allowed" != *" $top "* ]]; then
        echo "$file: includes $included, which $folder may not include (it may: ${may[$folder]:-only itself})" >&2
        status=1
      fi
      used=$(basename "${included%.*}")
      if [[ "$top" == "$folder" && "$used" != "$module" ]]; then
        edges+="$module $used"$'\n'
      fi
    done < <(grep -E '^#include "[a-z_0-9]+/' "$file" || true)
    if [[ "$displayless" == *" $folder "* ]] && grep -qE '^#include <(X11|xcb|wayland)' "$file"; then
      echo "$file: $folder knows no display, but includes a display's header" >&2
      status=1
    fi
  done
  # tsort names the modules of a cycle on standard error.
  if ! loop=$(printf '%s' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
    echo "src/$folder: its modules include each other in a cycle:" >&2
    echo "$loop" | awk '/input contains a loop/ { if (c) print "  " c; c = ""; next }
                        { sub(/^tsort: /, ""); c = c (c ? " -> " : "") $0 } END { if (c) print "  " c }' >&2
    status=1
  fi
done
# Anything else under src/ is a room the table does not know.
for folder in "$src"/* "$src"/x11/*; do
  [ -d "$folder" ] || continue
  name=${folder#"$src"/}
  [[ "$name" == x11 ]] && continue
  if [[ " $rooms " != *" $name "* ]]; then
    echo "src/$name: a room the layering does not know" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "layers: every include is of a room below, and no room has a cycle"
exit "$status"
