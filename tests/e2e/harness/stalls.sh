# Watches, while a sound run plays, for the machine holding real-time threads off the CPU
# (stall_watch), so that the run can tell sound lost to the machine from sound lost by intro.
# Needs base.sh and STALL_WATCH; run_again_or_skip needs the scenario script's arguments in
# script_arguments.

# A stall this long, with the stream run dry in the same run, spoils the run: the server asks
# for more sound with about 57 ms of the stream left, and a stall of this order on top of an
# ordinary answer's delay empties it, whatever the program does.
machine_stall_ms=40

start_stall_watch() {
  # Without the watch every stall would read as none: say so rather than judge blind.
  [ -x "${STALL_WATCH:-}" ] || fail "STALL_WATCH ('${STALL_WATCH:-}') is not a program"
  "$STALL_WATCH" >"$e2e_dir/stalls.txt" 2>&1 &
  e2e_stall_watch_pid=$!
  e2e_pids+=($!)
  # Its threads may take a while to start (a sanitizer build, a busy machine); a stall before
  # they watch would go unseen.
  wait_until 10 grep -q '^watching: ' "$e2e_dir/stalls.txt" ||
    fail "stall_watch did not start watching: $(cat "$e2e_dir/stalls.txt")"
}

# Stops the watch and prints the longest stall it saw, in whole milliseconds. A watch that could
# not run at real-time priority waits behind any busy program, so it measures nothing: 0.
longest_stall_ms() {
  kill -TERM "$e2e_stall_watch_pid" 2>/dev/null || true
  wait "$e2e_stall_watch_pid" 2>/dev/null || true
  awk '/^longest stall:.*real-time: yes/ { printf "%d\n", $3; found = 1 } END { if (!found) print 0 }' \
    "$e2e_dir/stalls.txt"
}

# The verdict on a bit-exact sound run, once its comparison has ended with STATUS
# (capture_compare's: 0 the same, 1 different, 2 too short): stops the watch and prints the
# server's underruns and the longest stall. A run whose sound differs (or fell short) after the
# stream ran dry in a run where the machine held a real-time thread off its CPU for
# machine_stall_ms or more is run again (run_again_or_skip); otherwise the scenario goes on to
# judge STATUS itself, so an underrun without such a stall fails it. The counts go to
# run_underruns and run_stall. UNDERRUNS, when given, is the count for servers other than the
# run's one (harness/server_life.sh).
rerun_if_the_machine_stalled() {
  local status=$1
  run_underruns=${2:-$(count_underruns)}
  run_stall=$(longest_stall_ms)
  echo "server underruns: $run_underruns, longest machine stall: $run_stall ms"
  if [ "$status" -ne 0 ] && [ "$run_underruns" -gt 0 ] && [ "$run_stall" -ge "$machine_stall_ms" ]; then
    run_again_or_skip "the stream ran dry in a run where the machine held a real-time thread off its CPU for $run_stall ms"
  fi
}

# A run spoiled by the machine, not by intro: the scenario script runs again in a new process,
# with new servers and a new directory, up to three attempts in all; after that the test is
# skipped (status 77).
run_again_or_skip() {
  local attempt=${E2E_ATTEMPT:-1}
  echo "NOT JUDGED (attempt $attempt of 3): $*"
  stop_servers
  trap - EXIT
  if [ "$attempt" -lt 3 ]; then
    E2E_ATTEMPT=$((attempt + 1)) exec bash "$0" "${script_arguments[@]}"
  fi
  echo "SKIPPED: no attempt could be judged: $*"
  exit 77
}
