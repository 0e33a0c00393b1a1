#!/usr/bin/env bash
# The stage picture tool on damaged input: a clear message naming the file and a plain failure,
# never a crash.
set -euo pipefail
tool="$2/tools/stage_picture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 16 x 16 picture and an 8 x 8 one, both fully transparent.
python3 - "$work" <<'PY'
import struct, sys, zlib
def png(path, w, h):
    raw = b"".join(b"\0" + b"\0" * (w * 4) for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/tiles.png", 16, 16)
png(sys.argv[1] + "/narrow.png", 8, 8)
PY
room='{"width": 1, "height": 1, "tilesets": [], "layers": [{"name": "CollisionLayerA", "data": [1]}]}'
echo "$room" >"$work/room.tmj"
printf '{"width": 1, "height":' >"$work/cut.tmj"
echo '{"width": "one", "height": 1}' >"$work/typed.tmj"

# expect_failure ROOM TILES TEXT: exit status 1 and TEXT on stderr.
expect_failure() {
  local status=0
  "$tool" "$1" "$2" "$work/out.png" 2>"$work/err.log" || status=$?
  [ "$status" = 1 ] && grep -qF "$3" "$work/err.log" || {
    echo "$1 with $2: expected status 1 and '$3', got status $status:"; cat "$work/err.log"; exit 1; }
}
expect_failure "$work/cut.tmj" "$work/tiles.png" "$work/cut.tmj: "
expect_failure "$work/typed.tmj" "$work/tiles.png" "$work/typed.tmj: "
expect_failure "$work/room.tmj" "$work/narrow.png" "$work/narrow.png: is smaller than one tile"
"$tool" "$work/room.tmj" "$work/tiles.png" "$work/out.png" || { echo "a sound room failed"; exit 1; }
echo "stage picture damaged input test passed"
