#!/usr/bin/env bash
# A terminating signal ends the game in a window at any time, also while a message box waits for a
# click: the box (here "QUILLMOOR CANNOT START!", for a trace file that cannot be written) goes
# away with its process, and the game ends as it would for that signal without the box. While
# playing, with no box, SIGTERM ends the game as closing its window does (status 0).
set -euo pipefail
exe="$1"
work=$(mktemp -d)
game="" xvfb=""
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

source "$(dirname "$0")/x_server.bash"
start_x_server "$work" 1280x720x24
export SDL_AUDIODRIVER=dummy

# ends_within SECONDS: waits for the game to end; false when it is still running after that.
ends_within() {
  for _ in $(seq $(($1 * 10))); do kill -0 "$game" 2>/dev/null || return 0; sleep 0.1; done
  return 1
}

# True when a window named Quillmoor is on the screen: the game's own stays hidden when it cannot
# start, so that is the box.
quillmoor_window_shown() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/ "Quillmoor": / { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# box_case NAME SIGNAL STATUS: the signal sent while the start-up message box is shown.
box_case() {
  local name="$1" signal="$2" status="$3"
  "$exe" --trace "$work/no/such/folder/trace.csv" --save-dir "$work/save" >"$work/game.log" 2>&1 &
  game=$!
  local box=""
  for _ in $(seq 200); do
    box=$(cat "/proc/$game/task/$game/children" 2>/dev/null || true)
    [ -n "$box" ] && quillmoor_window_shown && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] && quillmoor_window_shown || { echo "$name: no message box came up"; cat "$work/game.log"; exit 1; }
  kill -s "$signal" "$game"
  ends_within 5 || { echo "$name: the game still waits for a click 5 s after SIG$signal"; exit 1; }
  local got=0
  wait "$game" || got=$?
  game=""
  [ "$got" = "$status" ] || { echo "$name: the game ended with $got, not $status"; cat "$work/game.log"; exit 1; }
  for pid in $box; do
    ! kill -0 "$pid" 2>/dev/null || { echo "$name: the message box's process $pid is still there"; exit 1; }
  done
  grep -q "the trace cannot be written" "$work/game.log" || { echo "$name: no message"; cat "$work/game.log"; exit 1; }
}

# SIGTERM and SIGINT become the game's quit, and a start that failed ends with status 1; SIGHUP
# keeps its own end, by the signal (128 + 1).
box_case TermDuringTheBox TERM 1
box_case IntDuringTheBox INT 1
box_case HangUpDuringTheBox HUP 129

"$exe" --save-dir "$work/save" --trace "$work/trace.csv" >"$work/game.log" 2>&1 &
game=$!
for _ in $(seq 300); do
  [ -f "$work/trace.csv" ] && [ "$(wc -l <"$work/trace.csv")" -gt 60 ] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$game"
ends_within 5 || { echo "TermWhilePlaying: the game still runs 5 s after SIGTERM"; exit 1; }
got=0
wait "$game" || got=$?
game=""
[ "$got" = 0 ] || { echo "TermWhilePlaying: the game ended with $got, not 0"; cat "$work/game.log"; exit 1; }
echo "signal during message box test passed"
