#!/usr/bin/env bash
# framegrab replays the show deterministically: the same frame comes out byte for byte on every
# run, the pictures have the requested size, the opening before row 56 is plain black (two
# different times give the same picture), and the main scene is not. Given the golden picture
# of the first main-scene frame (x86-64, where the pinned code path is exact), --reproducible
# makes that picture byte for byte.
#   framegrab_test.sh FRAMEGRAB [MAIN_ENTRY_PNG]
set -euo pipefail
framegrab="$1"
main_entry="${2:-}"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$framegrab" --size 160x120 --at 8 --out "$out/main-a.png" --at 0.5 --out "$out/open-a.png" \
  --at 1 --out "$out/open-b.png" >/dev/null
"$framegrab" --size 160x120 --at 8 --out "$out/main-b.png" >/dev/null

fail() { echo "framegrab_test: $*" >&2; exit 1; }
# Width and height are the big-endian words at bytes 16 and 20 of a PNG (the IHDR chunk).
size=$(od -An -tu1 -j16 -N8 "$out/main-a.png" | tr -s ' ' | sed 's/^ //')
[ "$size" = "0 0 0 160 0 0 0 120" ] || fail "picture size is not 160 x 120: $size"
cmp -s "$out/main-a.png" "$out/main-b.png" || fail "two replays of the same frame differ"
cmp -s "$out/open-a.png" "$out/open-b.png" || fail "the opening is not one plain colour"
cmp -s "$out/open-a.png" "$out/main-a.png" && fail "the main scene looks like the opening"
if [ -n "$main_entry" ]; then
  # Frame 307 of the golden runs, 5.117 s at 60 fps.
  "$framegrab" --reproducible --size 640x480 --at 5.1167 --out "$out/entry.png" >/dev/null
  cmp -s "$out/entry.png" "$main_entry" \
    || fail "--reproducible did not make the golden picture $main_entry"
fi

# Bad arguments are refused with status 2.
status=0
"$framegrab" --size 160x120 --at 1 >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "an --at without --out gave status $status"
echo "framegrab_test: ok"
