#!/usr/bin/env bash
# Fails on an include that points up the layers, and on a cycle between the
# modules of one folder. From the bottom: base, geometry, elements,
# animation (the core, which includes no X header), then the X front end's
# three rooms, x11/windows (the connection, the windows and what the server
# says of them), x11/compose (a frame's pixels) and x11/show (a finished
# frame on the screen), then app (start-up, the frame step, the way out). A
# folder may include itself and the folders below it. A module is a header with its
# source (name.h and name.cpp); within a folder the modules' includes must
# form no cycle, so that each can be read after the ones it uses.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
layers=(base geometry elements animation x11/windows x11/compose x11/show app)
core=4  # the first four are the core
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  allowed=" ${layers[*]:0:i+1} "
  edges=""
  for file in "$src/$folder"/*; do
    module=$(basename "${file%.*}")
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%\"*}
      top=${included%%/*}
      # A front end's rooms are folders of its folder: the room is the layer.
      if [[ "$top" == x11 ]]; then
        room=${included#*/}
        top=$top/${room%%/*}
      fi
      if [[ "$allowed" != *" $top "* ]]; then
        echo "$file: includes $included, a layer above $folder" >&2
        status=1
      fi
      used=$(basename "${included%.*}")
      if [[ "$top" == "$folder" && "$used" != "$module" ]]; then
        edges+="$module $used"$'\n'
      fi
    done < <(grep -E '^#include "[a-z_0-9]+/' "$file" || true)
    if ((i < core)) && grep -qE '^#include <X11/' "$file"; then
      echo "$file: the core includes an X header" >&2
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
[ "$status" -eq 0 ] && echo "layers: every include points down, and no folder has a cycle"
exit "$status"
