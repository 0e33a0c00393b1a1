# For the shell tests that read replays: `presses_a` is an awk function jump() that says whether
# the current line of an input script presses A (FRAME KEY ... with A among the keys, comments
# aside). Use: awk "$presses_a"' jump() { ... }' FILE
presses_a='function jump(  s, w, n, i) {
  s = $0; sub(/#.*/, "", s); n = split(s, w, " ")
  for (i = 2; i <= n; i++) if (w[i] == "A") return 1
  return 0
}'
