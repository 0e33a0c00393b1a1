#!/usr/bin/env bash
# The command line: --help prints the usage and every option on stdout and exits 0 without
# starting the game; a bad option prints the usage on stderr and exits 2.
set -euo pipefail
exe="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
"$exe" --help >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || { echo "--help exited with $status"; cat "$work/err"; exit 1; }
[ ! -s "$work/err" ] || { echo "--help wrote to stderr:"; cat "$work/err"; exit 1; }
head -n1 "$work/out" | grep -q '^usage: quillmoor ' || { echo "--help printed no usage:"; cat "$work/out"; exit 1; }
for option in --headless --frames --input --trace --screenshot --at --audio-out --data --save-dir --help; do
  grep -qE -- "^  .*$option( |$)" "$work/out" || { echo "--help does not explain $option"; exit 1; }
done

for bad in "--bogus" "--headless" "--frames ten" "--trace"; do
  status=0
  # shellcheck disable=SC2086
  "$exe" $bad >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || { echo "\"$bad\" exited with $status, not 2"; exit 1; }
  grep -q '^usage: quillmoor ' "$work/err" || { echo "\"$bad\" printed no usage on stderr"; cat "$work/err"; exit 1; }
done
echo "command line test passed"
