#!/usr/bin/env bash
# Instructions per output frame, counted by callgrind, for our player (modrender) and for
# libopenmpt (openmpt_render) rendering the same module for 60 seconds at 44100 Hz, stereo,
# 16-bit. Each program also runs for 0 frames, and that start-up count is subtracted.
#
#   bench/player/callgrind.sh [BUILD_DIR] [MODULE]
#
# BUILD_DIR defaults to build/release; MODULE to assets/song/song.mod.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
module="${2:-$root/assets/song/song.mod}"
frames=$((60 * 44100))

for tool in "$build/modrender" "$build/openmpt_render"; do
  [[ -x "$tool" ]] || { echo "callgrind.sh: $tool is missing; build the modrender and openmpt_render targets" >&2; exit 2; }
done
[[ -r "$module" ]] || { echo "callgrind.sh: cannot read $module" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind is not installed" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Total instructions (Ir) of one run.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$@" >/dev/null 2>"$work/log"
  sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$work/out"
}

ours0=$(count "$build/modrender" --module "$module" --frames 0)
ours=$(count "$build/modrender" --module "$module" --frames "$frames")
ref0=$(count "$build/openmpt_render" "$module" 0)
ref=$(count "$build/openmpt_render" "$module" "$frames")

awk -v o="$((ours - ours0))" -v r="$((ref - ref0))" -v f="$frames" -v m="$module" 'BEGIN {
  printf "module: %s, %d frames\n", m, f
  printf "our player:  %.1f instructions per output frame\n", o / f
  printf "libopenmpt:  %.1f instructions per output frame\n", r / f
  printf "ratio:       %.1f times fewer\n", r / o
}'
