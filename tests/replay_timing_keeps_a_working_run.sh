#!/usr/bin/env bash
# The full run's run-in reaches the arena as it is committed, so re-timing it changes nothing:
# tools/replay_timing.py plays it once and writes the replay back to the byte.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/tests/replays/full-run.txt" "$work/full-run.txt"
python3 "$here/tools/replay_timing.py" "$2" "$work/full-run.txt" --jobs 2
cmp "$here/tests/replays/full-run.txt" "$work/full-run.txt" || {
  echo "tools/replay_timing.py changed tests/replays/full-run.txt, whose run-in reaches the arena"; exit 1; }
