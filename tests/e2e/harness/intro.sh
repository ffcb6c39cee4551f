# The intro process of an end-to-end run (needs base.sh and, for intro_window, display.sh):
# starting it, finding its window, and how it ended. INTRO is the binary; its standard output
# and error go to $e2e_dir/intro.out and intro.err.

source "$(dirname "${BASH_SOURCE[0]}")/user.sh"

# Starts intro in the background; its PID goes to intro_pid. With "raised", intro runs at the
# sound server's raised priority where that is permitted, so that unrelated load on a shared
# machine cannot starve the 100 ms stream buffer. With E2E_INTRO_USER=yes intro runs as the
# unprivileged test user (harness/user.sh) at normal priority, as a desktop user's program does,
# against the servers of the run, which stay as they are.
start_intro() {
  local priority=() program=$INTRO
  if [ "${1:-}" = raised ] && nice -n -10 true 2>/dev/null; then
    priority=(nice -n -10)
  fi
  if [ "${E2E_INTRO_USER:-}" = yes ]; then
    priority=()
    [ -z "${PULSE_SERVER:-}" ] || [ "$PULSE_SERVER" = unix:/nonexistent ] || open_sound_server_to_user
    program=$(user_program "$INTRO")
    test_user_command
    priority=("${test_user_prefix[@]}")
  fi
  "${priority[@]}" "$program" >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" &
  intro_pid=$!
  e2e_pids+=($!)
}

# The window id of intro's window once it is mapped, on stdout.
intro_window() {
  wait_until 15 intro_window_shown || fail "intro's window did not appear"
  echo "$intro_window_found"
}

# True once intro's window is mapped, its id in intro_window_found; fails the run when intro
# has ended first.
intro_window_shown() {
  intro_window_found=$(xdotool search --onlyvisible --pid "$intro_pid" 2>/dev/null | head -n 1 || true)
  [ -n "$intro_window_found" ] && return 0
  process_ended "$intro_pid" && fail "intro ended before its window appeared: $(cat "$e2e_dir/intro.err")"
  return 1
}

# Waits up to SECONDS for intro to end; its exit status goes to intro_status.
wait_for_intro_exit() {
  local seconds=$1
  wait_until "$seconds" process_ended "$intro_pid" ||
    fail "intro did not end within ${seconds}s; its threads, as state and kernel wait:" \
      $'\n'"$(intro_threads)"
  intro_status=0
  wait "$intro_pid" || intro_status=$?
}

# One line per thread of intro: its name, state (proc(5)) and where in the kernel it waits, so
# that a program that does not end shows whether it is stuck or running.
intro_threads() {
  local task name state wait
  for task in /proc/"$intro_pid"/task/*; do
    name=$(cat "$task/comm" 2>/dev/null) || continue
    state=$(proc_stat "$task/stat" 3) || continue
    wait=$(cat "$task/wchan" 2>/dev/null) || true
    echo "  $name $state $wait"
  done
}

# Waits up to 10 s for intro to end with STATUS and no sanitizer report.
expect_exit_status() {
  wait_for_intro_exit 10
  expect_no_sanitizer_report
  [ "$intro_status" -eq "$1" ] || fail "intro ended with status $intro_status, expected $1"
}

# Sanitizer builds print their reports on standard error; any report fails the run, whatever
# the exit status was.
expect_no_sanitizer_report() {
  if grep -qE 'ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:' \
    "$e2e_dir/intro.err"; then
    fail "intro's run has a sanitizer report"
  fi
}
