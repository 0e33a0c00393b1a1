#!/usr/bin/env bash
# Every output a run is asked for is written whole, or the run ends with status 1 and a message
# naming the file: a trace or sound file on a disk that fills up part way (the file size limit,
# with SIGXFSZ ignored, stands in for the full disk) or on /dev/full, a screenshot on /dev/full or
# in a folder that does not exist. An input, frame count or data folder the run cannot use is
# refused at the start, naming the file or the option, instead of running with no input, running
# "forever" or repeating a message every frame.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save=(--save-dir "$work/save")

# expect NAME STATUS TEXT [KB] -- ARGS...: the run with ARGS, its files limited to KB KiB when
# KB is given, ends with STATUS and says TEXT on stderr (within two minutes: a run that does not
# stop is a failure too).
expect() {
  local name="$1" status="$2" text="$3" limit="${4:-unlimited}"
  shift 5
  local got=0
  (trap '' XFSZ; ulimit -f "$limit"; exec timeout 120 "$exe" "$@") >"$work/out.log" 2>"$work/err.log" || got=$?
  [ "$got" = "$status" ] && grep -qF -- "$text" "$work/err.log" || {
    echo "$name: expected status $status and '$text', got status $got:"; cat "$work/err.log"; exit 1; }
}

run=(--headless --frames 3000 "${save[@]}")
expect TraceOnADiskThatFills 1 "$work/t.csv: the trace cannot be written" 4 -- "${run[@]}" --trace "$work/t.csv"
expect TraceOnDevFull 1 "/dev/full: the trace cannot be written: No space left on device" "" -- "${run[@]}" --trace /dev/full
expect SoundOnADiskThatFills 1 "$work/a.wav: the audio file cannot be written" 64 -- "${run[@]}" --audio-out "$work/a.wav"
expect SoundOnDevFull 1 "/dev/full: the audio file cannot be written: No space left on device" "" -- "${run[@]}" --audio-out /dev/full
expect ScreenshotOnDevFull 1 "/dev/full: the screenshot cannot be written: No space left on device" "" -- \
  --headless --frames 30 "${save[@]}" --screenshot /dev/full --at 20
expect ScreenshotInAMissingFolder 1 "$work/no/such/shot.png: the screenshot cannot be written" "" -- \
  --headless --frames 30 "${save[@]}" --screenshot "$work/no/such/shot.png" --at 20
expect ScreenshotAfterTheLastFrame 2 "--at 31 is after the run's last frame (--frames 30)" "" -- \
  --headless --frames 30 "${save[@]}" --screenshot "$work/late.png" --at 31
[ ! -e "$work/late.png" ] || { echo "a screenshot was written for a run refused at the start"; exit 1; }
expect ScreenshotOfFrameZero 2 "--at needs a whole number from 1" "" -- \
  --headless --frames 30 "${save[@]}" --screenshot "$work/zero.png" --at 0
expect ScreenshotInAWindowRun 2 "--screenshot needs --headless" "" -- \
  --frames 30 "${save[@]}" --screenshot "$work/window.png" --at 20

mkdir -p "$work/folder"
expect InputThatIsAFolder 1 "$work/folder: cannot read the input script: it is a folder" "" -- \
  --headless --frames 30 "${save[@]}" --input "$work/folder"
expect FramesBeyondTheCounter 2 "--frames needs a whole number from 1 to 9223372036854775807" "" -- \
  --headless --frames 1000000000000000000000000000000 "${save[@]}"
expect FramesOneBeyondTheCounter 2 "--frames needs a whole number from 1 to 9223372036854775807" "" -- \
  --headless --frames 9223372036854775808 "${save[@]}"

# A data folder whose manifest has no room 2, the stage the start-up screen goes to.
data="$work/data"
cp -r "$(dirname "$exe")/data" "$data"
python3 - "$data/manifest.json" <<'PY'
import json, sys
path = sys.argv[1]
manifest = json.load(open(path))
manifest["rooms"] = [r for r in manifest["rooms"] if r["index"] != 2]
json.dump(manifest, open(path, "w"), indent=2)
PY
expect ManifestWithoutTheStage 1 "$data/manifest.json: there is no room 2" "" -- \
  --headless --frames 100000 "${save[@]}" --data "$data"
! grep -q room_goto "$work/err.log" || { echo "the run went on to the missing room"; exit 1; }

# All of them at once where they can be written: status 0 and each file whole.
"$exe" --headless --frames 30 "${save[@]}" --trace "$work/whole.csv" --audio-out "$work/whole.wav" \
  --screenshot "$work/whole.png" --at 30 2>"$work/err.log" || { echo "a sound run failed:"; cat "$work/err.log"; exit 1; }
[ "$(wc -l <"$work/whole.csv")" = 31 ] || { echo "the trace is not the header and 30 rows"; exit 1; }
# The WAV header's data length (bytes 40 to 43) is what follows its 44 bytes: 30 frames of 800
# stereo 16-bit samples.
wav_data=$(od -An -tu4 -j40 -N4 "$work/whole.wav" | tr -d ' ')
[ "$wav_data" = $((30 * 800 * 4)) ] && [ "$(stat -c %s "$work/whole.wav")" = $((44 + 30 * 800 * 4)) ] ||
  { echo "the sound file is not whole: data length $wav_data"; exit 1; }
[ "$(head -c 8 "$work/whole.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
  [ "$(tail -c 8 "$work/whole.png" | od -An -tx1 | tr -d ' \n')" = 49454e44ae426082 ] ||
  { echo "the screenshot is not a whole PNG (signature and IEND)"; exit 1; }
echo "outputs that fail test passed"
