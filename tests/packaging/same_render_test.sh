#!/usr/bin/env bash
# The cross-built modrender (run through the emulator) and the host's modrender must render
# the embedded song to byte-identical WAV files: the player is integer-only, so any
# difference is a portability fault (signed char, shifts of negative values, int widths).
#   same_render_test.sh SECONDS EMULATOR TARGET_MODRENDER HOST_MODRENDER
set -euo pipefail
seconds=$1 emulator=$2 target=$3 host=$4

source "$(cd "$(dirname "$0")" && pwd)/../e2e/harness/program.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

frames=$((seconds * song_rate))
"$emulator" "$target" --frames "$frames" --wav "$scratch/target.wav" >/dev/null || fail "target modrender failed"
"$host" --frames "$frames" --wav "$scratch/host.wav" >/dev/null || fail "host modrender failed"

# Both must hold the song, not merely agree: 16-bit stereo frames after a 44-byte header,
# and sound in them.
size=$(stat -c %s "$scratch/host.wav")
[ "$size" -eq $((44 + frames * 4)) ] || fail "host WAV has $size bytes, expected $((44 + frames * 4))"
if cmp -s -i 44:0 -n $((frames * 4)) "$scratch/host.wav" /dev/zero; then fail "host WAV is silent"; fi

cmp "$scratch/target.wav" "$scratch/host.wav" || fail "the two renderings differ"
echo "${seconds} s of the song render identically on both architectures"
