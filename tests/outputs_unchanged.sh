#!/usr/bin/env bash
# The game's pictures, traces and sound are what tests/expected/outputs.txt says, byte for byte:
# the runs and what is kept of them are in tools/output_digests.py. A change that means to change
# them writes the file again with a build of it and commits it with the change:
#   python3 tools/output_digests.py BUILD_DIR --update
# Arguments: the game, the build folder.
set -euo pipefail
exec python3 "$(dirname "$0")/../tools/output_digests.py" "$2" --game "$1"
