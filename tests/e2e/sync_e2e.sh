#!/usr/bin/env bash
# How far the picture is from the sound, measured on the servers alone: the opening's four
# flashes and the main scene's entry as the X server holds them against the four hits and the
# first row of order 1 as the sound server's sink plays them (sync_offset.cpp describes the
# method and its error).
#   sync_e2e.sh idle|loaded [RUNS [check]]
#       RUNS judged runs (10 by default; at most twice as many attempts), each with its own
#       Xvfb, sound server and intro; prints each run's moments and the figures. "loaded" keeps
#       every core busy with stress-ng. Every run is held against the targets (the flashes'
#       median within 8 ms, every moment within one 60 Hz refresh) but one whose stream ran dry while the
#       machine held a real-time thread off its CPU (unjudged_reason). With "check" it fails at
#       the first judged run that misses a target; when no run could be judged it is skipped
#       (status 77) and says why.
#   sync_e2e.sh run idle|loaded        one run (used by the above)
# Environment: INTRO, MODRENDER (as for tests/e2e), FIFO_CLOCK, SCREEN_WATCH, SINK_LATENCY_PROBE,
# SYNC_OFFSET, STALL_WATCH; E2E_SOUND_SERVER=pipewire runs against PipeWire's PulseAudio server;
# E2E_SCREEN=compositor runs intro in a Wayland session (weston nested in the run's Xvfb, intro
# through its Xwayland, harness/wayland.sh) and reads the screen where weston puts out its
# composed picture, a 60 Hz output: the Xvfb display weston draws its window on. E2E_DESKTOP
# names a compositing manager of the run's Xvfb (harness/x_desktops.sh: mutter-x11, xfwm4,
# picom, picom-no-vsync, picom-unredir): the Xvfb's own screen is then the composed output.
# E2E_WAYLAND_DESKTOP names another Wayland desktop (harness/wayland_desktops.sh: sway, cage,
# kwin, mutter), nested as weston is, its output read on the Xvfb display as weston's.
# E2E_RESTART=opening kills the sound server (all its processes) 1 s into the song and starts
# another 2 s later at the same address (harness/server_life.sh); the moments are measured on
# the second one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Reading period of the watch: long enough to cover a slow start, the opening's hits (at about
# 4.5 to 5 s of the song) and the main scene's entry (5.1 s). 11 s was too short on a busy
# machine: the song had not reached the first hit when the watch ended.
watched_seconds=15

# Gives PID the sound server's real-time priority where permitted, so that a busy machine
# delays the measuring processes, and the X server they read the screen from, as little as the
# sink.
raise_priority() {
  raise_to_realtime "$1" || true
}

# A colour (six hex digits) as light as the plain background weston's output shows before its
# shell has drawn the desktop: every channel at 0xf0 or above.
is_light() {
  [[ $1 =~ ^f[0-9a-f]f[0-9a-f]f[0-9a-f]$ ]]
}

# True once weston's output shows its desktop at the watched pixel: one colour for 0.3 s (the
# start-up fade has ended), neither black nor light; the last colour read goes to
# desktop_colour.
desktop_shown() {
  local colours
  colours=$(DISPLAY=$wayland_seat_display "$SCREEN_WATCH" 960 540 0.3 | cut -d ' ' -f 3)
  desktop_colour=${colours##*$'\n'}
  [[ $colours =~ ^[0-9a-f]{6}$ ]] && [ "$colours" != 000000 ] && ! is_light "$colours"
}

# Starts the Wayland session, with weston and Xwayland at the raised priority the X server has,
# and waits until weston's output shows its desktop before intro starts. Weston draws its
# pointer where the X server's pointer is in its window, and Xvfb starts that pointer at the
# centre of its screen, on the watched pixel: the pointer goes to the bottom-left corner first.
# A session whose output never leaves its start-up picture ends the run unjudged: intro has not
# started yet. Once it has, whatever the screen shows is intro's to answer for.
start_compositor() {
  start_wayland_session
  # weston: the last process start_wayland_session started.
  raise_priority "${e2e_pids[-1]}"
  raise_priority "$(sed -n 's/.*Spawned Xwayland server, pid \([0-9]*\).*/\1/p' "$e2e_dir/weston.log")"
  local seat_window
  seat_window=$(DISPLAY=$wayland_seat_display xdotool search --class '^Weston Compositor$' | head -n 1)
  [ "$(DISPLAY=$wayland_seat_display window_geometry "$seat_window")" = "$fullscreen_geometry" ] ||
    fail "weston's window does not cover the screen of $wayland_seat_display"
  DISPLAY=$wayland_seat_display timeout 10 xdotool mousemove 0 1079 ||
    fail "cannot move the pointer on $wayland_seat_display"
  desktop_colour=none
  if ! wait_until 15 desktop_shown; then
    echo "not judged: weston's output did not show its desktop within 15 s, before intro started (last colour: $desktop_colour)"
    exit 0
  fi
}

# True once server NAME's capture holds SECONDS of the song.
capture_holds_in() {
  "$CAPTURE_COMPARE" "$e2e_dir/$1/capture.raw" "$e2e_dir/reference.wav" "$2" >/dev/null 2>&1
}

run_once() {
  local load=$1
  source "$here/harness/base.sh"
  source "$here/harness/display.sh"
  source "$here/harness/wayland.sh"
  source "$here/harness/x_desktops.sh"
  source "$here/harness/user.sh"
  source "$here/harness/wayland_desktops.sh"
  source "$here/harness/chosen_sound_server.sh"
  source "$here/harness/intro.sh"
  source "$here/harness/keys.sh"
  source "$here/harness/compare.sh"
  source "$here/harness/stalls.sh"
  source "$here/harness/server_life.sh"
  e2e_fifo_reader="$FIFO_CLOCK $e2e_dir/arrivals"
  start_display
  raise_priority "$xvfb_pid"
  # The display whose root the watch reads: the X server itself, or the one weston composes on.
  local screen_display=$DISPLAY
  if [ "${E2E_SCREEN:-}" = compositor ]; then
    start_compositor
    screen_display=$wayland_seat_display
  elif [ -n "${E2E_WAYLAND_DESKTOP:-}" ]; then
    start_wayland_desktop "$E2E_WAYLAND_DESKTOP"
    raise_priority "$desktop_pid"
    # The compositor draws its pointer where the Xvfb's pointer is: away from the watched pixel.
    DISPLAY=$wayland_seat_display timeout 10 xdotool mousemove 0 1079 ||
      fail "cannot move the pointer on $wayland_seat_display"
    screen_display=$wayland_seat_display
  elif [ -n "${E2E_DESKTOP:-}" ]; then
    start_x_desktop "$E2E_DESKTOP"
    raise_priority "$desktop_pid"
  fi
  # The files of the sound side: the run's own, or the second server's.
  local sound=$e2e_dir
  if [ "${E2E_RESTART:-}" = opening ]; then
    e2e_fifo_reader=cat
    start_server_instance first
  else
    start_sound_server
  fi
  "$MODRENDER" --frames $((10 * song_rate)) --positions >"$e2e_dir/positions" || fail "modrender failed"
  render_reference 5
  if [ "$load" = loaded ]; then start_cpu_load 60; fi
  start_stall_watch
  start_intro raised
  intro_window >/dev/null
  if [ "${E2E_RESTART:-}" = opening ]; then
    wait_until --every 0.2 30 capture_holds_in first 1 || fail "the first server did not hear 1 s of song"
    stop_server_instance KILL
    sleep 2
    sound=$e2e_dir/second
    e2e_fifo_reader="$FIFO_CLOCK $sound/arrivals"
    start_server_instance second
  fi
  "$SINK_LATENCY_PROBE" capture "$watched_seconds" >"$e2e_dir/latencies" &
  local probe_pid=$!
  DISPLAY=$screen_display "$SCREEN_WATCH" 960 540 "$watched_seconds" >"$e2e_dir/changes" &
  local watch_pid=$!
  raise_priority "$probe_pid"
  raise_priority "$watch_pid"
  wait "$watch_pid" || fail "screen_watch failed"
  wait "$probe_pid" || fail "sink_latency_probe failed"
  if [ "$screen_display" != "$DISPLAY" ]; then press_on_seat Escape; else press Escape; fi
  expect_exit_status 0
  local status=0
  "$SYNC_OFFSET" "$sound/capture.raw" "$e2e_dir/reference.wav" "$sound/arrivals" \
    "$e2e_dir/latencies" "$e2e_dir/changes" "$e2e_dir/positions" || status=$?
  local underruns
  if [ "${E2E_RESTART:-}" = opening ]; then
    underruns=$(($(instance_underruns first) + $(instance_underruns second)))
  else
    underruns=$(count_underruns)
  fi
  echo "server underruns: $underruns, sound server at real-time priority: $capture_realtime," \
    "longest machine stall: $(longest_stall_ms) ms"
  echo "sync_offset status: $status"
}

# Why a run's figures cannot be held against the targets, on stdout; nothing when they can. Each
# cause is outside the program and proven by the run itself: the stream ran dry while the
# machine held a real-time thread off its CPU long enough to empty it (harness/stalls.sh), or,
# on the compositor, weston never showed its desktop before intro started (the run's "not
# judged:" line).
# Whatever else goes wrong, a flash late, early, doubled or missing, is what is measured.
unjudged_reason() {
  local output=$1 underruns stall
  if grep -q '^not judged: ' <<<"$output"; then
    grep -m 1 '^not judged: ' <<<"$output" | sed 's/^not judged: //'
    return
  fi
  underruns=$(sed -n 's/^server underruns: \([0-9]*\),.*/\1/p' <<<"$output")
  stall=$(sed -n 's/.*longest machine stall: \([0-9]*\) ms$/\1/p' <<<"$output")
  if [ "${underruns:-0}" -gt 0 ] && [ "${stall:-0}" -ge "$machine_stall_ms" ]; then
    echo "the stream ran dry in a run where the machine held a real-time thread off its CPU for $stall ms"
  fi
}

# Measures until RUNS runs could be judged, with at most RUNS more attempts, and prints each
# run's figures. With "check" it stops at the first judged run that misses a target and fails;
# when no run at all could be judged it says why and ends with status 77 (skipped).
measure() {
  local load=$1 runs=$2 check=${3:-} judged=0 attempt=0 within=0 output summary reason
  echo "shown - heard on the opening's hits and the main scene's entry, $runs runs, ${load}," \
    "${E2E_SOUND_SERVER:-pulseaudio}:"
  while [ "$judged" -lt "$runs" ] && [ "$attempt" -lt $((2 * runs)) ]; do
    attempt=$((attempt + 1))
    output=$(bash "$0" run "$load" 2>&1) || true
    sed "s/^/  /" <<<"$output"
    summary=$(grep '^median' <<<"$output") || summary="no figures"
    reason=$(unjudged_reason "$output")
    if [ -n "$reason" ]; then
      echo "attempt $attempt: $summary; not judged: $reason"
      continue
    fi
    judged=$((judged + 1))
    if grep -q '^sync_offset status: 0$' <<<"$output"; then
      within=$((within + 1))
      echo "attempt $attempt: $summary; within the targets"
      continue
    fi
    if grep -q '^sync_offset status: ' <<<"$output"; then
      echo "attempt $attempt: $summary; MISSED the targets"
    else
      # The servers, intro or a tool failed before anything was measured: that fails too.
      echo "attempt $attempt: FAILED before measuring: $(grep -m 1 '^FAIL: ' <<<"$output" || echo "no reason given")"
    fi
    if [ "$check" = check ]; then
      echo "$within of $judged judged runs within the targets ($attempt attempts)"
      return 1
    fi
  done
  echo "$within of $judged judged runs within the targets ($attempt attempts)"
  if [ "$judged" -eq 0 ]; then
    echo "SKIPPED: no run could be judged (reasons above)"
    [ "$check" = check ] && return 77
  fi
  [ "$within" -eq "$judged" ]
}

machine_stall_ms=$(source "$here/harness/stalls.sh"; echo "$machine_stall_ms")

case "$1" in
  run) run_once "$2" ;;
  idle | loaded) measure "$1" "${2:-10}" "${3:-}" ;;
  *) echo "usage: sync_e2e.sh idle|loaded [RUNS [check]] | run idle|loaded" >&2; exit 2 ;;
esac
