# Servers for end-to-end runs, sourced by the scenario scripts. Each run gets its own temporary
# directory, its own Xvfb (a free display number picked by Xvfb itself), optionally a window
# manager, and its own PulseAudio daemon whose default sink writes everything played, bit for
# bit, into a capture file. stop_servers ends every process started here by its PID; it runs
# on every exit path through the EXIT trap.

e2e_dir=$(mktemp -d)
chmod 700 "$e2e_dir"
e2e_pids=()         # stopped in reverse order
e2e_pulse_pid=""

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

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib/xvfb.sh"

# Starts Xvfb the way scripts/with-xvfb does and waits until it answers on the exported
# DISPLAY.
start_display() {
  local status=0
  start_xvfb "$e2e_dir" || status=$?
  e2e_pids+=("$xvfb_pid")
  [ "$status" -eq 0 ] || fail "Xvfb did not start"
  wait_until 10 xdotool getdisplaygeometry || fail "Xvfb does not answer on $DISPLAY"
}

start_window_manager() {
  openbox --sm-disable >"$e2e_dir/openbox.log" 2>&1 &
  e2e_pids+=($!)
  # The manager owns the screen once it has set its check window on the root.
  wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"
}

# Private daemon: HOME and XDG_RUNTIME_DIR under the run's directory, only the native protocol,
# and a pipe sink as default sink whose FIFO is drained into $e2e_dir/capture.raw.
# The daemon logs at debug level into $e2e_dir/pulse.log, which names every stream underrun
# (see count_underruns).
start_sound_server() {
  mkdir -m 700 "$e2e_dir/home" "$e2e_dir/run"
  env -u DISPLAY HOME="$e2e_dir/home" XDG_RUNTIME_DIR="$e2e_dir/run" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=debug \
    -L module-native-protocol-unix 2>"$e2e_dir/pulse.log" &
  e2e_pulse_pid=$!
  e2e_pids+=($!)
  export PULSE_SERVER="unix:$e2e_dir/run/pulse/native"
  wait_until 15 pactl info || { cat "$e2e_dir/pulse.log" >&2; fail "pulseaudio did not start"; }

  mkfifo "$e2e_dir/fifo"
  # e2e_fifo_reader: a command that copies its last argument, the FIFO, to standard output.
  ${e2e_fifo_reader:-cat} "$e2e_dir/fifo" >"$e2e_dir/capture.raw" &
  e2e_reader_pid=$!
  e2e_pids+=($!)
  timeout 10 pactl load-module module-pipe-sink file="$e2e_dir/fifo" sink_name=capture \
    format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes >/dev/null ||
    fail "cannot load the pipe sink"
  timeout 10 pactl set-default-sink capture || fail "cannot select the capture sink"
  raise_capture_chain
}

# A desktop's sound server runs its threads at real-time priority (the daemon's own setting is
# round-robin 5). This private daemon cannot get it by itself (no rtkit, and the pipe sink's
# thread does not ask), so with every core busy it and the reader of its FIFO are kept off the
# CPU long enough for the stream's 50 ms buffer to run dry. Give the daemon's threads and the
# FIFO reader that priority where the system permits it; capture_realtime tells whether it took.
raise_capture_chain() {
  capture_realtime=no
  if chrt --rr --all-tasks --pid 5 "$e2e_pulse_pid" 2>/dev/null &&
    chrt --rr --pid 5 "$e2e_reader_pid" 2>/dev/null; then
    capture_realtime=yes
  fi
}

# Points libpulse at a socket that does not exist: connecting fails at once.
use_no_sound_server() {
  export PULSE_SERVER=unix:/nonexistent
}

# Starts intro in the background; its PID goes to intro_pid, its stderr to $e2e_dir/intro.err.
# With "raised", intro runs at the sound server's raised priority where that is permitted, so
# that unrelated load on a shared machine cannot starve the 50 ms stream buffer.
start_intro() {
  local priority=()
  if [ "${1:-}" = raised ] && nice -n -10 true 2>/dev/null; then
    priority=(nice -n -10)
  fi
  "${priority[@]}" "$INTRO" >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" &
  intro_pid=$!
  e2e_pids+=($!)
}

# The window id of intro's window once it is mapped, on stdout.
intro_window() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --pid "$intro_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    process_ended "$intro_pid" && fail "intro ended before its window appeared: $(cat "$e2e_dir/intro.err")"
    sleep 0.1
  done
  fail "intro's window did not appear"
}

# Waits up to SECONDS for intro to end; its exit status goes to intro_status.
wait_for_intro_exit() {
  local seconds=$1
  wait_until "$seconds" process_ended "$intro_pid" || fail "intro did not end within ${seconds}s"
  intro_status=0
  wait "$intro_pid" || intro_status=$?
}

# "X Y W H" of a window from xwininfo: absolute position of its top-left corner and its size.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# Largest channel value of a screenshot of the whole screen: 0 when everything is black.
screen_maximum() {
  import -window root "$e2e_dir/screen.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$e2e_dir/screen.png" -format '%[fx:int(255*maxima)]' info:
}

# How many of the logo's opaque texels the screen does not show where the main scene puts
# them: at the top centre of the 1920 x 1080 screen, twice the picture's size (UI scale 2).
# 0 once the main scene is on screen; the black opening and the flashes show none of them.
# LOGO_BMP is the embedded logo picture.
logo_texels_missing() {
  local d=$e2e_dir
  import -window root "$d/screen.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$LOGO_BMP" -scale 200% "$d/logo-want.png"
  /usr/bin/convert "$d/logo-want.png" -alpha extract "$d/logo-mask.png"
  /usr/bin/convert "$d/screen.png" -crop 640x240+640+0 +repage "$d/logo-mask.png" -alpha off \
    -compose CopyOpacity -composite -background black -alpha remove "$d/logo-seen.png"
  /usr/bin/convert "$d/logo-want.png" -background black -alpha remove "$d/logo-want-flat.png"
  # The picture's 5-bit channels may widen to 8 bits a step apart here and in the program.
  /usr/bin/compare -metric AE -fuzz 3% "$d/logo-seen.png" "$d/logo-want-flat.png" null: 2>&1 || true
}

# Presses KEYS (xdotool key syntax) with the pointer wherever it is: GLFW takes the events only
# when the pointer is over its window.
press() {
  timeout 60 xdotool key "$@" || fail "xdotool could not press $*"
}

# Gives WINDOW the keyboard focus. Without a window manager the focus otherwise follows the
# pointer, and leaving fullscreen moves the window to (0, 0) before it is centred: a key event
# that lands between the two goes to the root window, and GLFW, having missed a release, takes
# the next press for a repeat.
focus_window() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
}

# Waits up to 5 s for WINDOW to have the geometry "X Y W H".
expect_geometry() {
  local window=$1 wanted=$2 seen
  for _ in $(seq 50); do
    seen=$(window_geometry "$window")
    [ "$seen" = "$wanted" ] && return 0
    sleep 0.1
  done
  fail "window geometry is '$seen', expected '$wanted'"
}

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

# Renders the reference of the first SECONDS + 5 s of the song into $e2e_dir/reference.wav.
render_reference() {
  timeout 120 "$MODRENDER" --frames $((($1 + 5) * 44100)) --wav "$e2e_dir/reference.wav" \
    >/dev/null || fail "modrender failed"
}

# One comparison of the capture with the reference over SECONDS: 0 identical, 1 different,
# 2 not enough captured yet (capture_compare's statuses).
compare_capture() {
  local status=0
  "$CAPTURE_COMPARE" "$e2e_dir/capture.raw" "$e2e_dir/reference.wav" "$1" || status=$?
  return $status
}

# Stream underruns the daemon has seen so far: each time the sink found a stream's buffer empty
# it logs "Implicit underrun" (or "Actual underrun" when it drained).
count_underruns() {
  grep -cE '(Implicit|Actual) underrun' "$e2e_dir/pulse.log" || true
}

# CPU ticks (user + system) the process has used so far; fails when it has ended.
cpu_ticks() {
  process_ended "$1" && fail "process $1 has ended"
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}
