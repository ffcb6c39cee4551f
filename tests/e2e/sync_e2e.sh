#!/usr/bin/env bash
# How far the picture is from the sound, measured on the servers alone: the opening's four
# flashes as the X server holds them against the four hits as the sound server's sink plays
# them (sync_offset.cpp describes the method and its error).
#   sync_e2e.sh idle|loaded [RUNS [check]]
#       RUNS runs (10 by default), each with its own Xvfb, PulseAudio daemon and intro; prints
#       each run's hits and the figures. "loaded" keeps every core busy with stress-ng. With
#       "check" it fails unless every run without a stream underrun keeps the median within one
#       60 Hz frame and the worst hit within 25 ms.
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
  source "$here/harness.sh"
  e2e_fifo_reader="$FIFO_CLOCK $e2e_dir/arrivals"
  start_display
  raise_priority "${e2e_pids[-1]}"  # Xvfb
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
  "$SYNC_OFFSET" "$e2e_dir/capture.raw" "$e2e_dir/reference.wav" "$e2e_dir/arrivals" \
    "$e2e_dir/latencies" "$e2e_dir/changes" "$e2e_dir/positions" ||
    fail "no measurement (sync_offset status $?)"
  echo "server underruns: $(count_underruns), sound server at real-time priority: $capture_realtime"
}

# Runs RUNS single runs and prints each one's figures; with "check", fails unless each run
# meets the targets.
measure() {
  local load=$1 runs=$2 check=${3:-} failed=0 run output summary
  echo "shown - heard on the opening's hits, $runs runs, ${load}:"
  for run in $(seq "$runs"); do
    output=$(bash "$0" run "$load") || true
    sed "s/^/  /" <<<"$output"
    summary=$(grep '^median' <<<"$output") || { echo "run $run: no measurement"; failed=1; continue; }
    echo "run $run: $summary"
    # A run whose stream ran dry did not play the song as rendered (tests/e2e's sound test is
    # the judge of that); its figures are shown but not held against the targets.
    if [ "$check" = check ] && grep -q '^server underruns: 0,' <<<"$output"; then
      awk '{ m = $2 < 0 ? -$2 : $2; exit !(m <= 1000 / 60 && $5 <= 25) }' <<<"$summary" ||
        { echo "run $run misses the targets"; failed=1; }
    fi
  done
  return $failed
}

case "$1" in
  run) run_once "$2" ;;
  idle | loaded) measure "$1" "${2:-10}" "${3:-}" ;;
  *) echo "usage: sync_e2e.sh idle|loaded [RUNS [check]] | run idle|loaded" >&2; exit 2 ;;
esac
