#!/usr/bin/env bash
# Which jump tools/replay_timing.py keeps of those it played, by case: of the jumps that work (into
# the arena, or on through the look-ahead), the middle of the longest run of neighbouring press
# frames, however far right or how soon the others get; only where every jump fails later does
# the furthest right soonest count.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
python3 - "$here/tools" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from replay_runs import Failure, Outcome
from replay_timing import as_good_as_the_best, middle_of_longest_run

def survives(ground_x):
    return Outcome(ground_x=ground_x, ground_at=0)

def arena(frame):
    return Outcome(arena=frame, ground_x=9000, ground_at=frame)

def fails(ground_x, at):
    return Outcome(failure=Failure(at + 50, "died", ground_x, 0), ground_x=ground_x, ground_at=at)

def frames(first, last, outcome):
    return {j: outcome for j in range(first, last + 1)}

cases = [
    ("the wider of two surviving windows, though the narrow one gets further right",
     {**frames(10, 12, survives(5000)), **frames(20, 29, survives(4000))}, 25),
    ("the wider of two windows into the arena, though the narrow one gets there sooner",
     {**frames(10, 11, arena(700)), **frames(15, 21, arena(760))}, 18),
    ("a surviving window over a wider one that fails later",
     {**frames(10, 11, survives(3000)), **frames(20, 29, fails(6000, 400))}, 11),
    ("where all fail later, the furthest right soonest, not the widest",
     {**frames(10, 12, fails(5000, 300)), **frames(20, 29, fails(4000, 300))}, 11),
]
bad = 0
for name, results, expected in cases:
    chosen, _ = middle_of_longest_run(as_good_as_the_best(results))
    if chosen != expected:
        print(f"{name}: chose {chosen}, not {expected}")
        bad += 1
sys.exit(1 if bad else 0)
EOF
echo "the middle of the widest working window kept"
