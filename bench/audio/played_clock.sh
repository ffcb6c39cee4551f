#!/usr/bin/env bash
# The played-frame estimate against the sink, on a private PulseAudio daemon and on PipeWire's
# PulseAudio server, each with the pipe sink the end-to-end tests capture from.
#   bench/audio/played_clock.sh [BUILD_DIR [SECONDS [RUNS]]]
# Prints, per run, the estimate's and libpulse's interpolated time's distance from the sink's
# clock (played_clock_compare describes it). Figures, not a verdict.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

run_once() {
  local server=$1
  source "$here/../../tests/e2e/harness/base.sh"
  source "$here/../../tests/e2e/harness/$server.sh"
  e2e_fifo_reader="$build/tests/e2e/fifo_clock $e2e_dir/arrivals"
  start_sound_server
  "$build/tests/e2e/sink_latency_probe" capture "$((seconds + 1))" >"$e2e_dir/latencies" &
  local probe_pid=$!
  raise_to_realtime "$probe_pid" || true
  "$build/played_clock_probe" "$seconds" >"$e2e_dir/readings"
  wait "$probe_pid"
  "$build/played_clock_compare" "$e2e_dir/readings" "$e2e_dir/arrivals" "$e2e_dir/latencies" \
    "$e2e_dir/capture.raw"
  echo "server underruns: $(count_underruns)"
}

# One run: played_clock.sh run SERVER BUILD_DIR SECONDS
if [ "${1:-}" = run ]; then
  build=$3 seconds=$4
  run_once "$2"
  exit
fi
build=$(cd "${1:-$here/../../build/release}" && pwd)
seconds=${2:-20}
runs=${3:-3}
for server in pulseaudio pipewire; do
  for run in $(seq "$runs"); do
    echo "$server, run $run, $seconds s:"
    bash "$0" run "$server" "$build" "$seconds" | sed 's/^/  /'
  done
done
