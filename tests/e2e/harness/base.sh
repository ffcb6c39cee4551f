# What every other piece of the end-to-end harness builds on; a scenario sources it first.
# Each run gets its own temporary directory, $e2e_dir, where the servers keep their logs and
# sockets. Every background process a piece starts goes into e2e_pids; stop_servers ends them
# by their PIDs, last started first, and removes the directory. It runs on every exit path
# through the EXIT trap.

e2e_dir=$(mktemp -d)
chmod 700 "$e2e_dir"
e2e_pids=()         # stopped in reverse order
e2e_pulse_pid=""    # the sound server, if one was started: it is given time to exit

stop_servers() {
  local i
  for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do
    kill "${e2e_pids[i]}" 2>/dev/null || true
  done
  # pulseaudio takes a second or two to exit after SIGTERM; give it five, then force it.
  if [ -n "$e2e_pulse_pid" ]; then
    for _ in $(seq 50); do
      process_ended "$e2e_pulse_pid" && break
      sleep 0.1
    done
    kill -9 "$e2e_pulse_pid" 2>/dev/null || true
  fi
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$e2e_dir"
}
trap stop_servers EXIT

# True once PID has exited (a child that has not been waited for stays a zombie, which kill -0
# still reports as alive).
process_ended() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || true
  [ -z "$state" ] || [ "$state" = Z ]
}

# Ends the scenario with a message, and with the end of intro's standard error if it ran.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$e2e_dir/intro.err" ]; then
    echo "--- intro's standard error (last 60 lines):" >&2
    tail -n 60 "$e2e_dir/intro.err" >&2
  fi
  exit 1
}

# Polls COMMAND every 0.1 s for up to SECONDS; true once it succeeds.
wait_until() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# CPU ticks (user + system) the process has used so far; fails when it has ended.
cpu_ticks() {
  process_ended "$1" && fail "process $1 has ended"
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
