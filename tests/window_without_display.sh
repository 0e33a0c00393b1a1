#!/usr/bin/env bash
# With no display to show the window on, the game says so, points to --headless and exits with a
# failure instead of running on unseen; the offscreen video driver asked for by name still plays.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/runtime"
# No X server, and no Wayland socket where SDL would look for one.
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" SDL_AUDIODRIVER=dummy)

status=0
"${no_display[@]}" timeout 30 "$exe" --save-dir "$work/save" >"$work/out.log" 2>"$work/err.log" || status=$?
[ "$status" != 124 ] || { echo "the game ran on with no display to show it"; exit 1; }
[ "$status" != 0 ] || { echo "the game exited 0 with no display"; cat "$work/err.log"; exit 1; }
grep -q 'no display' "$work/err.log" && grep -q -- '--headless' "$work/err.log" || {
  echo "expected a message about the missing display pointing to --headless, got:"; cat "$work/err.log"; exit 1; }

"${no_display[@]}" SDL_VIDEODRIVER=offscreen timeout 60 "$exe" --frames 30 --save-dir "$work/save" \
  >"$work/out2.log" 2>"$work/err2.log" || {
  echo "the game failed on the offscreen driver asked for"; cat "$work/err2.log"; exit 1; }
! grep -q 'no display' "$work/err2.log" || { echo "the offscreen driver asked for was refused"; exit 1; }
echo "window without display test passed"
