#!/usr/bin/env bash
# Frame time of the main scene under Xvfb with Mesa's llvmpipe, at 640 x 480 and 1920 x 1080:
# the full scene against the background quad alone (and the layers in between), and the GL
# calls per frame.
#   bench/scenes/frame_time.sh [BUILD_DIR] [FRAMES]
# With INSTRUCTIONS=1 the frames are also counted in instructions under callgrind, which gives
# the same figures on a busy machine (slow: a few minutes, most of it compiling shaders).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
frames="${2:-60}"
bench="$build/scenes_frame_bench"
[ -x "$bench" ] || { echo "frame_time.sh: build the scenes_frame_bench target in $build first" >&2; exit 1; }

"$root/scripts/with-xvfb" bash -c '
  for size in 640x480 1920x1080; do "$0" "$size" "$1"; done
' "$bench" "$frames"

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
  counted=4
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
  for size in 640x480 1920x1080; do
    "$root/scripts/with-xvfb" valgrind --tool=callgrind --callgrind-out-file="$out/$size.%p" \
      "$bench" "$size" "$counted" --callgrind >/dev/null 2>&1
    # One dump per variant: its name in the "desc: Trigger" line, its cost in "totals".
    awk -v size="$size" -v frames="$counted" '
      /^desc: Trigger: Client Request:/ { name = $5 }
      /^totals:/ && name != "" { cost[name] = $2; order[++n] = name; name = "" }
      END {
        for (i = 1; i <= n; ++i)
          printf "%s: %-28s %7.2f M instructions/frame\n", size, order[i], cost[order[i]] / frames / 1e6
        if (cost["background"] > 0)
          printf "%s: full / background = %.3f (instructions)\n", size, cost["full"] / cost["background"]
      }' "$out"/"$size".*
  done
fi
