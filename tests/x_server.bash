# Sourced by the window tests: start_x_server WORK SCREEN starts Xvfb on a free display, waits
# until it answers a client (the display number on fd 3 can come before a busy machine's server
# takes connections, and a game that finds no display now says so and exits), and exports
# DISPLAY; its process id is left in xvfb for the caller's EXIT trap.
start_x_server() {
  local work="$1" screen="$2"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  local _
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "Xvfb on $DISPLAY does not answer"; cat "$work/xvfb.log"; exit 1
}
