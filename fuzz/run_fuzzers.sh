#!/usr/bin/env bash
# Runs every loader fuzzer of a fuzz build for SECONDS each, four at a time, over its seeds
# (fuzz/seeds/NAME) and the corpus it has grown before (BUILD/fuzz-corpus/NAME), and prints how
# many inputs each tried. A fuzzer that finds a fault leaves the input in BUILD/fuzz-faults/ and
# its report in BUILD/fuzz-logs/NAME.log; the run then fails. Replay a fault with
#   BUILD/fuzz/NAME_fuzz BUILD/fuzz-faults/NAME-crash-...
#   fuzz/run_fuzzers.sh BUILD [SECONDS]
set -euo pipefail
build=$(realpath "$1")
seconds="${2:-60}"
here=$(dirname "$(realpath "$0")")
mkdir -p "$build/fuzz-corpus" "$build/fuzz-faults" "$build/fuzz-logs"

run_one() {
  local name="$1" dict=()
  [ -f "$here/$name.dict" ] && dict=(-dict="$here/$name.dict")
  mkdir -p "$build/fuzz-corpus/$name"
  if "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$build/fuzz-faults/$name-" "${dict[@]}" \
       "$build/fuzz-corpus/$name" "$here/seeds/$name" >"$build/fuzz-logs/$name.log" 2>&1; then
    result=clean
  else
    result=FAULT
  fi
  local runs
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$build/fuzz-logs/$name.log")
  printf '%-14s %-6s %10s inputs in %s s\n' "$name" "$result" "${runs:-?}" "$seconds"
}
export -f run_one
export build seconds here

names=$(cd "$build/fuzz" && ls -- *_fuzz | sed 's/_fuzz$//')
summary=$(printf '%s\n' $names | xargs -P 4 -I{} bash -c 'run_one {}')
sort <<<"$summary"
if grep -q FAULT <<<"$summary"; then
  echo "a fuzzer found a fault: see $build/fuzz-logs and $build/fuzz-faults" >&2
  exit 1
fi
