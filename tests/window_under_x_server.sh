#!/usr/bin/env bash
# The game opens a real window under an X server: "Quillmoor", Width x WindowSize (320 x 3 by
# 224 x 3 with no config.ini), and runs its frames there.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'kill "$game" "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# Xvfb picks a free display itself and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
display=":$(head -n1 "$work/display")"
export DISPLAY="$display" SDL_AUDIODRIVER=dummy

"$exe" --frames 600 --save-dir "$work/save" >"$work/game.log" 2>&1 &
game=$!

found=""
for _ in $(seq 100); do
  if info=$(xwininfo -name Quillmoor 2>/dev/null) && grep -q 'Map State: IsViewable' <<<"$info"; then
    found=1; break
  fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$found" ]; then
  echo "no viewable window named Quillmoor"; cat "$work/game.log"; exit 1
fi
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
echo "window: ${width} x ${height}"
[ "$width" = 960 ] && [ "$height" = 672 ] || { echo "expected 960 x 672"; exit 1; }

status=0
wait "$game" || status=$?
[ "$status" = 0 ] || { echo "the game exited with $status"; cat "$work/game.log"; exit 1; }
echo "window test passed"
