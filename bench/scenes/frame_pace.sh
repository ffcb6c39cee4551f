#!/usr/bin/env bash
# What the show costs a second: the whole-process CPU of intro and the frames it presents each
# second, at 640 x 480 and 1920 x 1080, for this build and an earlier one (OTHER_INTRO, say a
# build of the commit before the frame loop was paced), side by side: at each size both run at
# the same time, each fullscreen on a private Xvfb of that size, playing through one private
# PulseAudio daemon, so that the machine's other load falls on both. The figures cover SECONDS
# seconds from 10 s on (the main scene starts at about 7.7 s). Frames are counted by
# swap_count_shim. On a busy machine a program that does not limit its frames gets only the
# cores left over: CPU a frame is the figure that load changes least. Printed, never asserted.
#   bench/scenes/frame_pace.sh OTHER_INTRO [BUILD_DIR] [SECONDS]   (defaults: build/release, 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: bench/scenes/frame_pace.sh OTHER_INTRO [BUILD_DIR] [SECONDS]" >&2; exit 2; }
other=$(realpath "$1")
build=$(cd "${2:-$root/build/release}" && pwd)
seconds=${3:-20}
INTRO=$build/intro
shim=$build/libswap_count_shim.so
for file in "$INTRO" "$other" "$shim"; do
  [ -e "$file" ] || { echo "frame_pace.sh: $file is missing: build intro and swap_count_shim" >&2; exit 2; }
done
source "$root/tests/e2e/harness/base.sh"
source "$root/tests/e2e/harness/pulseaudio.sh"
source "$root/scripts/lib/xvfb.sh"
start_sound_server
hz=$(getconf CLK_TCK)

# Starts PROGRAM (its name NAME) on a private Xvfb of SIZE; its PID goes to NAME_pid, its X
# server's to NAME_xvfb.
start_on_display() {
  local name=$1 program=$2 size=$3
  mkdir "$e2e_dir/x-$name"
  start_xvfb "$e2e_dir/x-$name" "${size}x24" || fail "Xvfb did not start"
  e2e_pids+=("$xvfb_pid")
  printf -v "${name}_xvfb" '%s' "$xvfb_pid"
  SWAP_COUNT_FILE=$e2e_dir/$name.swaps LD_PRELOAD=$shim "$program" \
    >"$e2e_dir/$name.out" 2>"$e2e_dir/$name.err" &
  e2e_pids+=($!)
  printf -v "${name}_pid" '%s' "$!"
}

# The frames presented and the time of that count, as "COUNT SECONDS".
swaps() { cat "$e2e_dir/$1.swaps"; }

# Runs both programs at SIZE and prints a line for each.
measure() {
  local size=$1 tag=${1/x/_}
  start_on_display "this_$tag" "$INTRO" "$size"
  start_on_display "other_$tag" "$other" "$size"
  sleep 10
  local name pid xvfb
  declare -A before after frames_before frames_after
  for name in "this_$tag" "other_$tag"; do
    pid=${name}_pid xvfb=${name}_xvfb
    process_ended "${!pid}" && fail "$name ended early: $(cat "$e2e_dir/$name.err")"
    before[$name]="$(cpu_ticks "${!pid}") $(cpu_ticks "${!xvfb}")"
    frames_before[$name]=$(swaps "$name")
  done
  sleep "$seconds"
  for name in "this_$tag" "other_$tag"; do
    pid=${name}_pid xvfb=${name}_xvfb
    after[$name]="$(cpu_ticks "${!pid}") $(cpu_ticks "${!xvfb}")"
    frames_after[$name]=$(swaps "$name")
  done
  for name in "this_$tag" "other_$tag"; do
    awk -v name="${name%%_*}" -v size="$size" -v b="${before[$name]}" -v a="${after[$name]}" \
      -v fb="${frames_before[$name]}" -v fa="${frames_after[$name]}" -v hz="$hz" -v s="$seconds" '
      BEGIN {
        split(b, tb, " "); split(a, ta, " "); split(fb, f0, " "); split(fa, f1, " ")
        label = name == "this" ? "this build" : "other"
        cpu = (ta[1] - tb[1]) / hz / s; fps = (f1[1] - f0[1]) / (f1[2] - f0[2])
        printf "  %-9s  %-10s %5.2f s CPU per s of show, %6.1f frames/s, %5.1f ms CPU a frame; its X server %4.2f s/s\n",
               size, label, cpu, fps, 1000 * cpu / fps, (ta[2] - tb[2]) / hz / s }'
  done
  for name in "this_$tag" "other_$tag"; do
    pid=${name}_pid
    kill "${!pid}" 2>/dev/null || true
  done
}

echo "intro over ${seconds} s of its main scene, this build ($INTRO) beside $other; load $(cut -d ' ' -f 1 /proc/loadavg):"
measure 640x480
measure 1920x1080
