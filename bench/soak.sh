#!/usr/bin/env bash
# The soak run: one hour of game time (216,000 frames) headless, with seeded random input that
# plays the stage, dies, restarts and at last beats the boss. It checks that the game never
# crashes, that the player's numbers stay finite, that memory stays flat after the first restart,
# and reports the peak resident size. The same seed gives the same input, so a failure replays:
# the input script is kept as BUILD/soak/input-SEED.txt.
#   bench/soak.sh BUILD [SEED]
#
# The input is made of lives. Each starts at the stage's first frame (the game start or a
# restart) and is one of:
# - a fidget at the start (look up, crouch, hop in place, in a random order) and the run into the
#   pit;
# - the run along the stage (tests/replays/full-run.txt) up to a random one of its jumps, and from
#   there random running and rolling without a jump, until a pit or a bog hole takes the player.
# The last life is the whole replay, through the boss's six hits and its ending. A restart sets
# the stage back as it was, so each life is tried on its own from the game's start first, to know
# when it ends; the soak run then checks that it ends there too.
set -euo pipefail
build=$(realpath "$1")
seed="${2:-1}"
exe="$build/quillmoor"
here=$(dirname "$(realpath "$0")")
out="$build/soak"
work=$(mktemp -d)
game=""
# The game is stopped only while it runs; a kill that finds it gone must not keep the folder.
trap 'if [ -n "$game" ]; then kill "$game" 2>/dev/null || true; fi; rm -rf "$work"' EXIT
mkdir -p "$out"

readonly total=216000
readonly stage_first=17     # the stage's first frame after the start-up room's 16
# The replay's arena line gives where the arena takes the camera; the replay stands still there
# 482 frames on, and the whole replay with its ending needs 19785 frames from there (and a margin).
route_file="$here/../tests/replays/full-run.txt"
arena_frame=$(awk '/^# The arena takes the camera at frame [0-9]+\./ { sub(/\.$/, "", $NF); print $NF; exit }' "$route_file")
[ -n "$arena_frame" ] || { echo "$route_file: no line saying when the arena takes the camera"; exit 1; }
readonly arena_wait=$((arena_frame + 482))   # where the replay stands still in the arena
readonly final_room=$((arena_frame + 19785 + 1350))  # what the last life needs
grep -v '^#' "$route_file" | awk 'NF' >"$work/route"

# life KIND SUBSEED: the life's input lines, frames counted as in a run from the game's start.
life() {
  awk -v kind="$1" -v s="$2" -v first="$stage_first" -v wait="$arena_wait" '
    function pick(n) { return int(rand() * n) }
    BEGIN { srand(s); cut = 2 + pick(16) }
    kind == "pit" { next }
    # The replay up to its cut-th jump, which is left out: from there on it runs without jumping.
    kind == "stage" && $1 < wait && !($0 ~ / A/ && ++jumps >= cut) {
      print ($1 < first ? first : $1), substr($0, index($0, $1) + length($1)); next
    }
    kind == "stage" { if (!from) from = $1; exit }
    END {
      if (kind == "pit") {
        split(" |Up|Down|A", fidget, "|")
        t = first
        for (n = pick(8); n > 0; --n) { print t, fidget[1 + pick(4)]; t += 10 + pick(50) }
        print t; t += 60
        print t, "Right"; print t + 683, "Right A"; print t + 684, "Right"
      } else {
        split("Right|Right|Right|Right Down| |Left", moves, "|")
        for (t = from; t < from + 5000; t += 20 + pick(100)) print t, moves[1 + pick(6)]
        print t, "Right"
      }
    }' "$work/route"
}

# The frame of the first restart in a trace (the first stage frame after a death), or nothing.
restart_frame() { awk -F, 'NR > 1 && $2 == 2 && dead && $13 == 0 { print $1; exit } { dead = ($13 == 1) }' "$1"; }

# try_life KIND SUBSEED: plays the life on its own, from the game's start, into life.txt and
# life.csv; sets `restart` to the frame the stage starts again (empty when it never does).
try_life() {
  life "$1" "$2" >"$work/life.txt"
  local last
  last=$(tail -n1 "$work/life.txt" | awk '{print $1}')
  "$exe" --headless --frames $((last + 2000)) --input "$work/life.txt" --trace "$work/life.csv" \
    --save-dir "$work/save" >/dev/null 2>&1 || { echo "life $life_number ($1) crashed on its own"; exit 1; }
  restart=$(restart_frame "$work/life.csv")
}

input="$out/input-$seed.txt"
plan="$out/plan-$seed.txt"
# An input made before the replay last changed would follow the old route: it is made again.
if [ -s "$input" ] && [ -s "$plan" ] && [ "$input" -nt "$route_file" ]; then
  echo "seed $seed: the input made before ($input)"
  life_number=$(wc -l <"$plan")
  start=$(awk 'END { print $3 + $4 }' "$plan")
else
: >"$work/plan"
# Each life on its own first: how many frames it lasts.
: >"$work/lives"
start=$stage_first
life_number=0
while ((start + final_room < total)); do
  life_number=$((life_number + 1))
  kind=$([ $(((seed * 7919 + life_number * 104729) % 3)) = 0 ] && echo pit || echo stage)
  for try in 1 2 3 4 5 6 7 8; do
    subseed=$((seed * 100000 + life_number * 10 + try))
    try_life "$kind" "$subseed"
    [ -n "$restart" ] && break
  done
  if [ -z "$restart" ]; then
    # Stuck at a wall each time: this life runs into the pit instead, which always ends there.
    kind=pit
    try_life pit "$subseed"
    [ -n "$restart" ] || { echo "seed $seed: life $life_number found no death"; exit 1; }
  fi
  length=$((restart - stage_first))
  # What the life would still hold after its restart belongs to no one: the next life begins.
  awk -v shift=$((start - stage_first)) -v end="$restart" '$1 < end { $1 += shift; print }' "$work/life.txt" >>"$work/lives"
    echo "$life_number $kind $start $length" >>"$work/plan"
  start=$((start + length))
done
awk -v shift=$((start - stage_first)) '{ $1 = ($1 < 17 ? 17 : $1) + shift; print }' "$work/route" >>"$work/lives"
{ echo "# soak run, seed $seed: $life_number lives, then the whole stage from frame $start"; cat "$work/lives"; } >"$input"
cp "$work/plan" "$plan"
echo "seed $seed: $life_number lives before the last, which starts at frame $start"
fi

# The run itself, its resident size read twice a second with the frame it has reached.
memory="$out/memory-$seed.txt"  # frame reached, resident KiB, peak KiB
: >"$memory"
began=$(date +%s.%N)
"$exe" --headless --frames "$total" --input "$input" --trace "$work/trace.csv" --save-dir "$work/save" \
  >"$work/out.log" 2>"$work/err.log" &
game=$!
while kill -0 "$game" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$game/status" 2>/dev/null || true)
  hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$game/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(wc -l 2>/dev/null <"$work/trace.csv" || echo 1) - 1)) $rss $hwm" >>"$memory"
  sleep 0.5
done
status=0
wait "$game" || status=$?
game=""
ended=$(date +%s.%N)
[ "$status" = 0 ] || { echo "FAIL: the game exited with $status"; tail -20 "$work/err.log"; exit 1; }

fail=""
rows=$(($(wc -l <"$work/trace.csv") - 1))
[ "$rows" = "$total" ] || fail+="the trace has $rows frames, not $total; "
# Columns 3 to 8: PosX, PosY, Xsp, Ysp, Gsp, Angle.
bad=$(awk -F, 'NR > 1 { for (c = 3; c <= 8; ++c) if ($c !~ /^-?[0-9.e+-]+$/ && $c != "") { print $1; exit } }' "$work/trace.csv")
[ -z "$bad" ] || fail+="a player number that is not finite at frame $bad; "
deaths=$(awk -F, 'NR > 1 && $13 == 1 && !dead { n++ } { dead = ($13 == 1) } END { print n + 0 }' "$work/trace.csv")
[ "$deaths" = "$life_number" ] || fail+="$deaths deaths, the plan has $life_number; "
# Every planned restart comes where the life tried alone said.
while read -r n kind at length; do
  awk -F, -v f=$((at + length)) 'NR > 1 && $1 == f - 1 { d = $13 } NR > 1 && $1 == f { exit !(d == 1 && $13 == 0) }' "$work/trace.csv" ||
    fail+="life $n ($kind) did not restart at frame $((at + length)); "
done <"$plan"
arena=$(awk -F, 'NR > 1 && $20 == 11 && !held { n++ } NR > 1 { held = ($20 == 11) } END { print n + 0 }' "$work/trace.csv")
hits=$(awk -F, -v s="$start" 'NR > 1 && $1 >= s && $18 != prev && $18 != "" { n++ } { prev = $18 } END { print n + 0 }' "$work/trace.csv")
beaten=$(awk -F, 'NR > 1 && $18 == 0 { print "yes"; exit }' "$work/trace.csv")
[ "$beaten" = yes ] || fail+="the boss was never beaten; "

# Memory after the first restart: the resident size at the first reading past it against the
# most of any later reading up to the last life, which goes on into the arena and the ending and
# so holds more (reported as the peak).
first_restart=$(awk 'NR == 1 { print $3 + $4 }' "$plan")
read -r after most < <(awk -v r="$first_restart" -v s="$start" '$1 > r + 600 && $1 < s { if (!a) a = $2; if ($2 > m) m = $2 } END { print a + 0, m + 0 }' "$memory")
peak=$(awk 'END { print $3 }' "$memory")
growth=$((most - after))
((growth <= 1024)) || fail+="resident size grew by $growth KiB after the first restart; "

seconds=$(awk -v a="$began" -v b="$ended" 'BEGIN { printf "%.1f", b - a }')
echo "frames:            $rows in ${seconds} s"
echo "deaths, restarts:  $deaths (pit and stage lives), each restart where planned"
echo "arena reached:     $arena times; boss beaten in the last life: ${beaten:-no}"
echo "resident size:     $after KiB after the first restart, at most $most KiB until the last life (+$growth KiB)"
echo "peak resident:     $peak KiB ($((peak / 1024)) MiB), the last life's arena and ending included"
if [ -n "$fail" ]; then
  echo "FAIL: $fail"
  echo "replay: $exe --headless --frames $total --input $input --trace trace.csv"
  exit 1
fi
echo "soak run passed (seed $seed)"
