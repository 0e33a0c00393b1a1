#!/usr/bin/env bash
# The full run with its first jump taken out: tools/replay_timing.py finds a jump where the player
# now gets stuck, and the replay it writes reaches the arena with no death on the way.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
replay=$here/tests/replays/full-run.txt

source "$here/tests/replay_lines.bash"  # presses_a

# The first line that presses A and the line after it, which lets go.
awk "$presses_a"' !done && jump() { skip = 2; done = 1 } skip { skip--; next } { print }' \
    "$replay" >"$work/lost.txt"
[ "$(wc -l <"$work/lost.txt")" -eq $(($(wc -l <"$replay") - 2)) ] || { echo "no jump to take out"; exit 1; }
python3 "$here/tools/replay_timing.py" "$2" "$work/lost.txt" --out "$work/found.txt" --jobs 4

presses() { awk -v arena="$2" "$presses_a"' jump() && $1 < arena { n++ } END { print n + 0 }' "$1"; }
arena_at() { sed -n 's/^# The arena takes the camera at frame \([0-9]*\)\.$/\1/p' "$1"; }
arena=$(arena_at "$work/found.txt")
[ -n "$arena" ] || { echo "the re-timed replay does not say when the arena takes the camera"; exit 1; }
[ "$(presses "$work/found.txt" "$arena")" -eq "$(presses "$replay" "$(arena_at "$replay")")" ] || {
  echo "the re-timed replay's run-in does not jump as often as the committed one"; exit 1; }

# Played to the arena: on the stage (room 2) the player never dies, and the camera goes to the
# arena's trigger (object 11) on the frame the replay says.
mkdir "$work/save"
"$game" --headless --frames "$arena" --input "$work/found.txt" --trace "$work/trace.csv" --save-dir "$work/save"
awk -F, -v arena="$arena" '
  NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
  $col["room"] == 2 && $col["Death"] != 0 { print "the player dies at frame " $1; bad = 1; exit }
  $1 == arena { last = $col["CameraTarget"] }
  END { if (!bad && last != 11) { print "the arena does not take the camera at frame " arena; bad = 1 } exit bad }
' "$work/trace.csv"
echo "a lost jump found again; the arena takes the camera at frame $arena"
