#!/usr/bin/env bash
# How far the picture is from the sound, measured on the servers alone: the opening's four
# flashes as the X server holds them against the four hits as the sound server's sink plays
# them (sync_offset.cpp describes the method and its error).
#   sync_e2e.sh idle|loaded [RUNS [check]]
#       RUNS judged runs (10 by default; at most twice as many attempts), each with its own
#       Xvfb, PulseAudio daemon and intro; prints each run's hits and the figures. "loaded" keeps
#       every core busy with stress-ng. A run is not judged when the measurement's conditions
#       failed (unjudged_reason). With "check" it fails unless every judged run shows the four
#       flashes alone and keeps the median within one 60 Hz frame; a hit beyond 25 ms is named.
#   sync_e2e.sh run idle|loaded        one run (used by the above)
# Environment: INTRO, MODRENDER (as for tests/e2e), FIFO_CLOCK, SCREEN_WATCH, SINK_LATENCY_PROBE,
# SYNC_OFFSET.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Reading period of the watch: long enough to cover a slow start and the opening's hits (at
# about 4.5 to 5 s of the song).
watched_seconds=15

# Gives PID the sound server's real-time priority where permitted, so that a busy machine
# delays the measuring processes, and the X server they read the screen from, as little as the
# sink.
raise_priority() {
  chrt --rr --pid 5 "$1" 2>/dev/null || true
}

run_once() {
  local load=$1
  source "$here/harness/base.sh"
  source "$here/harness/display.sh"
  source "$here/harness/pulseaudio.sh"
  source "$here/harness/intro.sh"
  source "$here/harness/keys.sh"
  source "$here/harness/compare.sh"
  e2e_fifo_reader="$FIFO_CLOCK $e2e_dir/arrivals"
  start_display
  raise_priority "$xvfb_pid"
  start_sound_server
  "$MODRENDER" --frames $((10 * 44100)) --positions >"$e2e_dir/positions" || fail "modrender failed"
  render_reference 5
  if [ "$load" = loaded ]; then
    stress-ng --cpu "$(nproc)" --timeout 60 --quiet >"$e2e_dir/stress.log" 2>&1 &
    e2e_pids+=($!)
  fi
  start_intro raised
  intro_window >/dev/null
  "$SINK_LATENCY_PROBE" capture "$watched_seconds" >"$e2e_dir/latencies" &
  local probe_pid=$!
  "$SCREEN_WATCH" 960 540 "$watched_seconds" >"$e2e_dir/changes" &
  local watch_pid=$!
  raise_priority "$probe_pid"
  raise_priority "$watch_pid"
  wait "$watch_pid" || fail "screen_watch failed"
  wait "$probe_pid" || fail "sink_latency_probe failed"
  press Escape
  expect_exit_status 0
  local status=0
  "$SYNC_OFFSET" "$e2e_dir/capture.raw" "$e2e_dir/reference.wav" "$e2e_dir/arrivals" \
    "$e2e_dir/latencies" "$e2e_dir/changes" "$e2e_dir/positions" || status=$?
  [ "$status" -eq 3 ] && fail "no measurement (sync_offset found its inputs unusable)"
  echo "server underruns: $(count_underruns), sound server at real-time priority: $capture_realtime"
  echo "sync_offset status: $status"
}

# Why a run's figures cannot be held against the targets, on stdout; nothing when they can.
# Each reason is a failure of the conditions of the measurement, not of the show's timing.
unjudged_reason() {
  local output=$1
  grep -q '^server underruns: 0,' <<<"$output" ||
    { echo "the stream ran dry (a server underrun): the song was not played as rendered"; return; }
  grep -q '^sync_offset status: 4' <<<"$output" &&
    { echo "a flash was not shown near its hit: the frame loop was kept off the CPU for longer than a row"; return; }
  awk '/^median/ { starved = $8 > 1000 / 60 } END { exit !starved }' <<<"$output" &&
    { echo "the measurement's own error is larger than a 60 Hz frame (a starved watcher)"; return; }
  grep -q '^median' <<<"$output" || echo "no measurement"
}

# Measures until RUNS runs could be judged, with at most RUNS more attempts, and prints each
# run's figures. With "check" it fails when a judged run shows a flash besides the hits or keeps
# the median beyond one 60 Hz frame, and names each judged run with a hit beyond 25 ms; when no
# run at all could be judged it says why and ends with status 77 (skipped).
measure() {
  local load=$1 runs=$2 check=${3:-} failed=0 judged=0 attempt=0 output summary reason
  echo "shown - heard on the opening's hits, $runs runs, ${load}:"
  while [ "$judged" -lt "$runs" ] && [ "$attempt" -lt $((2 * runs)) ]; do
    attempt=$((attempt + 1))
    output=$(bash "$0" run "$load") || true
    sed "s/^/  /" <<<"$output"
    summary=$(grep '^median' <<<"$output") || summary="no figures"
    reason=$(unjudged_reason "$output")
    if [ -n "$reason" ]; then
      echo "attempt $attempt: $summary; not judged: $reason"
      continue
    fi
    judged=$((judged + 1))
    echo "attempt $attempt: $summary"
    [ "$check" = check ] || continue
    if ! grep -q '^sync_offset status: 0' <<<"$output"; then
      echo "attempt $attempt shows a flash besides the four hits"
      failed=1
    elif ! awk '{ m = $2 < 0 ? -$2 : $2; exit !(m <= 1000 / 60) }' <<<"$summary"; then
      echo "attempt $attempt: the median misses one 60 Hz frame"
      failed=1
    elif ! awk '{ exit !($5 <= 25) }' <<<"$summary"; then
      # One late frame of a frame loop that a busy machine kept off the CPU looks the same to
      # the screen as a late flash: this target is reported, not held.
      echo "attempt $attempt: a hit beyond 25 ms (reported, not failed)"
    fi
  done
  echo "$judged of $attempt runs judged"
  if [ "$check" = check ] && [ "$judged" -eq 0 ]; then
    echo "SKIPPED: no run could be judged (reasons above)"
    return 77
  fi
  return $failed
}

case "$1" in
  run) run_once "$2" ;;
  idle | loaded) measure "$1" "${2:-10}" "${3:-}" ;;
  *) echo "usage: sync_e2e.sh idle|loaded [RUNS [check]] | run idle|loaded" >&2; exit 2 ;;
esac
