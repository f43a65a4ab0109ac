#!/usr/bin/env bash
# Fails on an include that points up the layers. From the bottom: base,
# geometry, elements, animation (the core, which includes no X header), then
# display (the X front end), then app (start-up, the frame step, the way out).
# A folder may include itself and the folders below it.
set -euo pipefail
src=${1:-$(dirname "$0")/../src}
layers=(base geometry elements animation display app)
core=4  # the first four are the core
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
  folder=${layers[i]}
  allowed=" ${layers[*]:0:i+1} "
  for file in "$src/$folder"/*; do
    while IFS= read -r line; do
      included=${line#*\"}
      included=${included%%\"*}
      top=${included%%/*}
      if [[ "$allowed" != *" $top "* ]]; then
        echo "$file: includes $included, a layer above $folder" >&2
        status=1
      fi
    done < <(grep -E '^#include "[a-z_]+/' "$file" || true)
    if ((i < core)) && grep -qE '^#include <X11/' "$file"; then
      echo "$file: the core includes an X header" >&2
      status=1
    fi
  done
done
[ "$status" -eq 0 ] && echo "layers: every include points down"
exit "$status"
