#!/usr/bin/env bash
# The layering check itself: each small tree here breaks one rule, and the
# check must fail on it with a line that names the rule.
set -uo pipefail
here=$(dirname "$0")
check=$here/../../scripts/check-layers.sh
status=0
expect() {
  local tree=$1 words=$2 out
  if out=$(bash "$check" "$here/$tree" 2>&1); then
    echo "$tree: the check passed" >&2
    status=1
  elif [[ "$out" != *"$words"* ]]; then
    echo "$tree: the check failed without saying \"$words\":" >&2
    echo "$out" >&2
    status=1
  fi
}
expect upward "includes x11/windows/window.h, which base may not include"
expect sideways "includes x11/windows/surface.h, which app may not include"
expect cycle "its modules include each other in a cycle"
expect xheader "geometry knows no display, but includes a display's header"
expect displayheader "app knows no display, but includes a display's header"
expect unknown "src/wayland: a room the layering does not know"
[ "$status" -eq 0 ] && echo "the layering check refuses each broken rule"
exit "$status"
