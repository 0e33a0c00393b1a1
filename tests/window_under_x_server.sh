#!/usr/bin/env bash
# The game in a real window under an X server, driven through the X server's own keyboard: the
# window is "Quillmoor", Width x WindowSize (320 x 3 by 224 x 3 with no config.ini); once the
# stage is on, Right held down on the X keyboard (XTEST, as a player's key) runs the player to
# the right; captures of the window before and after show the stage at the window's size, and
# scrolled; the trace shows the player ran.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
game="" xvfb=""
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
readonly frames=1200        # 20 s at 60 frames a second
readonly stage_room=2

source "$(dirname "$0")/x_server.bash"
start_x_server "$work" 1920x1080x24
export SDL_AUDIODRIVER=dummy

# On a loaded machine SDL has been seen to miss a server that has just answered xdpyinfo, and the
# game then says there is no display: that start, and only that, is tried again.
found=""
for _ in 1 2 3; do
  "$exe" --frames "$frames" --save-dir "$work/save" --trace "$work/trace.csv" >"$work/game.log" 2>&1 &
  game=$!
  for _ in $(seq 100); do
    if info=$(xwininfo -name Quillmoor 2>/dev/null) && grep -q 'Map State: IsViewable' <<<"$info"; then
      found=1; break
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$found" ] && break
  kill -0 "$game" 2>/dev/null && break
  grep -q 'there is no display to show the window on' "$work/game.log" || break
  wait "$game" || true
  sleep 0.5
done
if [ -z "$found" ]; then
  echo "no viewable window named Quillmoor"; cat "$work/game.log"; exit 1
fi
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
window=$(awk '/Window id:/ {print $4}' <<<"$info")
echo "window: ${width} x ${height}"
[ "$width" = 960 ] && [ "$height" = 672 ] || { echo "expected 960 x 672"; exit 1; }

# The capture's size, from the XWD header (big-endian words: pixmap width at byte 16, height at 20).
capture() { xwd -silent -id "$window" -out "$1"; }
capture_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }
# How many different byte values the picture's last 64 KiB hold: a drawn stage has many.
capture_variety() { tail -c 65536 "$1" | od -An -v -tu1 | tr -s ' ' '\n' | sort -u | wc -l; }

# The trace reaches its file a few dozen rows at a time; it tells how far the game has come
# however busy the machine is. $1: the least frame; $2: the least PosX (0: any).
trace_reached() {
  awk -F, -v f="$1" -v x="$2" 'NR > 1 && $1 >= f && $2 == 2 && $3 >= x { found = 1; exit } END { exit !found }' \
    "$work/trace.csv" 2>/dev/null
}
wait_for() {
  for _ in $(seq 300); do
    trace_reached "$@" && return 0
    kill -0 "$game" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Some 100 frames into the stage: the start-up room's 16 frames and the fade-in are over.
wait_for 140 0 || { echo "the game did not reach the stage"; cat "$work/game.log"; exit 1; }
capture "$work/before.xwd"
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool keydown Right
ran=0
wait_for 0 500 && ran=1
xdotool keyup Right
capture "$work/after.xwd"
[ "$ran" = 1 ] || { echo "the player did not run right while Right was held"; exit 1; }

status=0
wait "$game" || status=$?
game=""
[ "$status" = 0 ] || { echo "the game exited with $status"; cat "$work/game.log"; exit 1; }

for shot in before after; do
  size=$(capture_size "$work/$shot.xwd")
  [ "$size" = "960 672" ] || { echo "the $shot capture is $size, not 960 672"; exit 1; }
  variety=$(capture_variety "$work/$shot.xwd")
  [ "$variety" -ge 16 ] || { echo "the $shot capture is nearly one colour ($variety byte values): no stage drawn"; exit 1; }
done
cmp -s "$work/before.xwd" "$work/after.xwd" && { echo "the window did not change while Right was held"; exit 1; }

# The trace: the stage was on, and the player, who stands still without input, ran right.
read -r first_x last_x rows < <(awk -F, -v room="$stage_room" 'NR > 1 && $2 == room { if (first == "") first = $3; last = $3 } END { print first, last, NR - 1 }' "$work/trace.csv")
[ "$rows" = "$frames" ] || { echo "the trace has $rows frames, not $frames"; exit 1; }
[ -n "$first_x" ] || { echo "the game never reached the stage"; exit 1; }
echo "player: from x $first_x to x $last_x"
awk -v a="$first_x" -v b="$last_x" 'BEGIN { exit !(b - a > 200) }' || { echo "the keys did not run the player right"; exit 1; }
echo "window test passed"
