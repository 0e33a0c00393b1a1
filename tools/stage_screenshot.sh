#!/bin/sh
# Takes the README's picture of the stage from a headless run of the built game:
#     tools/stage_screenshot.sh BUILD_DIR [OUT.png]
# The player runs right from the start and is caught mid-stride at the loop's mouth, with the
# backdrop's strips and the stage's tiles behind. OUT defaults to docs/stage.png; commit it
# again after the stage or its pictures change.
set -eu
build=${1:?usage: tools/stage_screenshot.sh BUILD_DIR [OUT.png]}
out=${2:-$(dirname "$0")/../docs/stage.png}
frame=${FRAME:-470}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
input=$scratch/input.txt
# Held from the first frame of play on: Right, the run-up.
printf '20 Right\n' >"$input"
"$build/quillmoor" --headless --frames "$frame" --input "$input" --screenshot "$out" --at "$frame" \
    --save-dir "$scratch"
echo "$out"
