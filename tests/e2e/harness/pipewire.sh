# PipeWire with its PulseAudio server in place of the PulseAudio daemon (needs base.sh). It
# defines start_sound_server and count_underruns as pulseaudio.sh does, so every scenario that
# plays sound runs unchanged against the server a Debian 12 desktop has.
#
# Private instance: HOME, the XDG folders and a session bus (WirePlumber exits without one)
# under the run's directory, no hardware monitors. The graph is pinned to the song's rate, so
# nothing is resampled and the capture can be compared bit for bit.

source "$(dirname "${BASH_SOURCE[0]}")/sound_server.sh"

# Level 3 logs each stream underflow (pipewire-pulse.log) and each node that was too slow
# for its cycle (pipewire.log). E2E_PIPEWIRE_DEBUG="3,mod.protocol-pulse:4" adds every
# request to the client and every block it sends, which tells whether a stream that ran dry
# was answered late by intro or not asked in time by the server.
e2e_pipewire_log_level=${E2E_PIPEWIRE_DEBUG:-3}

write_pipewire_config() {
  local config=$1
  mkdir -p "$config/pipewire/pipewire.conf.d" "$config/wireplumber/main.lua.d" \
    "$config/wireplumber/bluetooth.lua.d"
  cat >"$config/pipewire/pipewire.conf.d/50-song-rate.conf" <<EOF
context.properties = {
    default.clock.rate = $song_rate
    default.clock.allowed-rates = [ $song_rate ]
}
EOF
  # Loaded after the packaged 50-*-config.lua and before 90-enable-all.lua.
  cat >"$config/wireplumber/main.lua.d/51-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
  echo 'bluez_monitor.enabled = false' >"$config/wireplumber/bluetooth.lua.d/51-no-bluez.lua"
}

# Starts one PipeWire process in the private environment; its stderr goes to
# $e2e_dir/NAME.log.
start_pipewire_process() {
  local name=$1
  env -u DISPLAY HOME="$e2e_dir/home" XDG_RUNTIME_DIR="$e2e_dir/run" \
    XDG_CONFIG_HOME="$e2e_dir/config" XDG_STATE_HOME="$e2e_dir/state" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/run/bus" \
    PIPEWIRE_DEBUG="$e2e_pipewire_log_level" PIPEWIRE_LOG_SYSTEMD=false \
    "$name" 2>"$e2e_dir/$name.log" &
  e2e_pids+=($!)
}

start_sound_server() {
  mkdir -m 700 "$e2e_dir/home" "$e2e_dir/run" "$e2e_dir/config" "$e2e_dir/state"
  write_pipewire_config "$e2e_dir/config"
  dbus-daemon --session --address="unix:path=$e2e_dir/run/bus" --nofork --nopidfile \
    --nosyslog 2>"$e2e_dir/dbus.log" &
  e2e_pids+=($!)
  wait_until 10 test -S "$e2e_dir/run/bus" || fail "dbus-daemon did not start"
  start_pipewire_process pipewire
  wait_until 10 test -S "$e2e_dir/run/pipewire-0" || fail "pipewire did not start"
  start_pipewire_process wireplumber
  start_pipewire_process pipewire-pulse
  e2e_pulse_pid=$!
  export PULSE_SERVER="unix:$e2e_dir/run/pulse/native"
  wait_until 15 pactl info || fail "pipewire-pulse did not start"
  start_capture
}

start_capture() {
  start_capture_sink
  # WirePlumber links new streams to the default sink once it has taken the choice over.
  wait_until 10 sh -c '[ "$(pactl get-default-sink)" = capture ]' ||
    fail "the capture sink did not become the default"
  # module-rt gives PipeWire's data threads real-time priority, but pipewire-pulse answers
  # its clients and asks them for data on its main thread, which stays at normal priority:
  # only that thread is raised.
  raise_capture_chain
}

# Times the sound ran dry so far: each underrun of the stream that the pulse server logged (it
# tells the client of each one), and each graph cycle that a node of the sound's path (the
# server's node for intro's stream, the capture) did not finish in time, which PipeWire logs as
# "client too slow" and which leaves a quantum of silence in the capture although the stream
# itself had sound waiting.
count_underruns() {
  cat "$e2e_dir/pipewire-pulse.log" "$e2e_dir/pipewire.log" 2>/dev/null |
    grep -cE 'UNDERFLOW|client too slow!' || true
}
