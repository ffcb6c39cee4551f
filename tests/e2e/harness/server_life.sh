# A sound server that comes late, goes away and comes back (needs base.sh and a sound server
# piece, pulseaudio.sh or pipewire.sh). intro is pointed at one address for its whole run, a
# link in the run's directory (server_link); each server instance runs in a folder of its own
# under the run's directory, with its own capture, and is reached once the link points at its
# socket, which is made only when its capture sink is in place: what intro meets is a server
# that was not there and then answers, whole.
#   use_server_link            PULSE_SERVER for intro: the link, dangling until a server comes
#   start_server_instance NAME starts a server in $e2e_dir/NAME and points the link at it; its
#                              processes go to instance_pids, its capture is NAME/capture.raw
#   signal_server_instance SIG sends SIG to the instance's processes (not its capture's reader)
#   stop_server_instance SIG   sends SIG and waits until they have ended; the link then leads
#                              nowhere
#   instance_underruns NAME    the underruns that instance's log names

server_link=$e2e_dir/server-link

use_server_link() {
  export PULSE_SERVER="unix:$server_link"
}

start_server_instance() {
  local name=$1 top=$e2e_dir first=${#e2e_pids[@]}
  mkdir -m 700 "$e2e_dir/$name"
  e2e_dir=$top/$name
  start_sound_server
  e2e_dir=$top
  instance_pids=()
  local pid
  for pid in "${e2e_pids[@]:first}"; do
    [ "$pid" = "$e2e_reader_pid" ] || instance_pids+=("$pid")
  done
  ln -sfn "$e2e_dir/$name/run/pulse/native" "$server_link"
  use_server_link
}

signal_server_instance() {
  kill -s "$1" "${instance_pids[@]}" 2>/dev/null || true
}

stop_server_instance() {
  signal_server_instance "$1"
  local pid
  for pid in "${instance_pids[@]}"; do
    wait_until 10 process_ended "$pid" || fail "a process of the sound server did not end on SIG$1"
  done
  # The server that ended leaves its socket file: the link must lead nowhere, as its address
  # does until the next server binds it.
  rm -f "$server_link"
}

instance_underruns() {
  (e2e_dir=$e2e_dir/$1 && count_underruns)
}

# True once NAME's capture holds sound (a non-zero frame); fails the run when intro has ended.
instance_has_sound() {
  process_ended "$intro_pid" && fail "intro ended while playing"
  local capture=$e2e_dir/$1/capture.raw size
  size=$(stat -c %s "$capture" 2>/dev/null) || return 1
  [ "$size" -gt 0 ] && ! cmp -s -n "$size" "$capture" /dev/zero
}

# The captured song of NAME found in the reference (capture_compare --found): prints its first
# reference frame and the frames that follow it bit for bit, "FRAME COUNT"; false when it is not
# the song from anywhere (yet), what capture_compare said in found_error.
find_in_reference() {
  local out status=0
  out=$("$CAPTURE_COMPARE" --found "$e2e_dir/$1/capture.raw" "$e2e_dir/reference.wav" 2>&1) || status=$?
  found_error=$out
  [ "$status" -eq 0 ] || return 1
  sed -n 's/^found at \([0-9]*\), \([0-9]*\) frames identical$/\1 \2/p' <<<"$out"
}

# The same, failing the run when it is not the song.
found_in_reference() {
  find_in_reference "$1" || fail "the capture of server $1 is not the song from anywhere: $found_error"
}
