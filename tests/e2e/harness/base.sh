# What every other piece of the end-to-end harness builds on; a scenario sources it first.
# Each run gets its own temporary directory, $e2e_dir, where the servers keep their logs and
# sockets. Every background process a piece starts goes into e2e_pids; stop_servers ends them
# by their PIDs, last started first, and removes the directory. It runs on every exit path
# through the EXIT trap.

source "$(dirname "${BASH_SOURCE[0]}")/program.sh"

# Every poll waits with the one wait_until (scripts/lib/wait.sh).
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/lib/wait.sh"

# The scenario's standard error, kept so that fail() reaches it from inside a poll that silences
# its command.
exec {e2e_stderr}>&2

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
    wait_until 5 process_ended "$e2e_pulse_pid" ||
      kill -9 "$e2e_pulse_pid" 2>/dev/null || true
  fi
  for pid in "${e2e_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$e2e_dir"
}
trap stop_servers EXIT

# Fields N... (numbered as in proc(5)) of a /proc stat file, /proc/PID/stat or a thread's
# /proc/PID/task/TID/stat, on one line; fails once the file is gone. The command name (field 2)
# may hold spaces and parentheses, so fields are counted from after its last ')'.
proc_stat() {
  local stat
  stat=$(cat "$1" 2>/dev/null) || return 1
  local -a after_name
  read -r -a after_name <<<"${stat##*) }"
  shift
  local n out=()
  for n; do out+=("${after_name[n - 3]}"); done
  echo "${out[*]}"
}

# The value of KEY in /proc/PID/status (VmRSS and VmHWM in KiB, Threads, ...); fails once the
# process is gone.
proc_status() {
  local value
  value=$(awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
  [ -n "$value" ] && echo "$value"
}

# True once PID has exited (a child that has not been waited for stays a zombie, which kill -0
# still reports as alive).
process_ended() {
  local state
  state=$(proc_stat "/proc/$1/stat" 3) || true
  [ -z "$state" ] || [ "$state" = Z ]
}

# CPU ticks (user + system) used so far by the process or thread whose stat file is STAT.
stat_cpu_ticks() {
  local user system
  read -r user system < <(proc_stat "$1" 14 15) || return 1
  echo $((user + system))
}

# Ends the scenario with a message, and with the end of intro's standard error if it ran.
fail() {
  {
    echo "FAIL: $*"
    if [ -s "$e2e_dir/intro.err" ]; then
      echo "--- intro's standard error (last 60 lines):"
      tail -n 60 "$e2e_dir/intro.err"
    fi
  } >&"$e2e_stderr"
  exit 1
}

# CPU ticks (user + system) the process has used so far; fails when it has ended.
cpu_ticks() {
  process_ended "$1" && fail "process $1 has ended"
  stat_cpu_ticks "/proc/$1/stat"
}

# Gives PID the real-time priority a desktop's sound server runs at (round-robin 5), with
# CHRT_OPTIONS (e.g. --all-tasks for all its threads) where the system permits it; false where
# it does not.
raise_to_realtime() {
  chrt --rr "${@:2}" --pid 5 "$1" 2>/dev/null
}

# Every core busy with a CPU hog at normal priority for SECONDS, ended with the other servers.
start_cpu_load() {
  stress-ng --cpu "$(nproc)" --timeout "$1" --quiet >"$e2e_dir/stress.log" 2>&1 &
  e2e_pids+=($!)
}
