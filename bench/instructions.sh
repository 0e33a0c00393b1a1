#!/usr/bin/env bash
# Instructions a call of what each named benchmark times, counted by callgrind, which counts the
# same on a busy machine as on an idle one (wall times do not).
#   bench/instructions.sh BUILD_DIR [BENCHMARK...]
# With no names: the stage frames, the composition, a frame's logic and start-up. Each benchmark
# runs alone under valgrind --tool=callgrind, collecting only inside qm::bench::measured (what its
# loop times); the count is the instructions collected over the calls of count_call.
set -euo pipefail
build="${1:?usage: bench/instructions.sh BUILD_DIR [BENCHMARK...]}"; shift
bench="$build/bench/quillmoor_bench"
[ -x "$bench" ] || { echo "$bench: not built" >&2; exit 1; }
names=("$@")
((${#names[@]})) || names=(BM_StageRoomFrame BM_StageFrameRunningRight BM_StageFrameFading BM_StageComposition
                           BM_StageLogicFlat BM_StageLogicLoop BM_StartUpToTheFirstStageFrame)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for name in "${names[@]}"; do
  valgrind --tool=callgrind --toggle-collect='*qm::bench::measured*' --callgrind-out-file="$out/$name" \
    "$bench" --benchmark_filter="^$name(/.*)?\$" --benchmark_min_time=0.2 >/dev/null 2>"$out/$name.log" ||
    { cat "$out/$name.log" >&2; exit 1; }
  # The collected total, and the calls of count_call (callgrind writes a function's name at its
  # first mention only, after that its number).
  awk -v name="$name" '
    /^totals:/ { total = $2 }
    /^c?fn=\(/ { id = $1; sub(/^c?fn=/, "", id); sub(/\).*/, ")", id)
                 if (index($0, "qm::bench::count_call")) tick[id] = 1
                 callee = ($1 ~ /^cfn=/) ? id : "" }
    /^calls=/ { if (callee in tick) { split($1, c, "="); calls += c[2] } }
    END { if (!calls) { print name ": no measured calls" > "/dev/stderr"; exit 1 }
          printf "%-32s %12.0f instructions a call (%d calls)\n", name, total / calls, calls }' "$out/$name"
done
