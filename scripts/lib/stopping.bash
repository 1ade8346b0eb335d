# Sourced by the scripts that start processes and must stop them on every way out.
#
# A stop from outside often comes twice (a TERM to the whole process group, then
# the parent passing its own on; Ctrl+C, then the terminal closing). A trap that
# runs `exit` straight away lets the second one run its `exit` before the EXIT
# trap, which then never runs; so the first stop ignores the others before it
# exits. Use: trap cleanup EXIT; stop_on_signals; and begin cleanup with
# `ignore_stops`.

ignore_stops() { trap '' TERM INT HUP; }

stop_on_signals() {
  trap 'ignore_stops; exit 143' TERM
  trap 'ignore_stops; exit 130' INT
  trap 'ignore_stops; exit 129' HUP
}

# stop_process PID SECONDS: TERM, then waits until the process is gone, at most
# SECONDS. Polled, not `wait`ed: in the trap of a signal that interrupted a
# `wait`, a `wait` for a child that the same signal ended can block until every
# other child has ended too (a JACK server never does).
stop_process() {
  local pid=$1 tenths=$(($2 * 10))
  kill "$pid" 2>/dev/null || return 0
  while [ "$tenths" -gt 0 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.1
    tenths=$((tenths - 1))
  done
}
