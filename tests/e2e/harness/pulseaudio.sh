# A private PulseAudio daemon whose default sink captures everything played (needs base.sh).
# pipewire.sh defines the same functions for PipeWire's PulseAudio server: a scenario sources
# one of the two.

source "$(dirname "${BASH_SOURCE[0]}")/sound_server.sh"

# Private daemon: HOME and XDG_RUNTIME_DIR under the run's directory, only the native protocol
# (open to any client that reaches its socket: a program run as the test user has no cookie of
# the daemon's, harness/user.sh), and the capturing pipe sink as default sink. Its PID goes to e2e_pulse_pid. The daemon logs
# at debug level into $e2e_dir/pulse.log, which names every stream underrun (see
# count_underruns).
start_sound_server() {
  mkdir -m 700 "$e2e_dir/home" "$e2e_dir/run"
  env -u DISPLAY HOME="$e2e_dir/home" XDG_RUNTIME_DIR="$e2e_dir/run" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=debug \
    -L "module-native-protocol-unix auth-anonymous=1" 2>"$e2e_dir/pulse.log" &
  e2e_pulse_pid=$!
  e2e_pids+=($!)
  export PULSE_SERVER="unix:$e2e_dir/run/pulse/native"
  wait_until 15 pactl info || { cat "$e2e_dir/pulse.log" >&2; fail "pulseaudio did not start"; }
  start_capture_sink use_system_clock_for_timing=yes
  # The daemon's own setting is round-robin 5, for all of its threads.
  raise_capture_chain --all-tasks
}

# Stream underruns the daemon has seen so far: each time the sink found a stream's buffer empty
# it logs "Implicit underrun" (or "Actual underrun" when it drained).
count_underruns() {
  grep -cE '(Implicit|Actual) underrun' "$e2e_dir/pulse.log" || true
}
