# Mode changes of the run's screen, and whether the overlays stand where the main scene puts
# them at a size (needs base.sh, display.sh, screen.sh and intro.sh). Xvfb accepts RandR modes up to its
# initial size, on its one output "screen"; BADGE_BMP is the embedded badge picture.

# Adds a mode of W x H to the output (a made-up 60 Hz timing: Xvfb shows no signal).
add_screen_mode() {
  local w=$1 h=$2 clock
  clock=$(((w + 160) * (h + 30) * 60 / 10000))
  xrandr --newmode "${w}x${h}e2e" "$((clock / 100)).$((clock % 100))" "$w" "$((w + 48))" \
    "$((w + 80))" "$((w + 160))" "$h" "$((h + 3))" "$((h + 8))" "$((h + 30))" ||
    fail "xrandr cannot make a mode of $w x $h"
  xrandr --addmode screen "${w}x${h}e2e" || fail "xrandr cannot add the mode $w x $h"
}

# Sets the output to the mode W x H made by add_screen_mode (the screen takes its size).
set_screen_mode() {
  xrandr --output screen --mode "$1x$2e2e" || fail "xrandr cannot set the mode $1 x $2"
}

# How many of the badge's pixels a picture of WINDOW (root by default) of W x H does not show in
# the bottom-right corner, at rest, at the UI scale SCALE: 0 once it stands there.
badge_pixels_missing() {
  local window=$1 w=$2 h=$3 scale=$4 d=$e2e_dir
  local want=$d/badge-want-$scale.png size=$((2 * scale))
  [ -s "$want" ] || /usr/bin/convert "$BADGE_BMP" -scale "$((size * 100))%" "$want"
  local bw=$((64 * size)) bh=$((16 * size))
  import -window "$window" -crop "${bw}x${bh}+$((w - 8 - bw))+$((h - 8 - bh))" +repage \
    "$d/badge-seen.png" || fail "cannot take a screenshot"
  /usr/bin/compare -metric AE -fuzz 3% "$d/badge-seen.png" "$want" null: 2>&1 || true
}

# True when WINDOW's picture (W x H) shows the logo whole at the top centre and the badge in its
# corner, at the UI scale SCALE; what was missing goes to overlays_seen.
overlays_in_place() {
  local window=$1 w=$2 h=$3 scale=$4 logo badge
  logo=$(logo_texels_missing "$window" "$scale")
  badge=$(badge_pixels_missing "$window" "$w" "$h" "$scale")
  overlays_seen="$logo logo texels and $badge badge pixels missing at scale $scale"
  [ "$logo" = 0 ] && [ "$badge" = 0 ]
}

# Waits up to SECONDS (10 by default) for overlays_in_place WINDOW W H SCALE.
expect_overlays() {
  wait_until "${5:-10}" overlays_in_place "$1" "$2" "$3" "$4" ||
    fail "at $2 x $3 the overlays are not in place: $overlays_seen"$'\n'"$(picture_report "$1")"
}

# What WINDOW's picture shows when it is not what it should be: where its content lies (the
# box around what is not black) and whether it changes within a second (the main scene moves
# every picture), then intro's threads; a program that stopped drawing is told from one that
# draws at a size other than its window's.
picture_report() {
  local window=$1 seen=$e2e_dir/report.png box before after
  import -window "$window" "$seen" 2>/dev/null &&
    box=$(/usr/bin/convert "$seen" -fuzz 5% -format '%@' info:) || box="an unreadable picture"
  before=$(md5sum <"$seen" 2>/dev/null) || true
  sleep 1
  import -window "$window" "$seen" 2>/dev/null
  after=$(md5sum <"$seen" 2>/dev/null) || true
  echo "the picture's content lies in $box; in 1 s it $([ "$before" = "$after" ] &&
    echo "did not change" || echo "changed"); intro's threads, as state and kernel wait:"
  intro_threads
}

# True when WINDOW's _NET_WM_STATE says fullscreen (GLFW asks for it, and the window manager or
# compositor sets it when it grants it).
window_fullscreen() {
  xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}
