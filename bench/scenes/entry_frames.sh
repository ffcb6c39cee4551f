#!/usr/bin/env bash
# What the first frames of each scene cost in the real program: intro runs under a private Xvfb
# whose screen is 640 x 480, then 1920 x 1080 (fullscreen is that size), with a private
# PulseAudio daemon, so the song plays and the show enters its main scene at order 1. Every
# presented frame is timed swap to swap by entry_frame_shim (preloaded; intro has no hook for
# it), which also tells the main scene's frames from the opening's. Per size, the median over
# RUNS runs of:
#   - the first opening frame (from its clear to the end of its swap: no frame comes before it)
#     against the median settled opening frame (the opening's frames from the 10th on);
#   - the first main-scene frame against the median settled main-scene frame (main-scene frames
#     31 to 120), and their ratio, with the slowest opening frame beside them.
# Each run starts with an empty shader cache of its own (what the first run on a fresh system
# sees); SHADER_CACHE=warm shares one cache between the runs, filled by a run before them.
# Printed, never asserted; other load on the machine shows in the figures.
#   bench/scenes/entry_frames.sh [BUILD_DIR] [RUNS]     (defaults: build/release, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
runs=${2:-5}
cache_mode=${SHADER_CACHE:-cold}
INTRO=$build/intro
shim=$build/libentry_frame_shim.so
for file in "$INTRO" "$shim"; do
  [ -e "$file" ] || { echo "entry_frames.sh: $file is missing: build intro and entry_frame_shim" >&2; exit 2; }
done
source "$root/tests/e2e/harness/base.sh"
source "$root/tests/e2e/harness/pulseaudio.sh"
source "$root/scripts/lib/xvfb.sh"
start_sound_server

main_frames=120

# One run of intro on the current DISPLAY; its frames go to the file named by $1, its shader
# cache is the directory $2.
run_intro() {
  local out=$1 cache=$2
  rm -f "$out"
  mkdir -p "$cache"
  XDG_CACHE_HOME=$cache MESA_SHADER_CACHE_DIR=$cache ENTRY_FRAMES_FILE=$out \
    ENTRY_FRAMES_MAIN=$main_frames LD_PRELOAD=$shim timeout 60 "$INTRO" \
    >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" ||
    echo "entry_frames.sh: intro ended with status $?" >&2
  [ -s "$out" ] || fail "intro wrote no frames"
  awk -v want="$main_frames" '$3 == 1 { n++ } END { exit n >= want ? 0 : 1 }' "$out" ||
    fail "intro ended before $main_frames main-scene frames"
}

# "first_opening settled_opening slowest_opening first_main settled_main" of one run's frames.
summarise_run() {
  awk '
    function median(values, count,    i, j, t) {
      for (i = 2; i <= count; ++i) {
        t = values[i]
        for (j = i - 1; j >= 1 && values[j] > t; --j) values[j + 1] = values[j]
        values[j + 1] = t
      }
      return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    $3 == 0 && !seen_main {
      ++openings
      if (openings == 1) first_opening = $2
      else if ($2 > slowest) slowest = $2
      if (openings >= 10) settled_opening[++o] = $2
    }
    $3 == 1 {
      seen_main = 1
      ++mains
      if (mains == 1) first_main = $2
      if (mains > 30) settled_main[++m] = $2
    }
    END {
      printf "%.2f %.2f %.2f %.2f %.2f\n", first_opening, median(settled_opening, o), slowest,
             first_main, median(settled_main, m)
    }' "$1"
}

# Median of the numbers on standard input.
median_of() {
  sort -g | awk '{ v[NR] = $1 } END { printf "%.2f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "frame durations, swap to swap (ms), median of $runs runs, shader cache: $cache_mode"
for size in 640x480 1920x1080; do
  mkdir "$e2e_dir/x-$size"
  start_xvfb "$e2e_dir/x-$size" "${size}x24" || fail "Xvfb did not start"
  e2e_pids+=("$xvfb_pid")
  shared_cache=$e2e_dir/cache-$size
  [ "$cache_mode" = warm ] && run_intro "$e2e_dir/frames-fill" "$shared_cache"
  rows=()
  for run in $(seq "$runs"); do
    cache=$e2e_dir/cache-$size-$run
    [ "$cache_mode" = warm ] && cache=$shared_cache
    run_intro "$e2e_dir/frames-$size-$run" "$cache"
    rows+=("$(summarise_run "$e2e_dir/frames-$size-$run")")
    printf '  %s run %d: first opening %s, settled opening %s, slowest opening %s, first main %s, settled main %s\n' \
      "$size" "$run" ${rows[-1]}
  done
  col_median() { printf '%s\n' "${rows[@]}" | awk -v c="$1" '{ print $c }' | median_of; }
  ratios() { printf '%s\n' "${rows[@]}" | awk -v a="$1" -v b="$2" '{ printf "%.3f\n", $a / $b }' | median_of; }
  printf '%s: opening: first %s, settled %s (first / settled %s), slowest after the first %s\n' \
    "$size" "$(col_median 1)" "$(col_median 2)" "$(ratios 1 2)" "$(col_median 3)"
  printf '%s: main scene: first %s, settled %s (first / settled %s; target at most 1.5)\n' \
    "$size" "$(col_median 4)" "$(col_median 5)" "$(ratios 4 5)"
  kill "$xvfb_pid" 2>/dev/null || true
done
