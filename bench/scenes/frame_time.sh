#!/usr/bin/env bash
# Frame time of the main scene under Xvfb (screen 1920 x 1080) with Mesa's llvmpipe, at 640 x 480
# and 1920 x 1080: the full scene against the background quad alone, measured two ways.
# - render only: drawn into an offscreen framebuffer, each frame ended by glFinish (best of 5
#   rounds of FRAMES frames; also the layers in between, and the GL calls per frame);
# - presented: drawn into the window's own framebuffer and shown with glfwSwapBuffers, as the
#   program's frame loop does (1920 x 1080 is fullscreen, 640 x 480 a window; median of 5
#   paired rounds of PRESENT_FRAMES frames, best rounds beside it).
#   bench/scenes/frame_time.sh [BUILD_DIR] [FRAMES] [PRESENT_FRAMES]
# With INSTRUCTIONS=1 the frames are also counted in instructions under callgrind, which gives
# the same figures on a busy machine (slow: minutes, most of it compiling shaders), and the
# instructions of the frame loop's own code apart from the GL driver's; CALLGRIND_DIR=DIR keeps
# the callgrind files there. Callgrind sees only this process: the X server's share of a
# presented frame is not in its counts.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
frames="${2:-60}"
present_frames="${3:-300}"
bench="$build/scenes_frame_bench"
[ -x "$bench" ] || { echo "frame_time.sh: build the scenes_frame_bench target in $build first" >&2; exit 1; }

"$root/scripts/with-xvfb" bash -c '
  for size in 640x480 1920x1080; do
    "$0" "$size" "$1"
    "$0" "$size" "$2" --present
  done
' "$bench" "$frames" "$present_frames"

if [ "${INSTRUCTIONS:-0}" = 1 ]; then
  counted=4
  if [ -n "${CALLGRIND_DIR:-}" ]; then
    out=$CALLGRIND_DIR
    mkdir -p "$out"
  else
    out=$(mktemp -d)
    trap 'rm -rf "$out"' EXIT
  fi
  for size in 640x480 1920x1080; do
    for mode in render present; do
      flags=(--callgrind)
      [ "$mode" = present ] && flags+=(--present)
      "$root/scripts/with-xvfb" valgrind --tool=callgrind \
        --callgrind-out-file="$out/$size-$mode.%p" "$bench" "$size" "$counted" "${flags[@]}" \
        >/dev/null 2>&1
    done
    # One dump per variant: its name in the "desc: Trigger" line, its cost in "totals".
    awk -v size="$size" -v frames="$counted" '
      /^desc: Trigger: Client Request:/ { name = $5 }
      /^totals:/ && name != "" { cost[name] = $2; order[++n] = name; name = "" }
      END {
        for (i = 1; i <= n; ++i)
          printf "%s: %-28s %7.2f M instructions/frame\n", size, order[i], cost[order[i]] / frames / 1e6
        if (cost["background"] > 0)
          printf "%s: render only: full / background = %.3f (instructions)\n", size,
                 cost["full"] / cost["background"]
        if (cost["presented-background"] > 0)
          printf "%s: presented: full / background = %.3f (instructions, this process only)\n",
                 size, cost["presented-full"] / cost["presented-background"]
      }' "$out/$size"-*.*
    # The frame loop's own work, outside the GL driver: what drawShowFrame costs minus what the
    # GL functions it calls cost (the call counter's wrappers, so their whole driver side).
    full=$(grep -l '^desc: Trigger: Client Request: full$' "$out/$size"-render.* | head -1)
    callgrind_annotate --inclusive=yes --auto=no --threshold=100 "$full" 2>/dev/null | awk -v size="$size" -v frames="$counted" '
      { cost = $1; gsub(",", "", cost) }
      # A function can be listed under two spellings of its file; the one with its object counts.
      !/\]$/ { next }
      /show.cpp:drawShowFrame/ && !seen++ { frame = cost }
      /gl_call_counter.cpp:gl[A-Z]/ { gl += cost }
      END {
        # A renamed frame function would otherwise print a figure that means nothing.
        if (frame == 0) { print "frame_time.sh: drawShowFrame not found in the callgrind dump" > "/dev/stderr"; exit 1 }
        printf "%s: full main scene: frame loop outside the GL driver %.1f k instructions/frame, " \
               "GL calls on the main thread %.2f M instructions/frame\n", size,
               (frame - gl) / frames / 1e3, gl / frames / 1e6
      }'
  done
fi
