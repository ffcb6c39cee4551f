# What the sound server pieces (pulseaudio.sh, pipewire.sh) share: the pipe sink that captures
# everything played, bit for bit, into $e2e_dir/capture.raw, the priority of the capture
# chain, and running without any server. Needs base.sh.

# Loads a pipe sink named "capture" (S16LE stereo at the song's rate, plus MODULE_ARGS) on the
# server at PULSE_SERVER and makes it the default sink. Its FIFO is drained into the capture
# file by a reader whose PID goes to e2e_reader_pid: cat, or e2e_fifo_reader if a scenario
# sets it (a command that copies its last argument, the FIFO, to standard output).
start_capture_sink() {
  mkfifo "$e2e_dir/fifo"
  ${e2e_fifo_reader:-cat} "$e2e_dir/fifo" >"$e2e_dir/capture.raw" &
  e2e_reader_pid=$!
  e2e_pids+=($!)
  timeout 10 pactl load-module module-pipe-sink file="$e2e_dir/fifo" sink_name=capture \
    format=s16le rate="$song_rate" channels=2 "$@" >/dev/null || fail "cannot load the pipe sink"
  # PipeWire's pulse server answers "Not supported" until WirePlumber has set up its store of
  # default devices, a moment after the server itself answers (once in 45 restarts).
  wait_until 10 timeout 5 pactl set-default-sink capture || fail "cannot select the capture sink"
}

# A desktop's sound server runs its threads at real-time priority (round-robin 5). A private
# server cannot get it by itself (no rtkit, and the pipe sink's thread does not ask), so with
# every core busy it and the reader of its FIFO are kept off the CPU long enough for the
# stream's 100 ms buffer to run dry. Gives the server (with CHRT_OPTIONS, e.g. --all-tasks for
# all its threads) and the FIFO's reader that priority where the system permits it;
# capture_realtime tells whether it took.
raise_capture_chain() {
  capture_realtime=no
  if raise_to_realtime "$e2e_pulse_pid" "$@" && raise_to_realtime "$e2e_reader_pid"; then
    capture_realtime=yes
  fi
}

# Points libpulse at a socket that does not exist: connecting fails at once.
use_no_sound_server() {
  export PULSE_SERVER=unix:/nonexistent
}
