#!/usr/bin/env bash
# Start-up and resource figures of intro under a private Xvfb (1920 x 1080) and a private
# PulseAudio daemon, printed, never asserted:
#   - time from exec to the first presented frame, intro against minimal_window (the same
#     fullscreen GLES 3.0 window presenting a cleared frame), median and best of RUNS runs;
#   - peak RSS of both after a few seconds of running;
#   - CPU used by intro's audio thread and by the sound server while the song plays.
# The first frame is seen by preloading first_swap_shim around glfwSwapBuffers; intro itself
# has no hook for it.
#   bench/startup/startup.sh [BUILD_DIR] [RUNS]     (defaults: build/release, 15)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-15}
INTRO=$build/intro
minimal=$build/minimal_window
shim=$build/libfirst_swap_shim.so
for file in "$INTRO" "$minimal" "$shim"; do
  [ -e "$file" ] || { echo "startup.sh: $file is missing: build intro, minimal_window and first_swap_shim" >&2; exit 2; }
done
source "$root/tests/e2e/harness/base.sh"
source "$root/tests/e2e/harness/display.sh"
source "$root/tests/e2e/harness/pulseaudio.sh"
source "$root/tests/e2e/harness/intro.sh"
start_display
start_sound_server

# Milliseconds from just before exec to the end of the first glfwSwapBuffers.
time_to_first_frame() {
  local program=$1 mark="$e2e_dir/first_swap" start
  rm -f "$mark"
  start=$(date +%s%N)
  FIRST_SWAP_FILE=$mark FIRST_SWAP_EXIT=1 LD_PRELOAD=$shim timeout 30 "$program" >/dev/null 2>&1 || true
  [ -s "$mark" ] || { echo "startup.sh: $program presented no frame" >&2; exit 1; }
  awk -v start="$start" '{ printf "%.1f\n", ($1 - start) / 1e6 }' "$mark"
}

# "median best" of a list of numbers.
summarise() {
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f\n", m, v[1] }'
}

# Peak RSS in KiB of PROGRAM after it has run for SECONDS.
peak_rss_after() {
  local program=$1 seconds=$2 pid kb
  "$program" >/dev/null 2>&1 &
  pid=$!
  e2e_pids+=("$pid")
  sleep "$seconds"
  kb=$(proc_status "$pid" VmHWM)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$kb"
}

minimal_times=()
intro_times=()
time_to_first_frame "$minimal" >/dev/null   # warm the caches once for both
time_to_first_frame "$INTRO" >/dev/null
for _ in $(seq "$runs"); do
  minimal_times+=("$(time_to_first_frame "$minimal")")
  intro_times+=("$(time_to_first_frame "$INTRO")")
done
read -r minimal_median minimal_best < <(printf '%s\n' "${minimal_times[@]}" | summarise)
read -r intro_median intro_best < <(printf '%s\n' "${intro_times[@]}" | summarise)

echo "time to first presented frame, $runs runs (ms): median / best"
printf '  minimal_window  %8.1f / %.1f\n' "$minimal_median" "$minimal_best"
printf '  intro           %8.1f / %.1f\n' "$intro_median" "$intro_best"
awk -v i="$intro_median" -v m="$minimal_median" 'BEGIN { printf "  ratio (median)  %8.2f   (target: at most 1.30)\n", i / m }'

echo "peak RSS after 3 s (KiB)"
printf '  minimal_window  %8s\n' "$(peak_rss_after "$minimal" 3)"
printf '  intro           %8s\n' "$(peak_rss_after "$INTRO" 3)"

# CPU of intro's audio thread (the one thread besides main that carries the program's name;
# Mesa's threads have their own names) and of the sound server while the song plays.
measure_seconds=5
start_intro
sleep 2
ticks_per_second=$(getconf CLK_TCK)
thread_ticks() {
  local tid total=0
  for task in /proc/"$intro_pid"/task/*; do
    tid=${task##*/}
    [ "$tid" = "$intro_pid" ] && continue
    [ "$(cat "$task/comm")" = "intro" ] || continue
    total=$((total + $(stat_cpu_ticks "$task/stat")))
  done
  echo "$total"
}
audio_before=$(thread_ticks)
server_before=$(cpu_ticks "$e2e_pulse_pid")
sleep "$measure_seconds"
audio_after=$(thread_ticks)
server_after=$(cpu_ticks "$e2e_pulse_pid")
echo "CPU while playing, over ${measure_seconds} s (percent of one core)"
awk -v t=$((audio_after - audio_before)) -v hz="$ticks_per_second" -v s="$measure_seconds" \
  'BEGIN { printf "  audio thread    %8.2f\n", 100 * t / hz / s }'
awk -v t=$((server_after - server_before)) -v hz="$ticks_per_second" -v s="$measure_seconds" \
  'BEGIN { printf "  sound server    %8.2f\n", 100 * t / hz / s }'
