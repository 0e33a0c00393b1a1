#!/usr/bin/env bash
# Installing into a fresh prefix lays the game out as a Linux desktop expects - the program in
# bin/, its data in share/quillmoor/, a desktop entry and its icon - and the installed program,
# started from elsewhere with no data folder beside it, finds its data there and runs headless.
set -euo pipefail
build="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  echo "cmake --install failed"; cat "$work/install.log"; exit 1; }
for f in bin/quillmoor share/quillmoor/manifest.json share/quillmoor/rooms/stage.tmj \
         share/quillmoor/tiledata/anglemapOrvak.bin share/applications/quillmoor.desktop \
         share/icons/hicolor/128x128/apps/quillmoor.png; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/quillmoor" ] || { echo "bin/quillmoor is not executable"; exit 1; }
[ ! -e "$prefix/bin/data" ] || { echo "a data folder was installed beside the program"; exit 1; }

# The desktop entry starts the program by its name on PATH and names the installed icon.
entry="$prefix/share/applications/quillmoor.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Name=Quillmoor' 'Exec=quillmoor' 'Icon=quillmoor' 'Categories=Game;ArcadeGame;'; do
  grep -qxF "$line" "$entry" || { echo "the desktop entry lacks $line"; exit 1; }
done
# The icon is a square PNG of 128 px: its header says so.
[ "$(head -c 8 "$prefix/share/icons/hicolor/128x128/apps/quillmoor.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { echo "the icon is not a PNG"; exit 1; }
[ "$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/128x128/apps/quillmoor.png" | tr -s ' ')" = " 0 0 0 128 0 0 0 128" ] ||
  { echo "the icon is not 128 x 128"; exit 1; }

cd "$work"
"$prefix/bin/quillmoor" --headless --frames 40 --save-dir "$work/save" --trace "$work/trace.csv" \
  >"$work/out.log" 2>"$work/err.log" || { echo "the installed game failed:"; cat "$work/err.log"; exit 1; }
# Frames 17 on are in the stage (room 2), which only the installed data can have given.
awk -F, 'NR == 41 { exit !($2 == 2) }' "$work/trace.csv" || { echo "the installed game did not reach the stage"; exit 1; }
echo "installed game test passed"
