#!/usr/bin/env bash
# End-to-end scenarios of the intro binary under a private Xvfb, optionally openbox or a
# nested weston, and a private PulseAudio daemon that captures everything played.
#   intro_e2e.sh SCENARIO
# Environment: INTRO (the binary), MODRENDER, CAPTURE_COMPARE and STALL_WATCH (for the sound and
# wayland scenarios), WM_CLOSE (window_manager_close).
set -euo pipefail
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/chosen_sound_server.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"
source "$harness/screen.sh"
source "$harness/compare.sh"
source "$harness/wayland.sh"
source "$harness/stalls.sh"
script_arguments=("$@")

compared_seconds=20

# The song is heard exactly as the reference renderer plays the embedded module: the capture of
# the first 20 s after the stream starts is bit-identical. Once the music has run that long the
# show is in its main scene (entered 5.1 s into the song): the logo stands in its place. Escape
# then ends the program with status 0. A run whose stream ran dry while the machine held a
# real-time thread off its CPU is run again (harness/stalls.sh).
scenario_sound() {
  start_display
  start_sound_server
  render_reference "$compared_seconds"
  start_stall_watch
  start_intro raised
  intro_window >/dev/null
  wait_for_capture "$compared_seconds" 60
  rerun_if_the_machine_stalled "$capture_status"
  [ "$capture_status" -eq 0 ] ||
    fail "the captured audio is not the song (status $capture_status, server underruns: $run_underruns)"
  local missing
  missing=$(logo_texels_missing)
  [ "$missing" = 0 ] ||
    fail "after ${compared_seconds}s of music the logo is not in place ($missing texels missing)"
  press Escape
  expect_exit_status 0
}

# The window carries the program's title and starts fullscreen; F11 switches to a 640 x 480
# window centred on the 1920 x 1080 screen and back to fullscreen; Escape ends with status 0.
scenario_display_modes() {
  start_display
  use_no_sound_server
  start_intro
  local window
  window=$(intro_window)
  [ "$(xdotool getwindowname "$window")" = "$window_title" ] || fail "title is '$(xdotool getwindowname "$window")'"
  expect_geometry "$window" "$fullscreen_geometry"
  # The keyboard focus set on the window, not left to follow the pointer: the window passes
  # through (0, 0) on its way to the centre, and a key release lost there makes the next F11 a
  # repeat.
  focus_window "$window"
  press F11
  expect_geometry "$window" "$windowed_geometry"
  press F11
  expect_geometry "$window" "$fullscreen_geometry"
  press Escape
  expect_exit_status 0
  expect_waiting_line_once
}

# Without a sound server intro says so once on standard error, whatever it ran meanwhile, and
# nothing else.
expect_waiting_line_once() {
  [ "$(cat "$e2e_dir/intro.err")" = "$waiting_line" ] ||
    fail "standard error is not the waiting line once: $(cat "$e2e_dir/intro.err")"
}

# A close request from the window manager ends the program with status 0, like Escape: openbox
# sends the window WM_DELETE_WINDOW when a taskbar asks it to close the window (WM_CLOSE), as it
# does on Alt+F4 or its close button.
scenario_window_manager_close() {
  start_display
  start_window_manager
  use_no_sound_server
  start_intro
  local window
  window=$(intro_window)
  "$WM_CLOSE" "$window" || fail "cannot ask the window manager to close the window"
  expect_exit_status 0
}

# Without a sound server the window opens and the frame loop keeps running, but the song never
# advances, so the show stays in its black opening; intro says once that it waits for a server.
# Escape still ends with status 0.
scenario_silent() {
  start_display
  use_no_sound_server
  start_intro
  intro_window >/dev/null
  local ticks_before ticks_after
  ticks_before=$(cpu_ticks "$intro_pid")
  for _ in 1 2 3; do
    sleep 1
    [ "$(screen_maximum)" -eq 0 ] || fail "the screen is not black without sound"
  done
  ticks_after=$(cpu_ticks "$intro_pid")
  [ "$ticks_after" -gt "$ticks_before" ] || fail "intro used no CPU: the frame loop is not running"
  press Escape
  expect_exit_status 0
  expect_waiting_line_once
}

# In a Wayland session intro runs through Xwayland: fullscreen at the size of weston's output,
# the main scene drawn (the logo in its place, read through Xwayland), F11 to a 640 x 480
# window (weston places and frames it: only the size is the program's) with the scene drawn at
# that size, and back to fullscreen, while the song plays bit for bit through the mode
# switches; Escape on weston's keyboard ends with status 0. A run whose stream ran dry while the
# machine held a real-time thread off its CPU is run again (harness/stalls.sh).
scenario_wayland() {
  start_display
  start_wayland_session
  start_sound_server
  local seconds=10
  render_reference "$seconds"
  start_stall_watch
  start_intro raised
  local window missing
  window=$(intro_window)
  [ "$(xdotool getdisplaygeometry)" = "$screen_size" ] ||
    fail "Xwayland's screen is $(xdotool getdisplaygeometry), not weston's 1920 x 1080 output"
  expect_geometry "$window" "$fullscreen_geometry"
  # The main scene starts 5.1 s into the song.
  wait_until --every 0.5 20 logo_in_place "$window" ||
    fail "the main scene is not drawn fullscreen ($logo_missing logo texels missing)"
  press_on_seat F11
  expect_size "$window" "$window_size"
  missing=$(logo_texels_missing "$window" 1)
  [ "$missing" = 0 ] || fail "the main scene is not drawn in the window ($missing logo texels missing)"
  press_on_seat F11
  expect_geometry "$window" "$fullscreen_geometry"
  wait_for_capture "$seconds" 60
  rerun_if_the_machine_stalled "$capture_status"
  [ "$capture_status" -eq 0 ] ||
    fail "the captured audio is not the song (status $capture_status, server underruns: $run_underruns)"
  press_on_seat Escape
  expect_exit_status 0
  [ ! -s "$e2e_dir/intro.err" ] || fail "intro wrote on standard error: $(cat "$e2e_dir/intro.err")"
}

# True once WINDOW shows the logo in its place; the texels missing go to logo_missing. Fails the
# run when intro has ended.
logo_in_place() {
  logo_missing=$(logo_texels_missing "$1")
  [ "$logo_missing" = 0 ] && return 0
  process_ended "$intro_pid" && fail "intro ended while playing"
  return 1
}

# Where the swap does not wait for the display (Mesa's software GLX copies at once on Xvfb), the
# program still presents at most one frame per refresh: Xvfb's screen refreshes at about 60 Hz
# (Present's fake CRTC), and the frames presented are counted by a preloaded wrapper of
# glfwSwapBuffers (swap_count_shim). Only an upper bound is held: a busy machine may present
# fewer frames, never more. The count over 3 s must also grow, or the loop is not running.
scenario_frame_pace() {
  start_display
  use_no_sound_server
  # A preloaded library comes before the AddressSanitizer runtime of a sanitizer build.
  SWAP_COUNT_FILE=$e2e_dir/swaps LD_PRELOAD=$SWAP_COUNT_SHIM \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" start_intro
  intro_window >/dev/null
  wait_until 10 test -s "$e2e_dir/swaps" || fail "no frame presented"
  sleep 1
  local first last
  first=$(cat "$e2e_dir/swaps")
  sleep 3
  last=$(cat "$e2e_dir/swaps")
  local rate
  rate=$(awk -v a="$first" -v b="$last" 'BEGIN {
    split(a, f, " "); split(b, l, " "); printf "%.1f", (l[1] - f[1]) / (l[2] - f[2]) }')
  echo "frames presented per second: $rate"
  awk -v r="$rate" 'BEGIN { exit !(r > 0) }' || fail "no frame presented in 3 s"
  awk -v r="$rate" 'BEGIN { exit !(r <= 66) }' ||
    fail "$rate frames presented per second on a 60 Hz screen"
  press Escape
  expect_exit_status 0
}

# Without a display GLFW cannot start: status 1 at once and one line on standard error.
scenario_no_display() {
  use_no_sound_server
  local status=0
  env -u DISPLAY timeout 10 "$INTRO" >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" || status=$?
  [ "$status" -eq 1 ] || fail "intro ended with status $status, expected 1"
  [ "$(wc -l <"$e2e_dir/intro.err")" -eq 1 ] && grep -q '^intro: ' "$e2e_dir/intro.err" ||
    fail "standard error is not one 'intro: ...' line: $(cat "$e2e_dir/intro.err")"
  [ ! -s "$e2e_dir/intro.out" ] || fail "intro wrote on standard output"
}

case "${1:-}" in
  sound | display_modes | window_manager_close | silent | no_display | wayland | frame_pace) "scenario_$1" ;;
  *) echo "usage: intro_e2e.sh sound|display_modes|window_manager_close|silent|no_display|wayland|frame_pace" >&2; exit 2 ;;
esac
echo "PASS: $1"
