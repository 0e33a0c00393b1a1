#!/usr/bin/env bash
# The collision tile tool on a damaged shape list: a message naming the file and line, and a plain
# failure.
set -euo pipefail
tool="$2/tools/collision_tiles"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expect_failure LINE TEXT: the list "full" then LINE fails with TEXT on stderr.
expect_failure() {
  printf 'full\n%s\n' "$1" >"$work/bad.shapes"
  local status=0
  "$tool" "$work/bad.shapes" "$work/data" Bad "$work/catalog.json" 2>"$work/err.log" || status=$?
  [ "$status" = 1 ] && grep -qF "$work/bad.shapes:2: $2" "$work/err.log" || {
    echo "'$1': expected status 1 and '$2' at line 2, got status $status:"; cat "$work/err.log"; exit 1; }
}
expect_failure "step x..3" "bad range x..3"
expect_failure "step 99999999999" "bad range 99999999999"
expect_failure "wall 1..3 up" "expected right or left, got 'up'"
# A catalog that cannot be written (its name is a folder) is a failure, not a silent success.
mkdir "$work/folder"
status=0
"$tool" "$(dirname "$0")/../data/tiles/orvak.shapes" "$work/data" Orvak "$work/folder" 2>"$work/err.log" || status=$?
[ "$status" = 1 ] && grep -qF "$work/folder: cannot be written" "$work/err.log" || {
  echo "an unwritable catalog: expected status 1, got $status:"; cat "$work/err.log"; exit 1; }
echo "collision tiles damaged input test passed"
