#!/usr/bin/env bash
# Writes PNG previews of the committed pictures to docs/assets/, scaled up with nearest
# neighbour, over a checker or mid-grey ground so transparency shows.
#   tools/imagegen/make_previews.sh path/to/imagegen
# Needs ImageMagick 6 (/usr/bin/convert). Its BMP reader gives a 1-bit alpha the value one
# half, so alpha is thresholded back to 0 or 1 before compositing.
set -euo pipefail
imagegen=${1:?usage: make_previews.sh path/to/imagegen}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/docs/assets
convert=/usr/bin/convert
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

over() {  # over GROUND PICTURE WIDTH HEIGHT SCALE OUTPUT
    "$convert" -size "$3x$4" "$1" \( "$2" -channel A -threshold 25% +channel \) -composite \
        -filter point -resize "$5" -strip "$6"
}

over pattern:checkerboard "$root/assets/logo/logo.bmp" 320 120 400% "$out/logo_4x.png"
over 'xc:#606060' "$root/assets/font/font.bmp" 320 64 400% "$out/font_sheet_4x.png"
"$convert" "$root/assets/badge/badge.bmp" -filter point -resize 800% -strip "$out/badge_8x.png"

# The font drawing text the way the pages do (shadow, then white), at text scales 2 and 3.
for scale in 2 3; do
    "$imagegen" sample "$root/assets/font/font.txt" "$out/font_sample.txt" "$scale" "$tmp/sample.ppm"
    "$convert" "$tmp/sample.ppm" -strip "$out/font_sample_${scale}x.png"
done
# Every page at text scale 2, as a 640 x 480 window shows them, in the order shown.
pages=()
for ((page = 0; ; page++)); do
    [[ -f $root/assets/pages/page$page.txt ]] || break
    "$imagegen" sample "$root/assets/font/font.txt" "$root/assets/pages/page$page.txt" 2 "$tmp/page.ppm"
    "$convert" "$tmp/page.ppm" -strip "$tmp/page$page.png"
    pages+=("$tmp/page$page.png")
done
"$convert" "${pages[@]}" -background '#303030' -gravity center -append -strip "$out/pages_2x.png"
