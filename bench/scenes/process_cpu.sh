#!/usr/bin/env bash
# Whole-process CPU of intro while the show runs at 640 x 480, side by side with
# minimal_window (a fullscreen window that only clears and presents), each on a private Xvfb
# whose screen is 640 x 480 (so fullscreen is that size), both at the same time so that the
# machine's other load falls on both. intro gets a private PulseAudio daemon, so the song
# plays and the show reaches its main scene (order 1, after about 7.7 s); the figures cover, from 10 s on,
# SECONDS seconds from then on. Neither program limits its frame rate, so each keeps a core
# busy: the figure that compares them is CPU per presented frame (frames counted by
# swap_count_shim). Printed, never asserted.
#   bench/scenes/process_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build/release, 30)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
seconds=${2:-30}
INTRO=$build/intro
minimal=$build/minimal_window
shim=$build/libswap_count_shim.so
for file in "$INTRO" "$minimal" "$shim"; do
  [ -e "$file" ] || { echo "process_cpu.sh: $file is missing: build intro, minimal_window and swap_count_shim" >&2; exit 2; }
done
source "$root/tests/e2e/harness/base.sh"
source "$root/tests/e2e/harness/pulseaudio.sh"
source "$root/scripts/lib/xvfb.sh"
start_sound_server

# A 640 x 480 Xvfb of its own; its display goes to the variable named by $1, its PID to $2.
start_small_display() {
  mkdir "$e2e_dir/x-$1"
  start_xvfb "$e2e_dir/x-$1" 640x480x24 || fail "Xvfb did not start"
  e2e_pids+=("$xvfb_pid")
  printf -v "$2" '%s' "$xvfb_pid"
  printf -v "$1" '%s' "$DISPLAY"
}
start_small_display intro_display intro_xvfb
start_small_display minimal_display minimal_xvfb

DISPLAY=$intro_display SWAP_COUNT_FILE=$e2e_dir/intro.swaps LD_PRELOAD=$shim "$INTRO" \
  >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" &
intro_pid=$!
e2e_pids+=($!)
DISPLAY=$minimal_display SWAP_COUNT_FILE=$e2e_dir/minimal.swaps LD_PRELOAD=$shim "$minimal" \
  >/dev/null 2>&1 &
minimal_pid=$!
e2e_pids+=($!)

swaps() { awk '{ print $1 }' "$e2e_dir/$1.swaps"; }

sleep 10
process_ended "$intro_pid" && fail "intro ended early"
process_ended "$minimal_pid" && fail "minimal_window ended early"
pids=("$intro_pid" "$intro_xvfb" "$minimal_pid" "$minimal_xvfb")
declare -A before after
for pid in "${pids[@]}"; do before[$pid]=$(cpu_ticks "$pid"); done
intro_frames_before=$(swaps intro)
minimal_frames_before=$(swaps minimal)
sleep "$seconds"
for pid in "${pids[@]}"; do after[$pid]=$(cpu_ticks "$pid"); done
intro_frames=$(($(swaps intro) - intro_frames_before))
minimal_frames=$(($(swaps minimal) - minimal_frames_before))

hz=$(getconf CLK_TCK)
report() {
  local name=$1 pid=$2 xvfb=$3 frames=$4
  awk -v name="$name" -v t=$((after[$pid] - before[$pid])) -v x=$((after[$xvfb] - before[$xvfb])) \
    -v hz="$hz" -v s="$seconds" -v f="$frames" 'BEGIN {
      printf "  %-15s %6.1f %% of a core, %7.1f frames/s, %6.3f ms CPU per frame; its X server %5.1f %%\n",
             name, 100 * t / hz / s, f / s, 1000 * t / hz / f, 100 * x / hz / s }'
}
echo "whole-process CPU over ${seconds} s at 640x480 (intro in its main scene), side by side:"
report intro "$intro_pid" "$intro_xvfb" "$intro_frames"
report minimal_window "$minimal_pid" "$minimal_xvfb" "$minimal_frames"
