#!/usr/bin/env bash
# The full run's run-in reaches the arena as it is committed, so tools/replay_timing.py plays it
# once and writes the replay back to the byte. Its arena part is timed from the frame the arena
# takes the camera: the same replay with that part 10 frames sooner, as it would stand before
# the way to the arena grew 10 frames longer, comes back as the committed one.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
replay=$here/tests/replays/full-run.txt

cp "$replay" "$work/full-run.txt"
python3 "$here/tools/replay_timing.py" "$2" "$work/full-run.txt" --jobs 2
cmp "$replay" "$work/full-run.txt" || {
  echo "tools/replay_timing.py changed tests/replays/full-run.txt, whose run-in reaches the arena"; exit 1; }

arena=$(sed -n 's/^# The arena takes the camera at frame \([0-9]*\)\.$/\1/p' "$replay")
[ -n "$arena" ] || { echo "tests/replays/full-run.txt does not say when the arena takes the camera"; exit 1; }
awk -v arena="$arena" '
  $0 == "# The arena takes the camera at frame " arena "." { print "# The arena takes the camera at frame " arena - 10 "."; next }
  /^[0-9]/ && $1 >= arena { sub(/^[0-9]+/, $1 - 10) }
  { print }
' "$replay" >"$work/sooner.txt"
! cmp -s "$replay" "$work/sooner.txt" || { echo "no arena part to move"; exit 1; }
python3 "$here/tools/replay_timing.py" "$2" "$work/sooner.txt" --out "$work/moved.txt" --jobs 2
cmp "$replay" "$work/moved.txt" || {
  echo "tools/replay_timing.py did not move the arena part 10 frames on to where the arena takes the camera"; exit 1; }
echo "the working run kept, the arena part moved"
