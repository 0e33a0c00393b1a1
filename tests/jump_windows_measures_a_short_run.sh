#!/usr/bin/env bash
# tools/jump_windows.py on the full run's first two jumps, to where the full run takes its third:
# each window it prints holds the committed press, the game played with the press moved to each
# edge gets the player on, and one frame past an edge (unless a neighbouring line ends it there)
# does not; the narrowest is the narrowest printed. A replay whose own jump fails is refused.
set -euo pipefail
game=$1
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/save"

source "$here/tests/replay_lines.bash"  # presses_a
# The full run's lines before its third jump, then a line there: the place to get to.
awk "$presses_a"' /^#/ { next } jump() && ++n == 3 { print $1 " Right"; exit } { print }' \
    "$here/tests/replays/full-run.txt" >"$work/short.txt"
# Each jump is judged where the next is pressed from, the last where the replay's last line is.
goals=($(awk "$presses_a"' jump() && n++ { print $1 } END { print $1 }' "$work/short.txt"))
python3 "$here/tools/jump_windows.py" "$2" "$work/short.txt" --jobs 4 >"$work/windows.txt"
cat "$work/windows.txt"

# The replay $1 with the jump pressed at frame $2 pressed at frame $3, its release moved with it.
moved() { awk -v from="$2" -v to="$3" '
  $1 == from && !done { d = to - from; $1 = to; release = done = 1; print; next }
  release { $1 += d; release = 0 }
  { print }' "$1"; }
# Whether the player, on the replay $1 with a jump moved $2 frames later, stands on the ground no
# more than a tile left of where the committed run stands the frame before the goal $3, within
# 24 px of its height, by that frame + the frames moved later + 30, with no death before. A game
# that fails ends the test: called as a condition, the shell would not stop for it, and the last
# run's trace would be judged.
gets_on() {
  "$game" --headless --frames $(($3 + 200)) --input "$1" --trace "$work/trace.csv" --save-dir "$work/save" ||
    { echo "the game failed on the jump moved $2 frames"; exit 1; }
  awk -F, -v goal="$3" -v later="$2" -v x="${stands[$3]% *}" -v y="${stands[$3]#* }" '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $col["room"] != 2 && stage || $col["Death"] != 0 && $col["Death"] != "" { exit 1 }
    $col["room"] == 2 { stage = 1 }
    $1 > goal - 1 + (later > 0 ? later : 0) + 30 { exit 1 }
    stage && $col["Grounded"] == 1 && $col["PosX"] >= x - 16 && ($col["PosY"] - y) ^ 2 <= 24 ^ 2 { ok = 1; exit 0 }
    END { exit !ok }' "$work/trace.csv"
}
# Where the committed run stands the frame before each goal.
declare -A stands
"$game" --headless --frames "${goals[-1]}" --input "$work/short.txt" --trace "$work/trace.csv" --save-dir "$work/save"
for g in "${goals[@]}"; do
  stands[$g]=$(awk -F, -v f=$((g - 1)) 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $1 == f { print $col["PosX"], $col["PosY"] }' "$work/trace.csv")
done

narrowest= n=0
while IFS='|' read -r press low high sooner later; do
  goal=${goals[n++]}
  ((low <= press && press <= high)) || { echo "jump at $press: its window $low-$high does not hold it"; exit 1; }
  for edge in "$low 0" "$high 0" "$((low - 1)) 1" "$((high + 1)) 1"; do
    read -r at outside <<<"$edge"
    # A neighbouring line ends the window: the press cannot move past it.
    if ((outside)) && { ((at < low)) && [ "$sooner" = "the line before" ] ||
                        ((at > high)) && [ "$later" = "the line after" ]; }; then continue; fi
    moved "$work/short.txt" "$press" "$at" >"$work/moved.txt"
    if gets_on "$work/moved.txt" $((at - press)) "$goal"; then works=1; else works=0; fi
    ((works != outside)) || { echo "jump at $press pressed at $at: works is $works, the window says $low-$high"; exit 1; }
  done
  width=$((high - low + 1))
  if [ -z "$narrowest" ] || ((width < narrowest)); then narrowest=$width; fi
done < <(sed -nE 's/^jump +[0-9]+ pressed at ([0-9]+), held [0-9]+: works pressed at ([0-9]+)-([0-9]+),.*; sooner: (.*); later: (.*)$/\1|\2|\3|\4|\5/p' \
           "$work/windows.txt")
[ -n "$narrowest" ] || { echo "no windows printed"; exit 1; }
grep -q "^narrowest: $narrowest frame" "$work/windows.txt" || { echo "the narrowest is not $narrowest frames"; exit 1; }

# The first jump pressed a frame before its window: the committed run fails, and nothing is measured.
first=$(awk "$presses_a"' jump() { print $1; exit }' "$work/short.txt")
low=$(sed -n "s/^jump  *1 pressed at [0-9]*, held [0-9]*: works pressed at \([0-9]*\)-.*/\1/p" "$work/windows.txt")
moved "$work/short.txt" "$first" $((low - 1)) >"$work/broken.txt"
if python3 "$here/tools/jump_windows.py" "$2" "$work/broken.txt" --jobs 4 >"$work/out.txt" 2>"$work/err.txt"; then
  echo "a replay whose first jump fails was measured"; exit 1
fi
grep -q "the committed run fails" "$work/err.txt" || { echo "no word of the failing jump:"; cat "$work/err.txt"; exit 1; }
# --jump 2 measures the second jump alone, to the same window; a jump the run-in lacks is refused.
python3 "$here/tools/jump_windows.py" "$2" "$work/short.txt" --jobs 4 --jump 2 >"$work/second.txt"
[ "$(grep -c '^jump ' "$work/second.txt")" = 1 ] && grep -qxF "$(grep '^jump  *2 ' "$work/windows.txt")" "$work/second.txt" ||
  { echo "--jump 2 did not measure the second jump alone as the whole run does:"; cat "$work/second.txt"; exit 1; }
if python3 "$here/tools/jump_windows.py" "$2" "$work/short.txt" --jobs 4 --jump 3 >"$work/out.txt" 2>"$work/err.txt"; then
  echo "a jump the run-in lacks was measured"; exit 1
fi
grep -q "no jump 3: the run-in has jumps 1 to 2" "$work/err.txt" || { echo "no word of the missing jump:"; cat "$work/err.txt"; exit 1; }
echo "the windows hold at their edges; the narrowest is $narrowest frames"
