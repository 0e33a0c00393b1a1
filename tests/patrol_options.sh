#!/usr/bin/env bash
# The patrol's command line: a bad option prints the usage and exits 2; a replay it cannot use
# (missing, or not saying when the arena takes the camera) is named on stderr, exit 3, before any
# run is played.
set -euo pipefail
patrol="$2/tools/quillmoor_patrol"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for bad in "--bogus" "--runs 0" "--runs ten" "--jobs 0" "--runs 2147483648" "--runs 4294967297" "--jobs 4294967296" "--seed -1" "--runs"; do
  status=0
  # shellcheck disable=SC2086
  "$patrol" $bad --out "$work/out" >"$work/stdout" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || { echo "\"$bad\" exited with $status, not 2"; cat "$work/err"; exit 1; }
  grep -q '^usage: quillmoor_patrol ' "$work/err" || { echo "\"$bad\" printed no usage"; cat "$work/err"; exit 1; }
done

printf '1 Right\n600 Right A\n' >"$work/no-arena.txt"
for replay in "$work/missing.txt" "$work/no-arena.txt"; do
  status=0
  "$patrol" --runs 1 --replay "$replay" --out "$work/out" >"$work/stdout" 2>"$work/err" || status=$?
  [ "$status" = 3 ] || { echo "$replay: exited with $status, not 3"; cat "$work/err"; exit 1; }
  grep -qF "$replay" "$work/err" || { echo "$replay: the message does not name it"; cat "$work/err"; exit 1; }
done
echo "patrol options test passed"
