#!/usr/bin/env bash
# The soak script leaves nothing behind once the game it watched has ended: run with a stand-in
# game that dies and restarts at once in every life and then plays far fewer frames than an hour,
# the soak fails as it should (exit 1, "FAIL: the trace has ...") and its temporary folder is gone.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build" "$work/tmp"

# The stand-in writes a trace of two stage rows: the player dead at frame 20000, alive again at 20001.
cat >"$work/build/quillmoor" <<'GAME'
#!/usr/bin/env bash
trace=""
while (($#)); do [ "$1" = --trace ] && trace="$2"; shift; done
{
  echo "frame,room,PosX,PosY,Xsp,Ysp,Gsp,Angle,Grounded,Spinning,Jumping,Animation,Death,ViewX,ViewY,FadeValue,Character,BossHp,BossState,CameraTarget"
  echo "20000,2,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,,,4"
  echo "20001,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,,4"
} >"$trace"
GAME
chmod +x "$work/build/quillmoor"

status=0
TMPDIR="$work/tmp" bash "$here/../bench/soak.sh" "$work/build" 7 >"$work/out" 2>&1 || status=$?
[ "$status" = 1 ] || { echo "the soak exited with $status, not 1"; cat "$work/out"; exit 1; }
grep -q '^FAIL: the trace has 2 frames, not 216000' "$work/out" || { echo "the soak did not fail on the short trace:"; cat "$work/out"; exit 1; }
left=$(ls -A "$work/tmp")
[ -z "$left" ] || { echo "the soak left its temporary folder behind: $left"; exit 1; }
echo "soak cleanup test passed"
