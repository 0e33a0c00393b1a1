#!/usr/bin/env bash
# The effect synthesiser and the music sequencer on damaged input: a clear message naming the
# file and a plain failure, never a crash.
set -euo pipefail
sfx="$2/tools/sfx_synth"
seq="$2/tools/music_sequencer"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bar='". . . . . . . . . . . . . . . ."'
echo '{"tempo": 120, "instruments": {"lead": {}}, "patterns": {}, "song": []}' >"$work/no_bars.json"
echo "{\"tempo\": 0, \"instruments\": {\"lead\": {}}, \"patterns\": {\"a\": $bar}, \"song\": [{\"lead\": \"a\"}]}" >"$work/no_tempo.json"
echo "{\"tempo\": 120, \"loop_tail\": 3, \"instruments\": {\"lead\": {}}, \"patterns\": {\"a\": $bar}, \"song\": [{\"lead\": \"a\"}]}" >"$work/long_tail.json"
echo "{\"tempo\": 120, \"instruments\": {\"lead\": {}}, \"patterns\": {\"a\": $bar}, \"song\": [{\"lead\": \"a\"}]}" >"$work/tune.json"
printf '{"tempo": 120' >"$work/cut.json"
echo '{"voices": [{"wave": 3}]}' >"$work/wave_number.json"
echo '{"voices": [{"notes": ["Q4"]}]}' >"$work/bad_note.json"
echo '{"voices": [{"length": -1}]}' >"$work/negative_length.json"
echo '{"voices": [{"wave": "noise", "length": 0.05}]}' >"$work/effect.json"

# expect_failure TOOL FILE TEXT: exit status 1, and the file's name and TEXT on stderr.
expect_failure() {
  local status=0
  "$1" "$2" "$work/out.wav" 2>"$work/err.log" || status=$?
  [ "$status" = 1 ] && grep -qF "$2: " "$work/err.log" && grep -qF "$3" "$work/err.log" || {
    echo "$1 $2: expected status 1, the file's name and '$3', got status $status:"; cat "$work/err.log"; exit 1; }
}
expect_failure "$seq" "$work/no_bars.json" "the song is shorter than its loop tail"
expect_failure "$seq" "$work/no_tempo.json" "must be above 0"
expect_failure "$seq" "$work/long_tail.json" "the song is shorter than its loop tail"
expect_failure "$seq" "$work/cut.json" "parse error"
expect_failure "$sfx" "$work/wave_number.json" "type must be string"
expect_failure "$sfx" "$work/bad_note.json" "cannot read the note"
expect_failure "$sfx" "$work/negative_length.json" "must not be negative"
expect_failure "$sfx" "$work/missing.json" "cannot be opened"
"$seq" "$work/tune.json" "$work/out.wav" || { echo "a sound score failed"; exit 1; }
"$sfx" "$work/effect.json" "$work/out.wav" || { echo "a sound effect failed"; exit 1; }
echo "sound tools damaged input test passed"
