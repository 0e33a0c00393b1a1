#!/usr/bin/env bash
# A window run with no sound device: the game runs its frames silently and says so in exactly one
# line on stderr. With the dummy driver a device opens and nothing is said. The window goes to
# SDL's offscreen video driver, so no X server is needed.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen

SDL_AUDIODRIVER=no_such_driver "$exe" --frames 90 --save-dir "$work/save" --audio-out "$work/run.wav" \
  >"$work/out.log" 2>"$work/err.log" || { echo "the game failed without a sound device"; cat "$work/err.log"; exit 1; }
lines=$(grep -c . "$work/err.log" || true)
[ "$lines" = 1 ] && grep -q '^No sound device (.*): the game plays on without sound$' "$work/err.log" || {
  echo "expected one line about the missing sound device, got:"; cat "$work/err.log"; exit 1; }
# The mixer ran all the same: 90 frames of 800 stereo 16-bit samples after the 44-byte header.
[ "$(stat -c %s "$work/run.wav")" = $((44 + 90 * 800 * 4)) ] || { echo "wrong audio output size"; exit 1; }

SDL_AUDIODRIVER=dummy "$exe" --frames 30 --save-dir "$work/save" >"$work/out2.log" 2>"$work/err2.log" || {
  echo "the game failed with the dummy sound driver"; cat "$work/err2.log"; exit 1; }
! grep -q 'sound device' "$work/err2.log" || { echo "a device was there but the game said none"; exit 1; }
echo "audio without device test passed"
