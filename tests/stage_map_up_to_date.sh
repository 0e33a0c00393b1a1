#!/usr/bin/env bash
# The committed stage map is what its layout script makes from the built tile catalog: a change
# to the layout or to the terrain's pictures that was not laid out again would show the stage
# with the wrong tiles.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/tools/stage_layout.py" "$2" "$work" >/dev/null
for file in stage.tmj orvak_collision.tsj orvak_terrain.tsj; do
  cmp -s "$work/$file" "$here/data/rooms/$file" || {
    echo "data/rooms/$file is not what tools/stage_layout.py $2 makes: lay the stage out again"; exit 1; }
done
echo "stage map up to date"
