#!/usr/bin/env bash
# intro as the first X window of a GNOME session on Wayland, as an autostarted intro is at a
# log-in: mutter nested in the run's Xvfb (harness/wayland_desktops.sh), intro its Xwayland's
# first client. Mutter takes the focus from a session's first window right after mapping it; a
# fullscreen window that minimised itself on that would play its song behind the desktop. The
# opening's flashes must appear on mutter's output (the Xvfb display it draws its window on),
# and Escape on mutter's keyboard must end intro with status 0.
# A window manager that holds the window's pictures (_XWAYLAND_ALLOW_COMMITS 0 on its frame) and
# never lets go must not hide intro for good.
# Environment: INTRO, MODRENDER, SCREEN_WATCH (as for tests/e2e).
set -euo pipefail
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/pulseaudio.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"
source "$harness/user.sh"
source "$harness/wayland.sh"
source "$harness/wayland_desktops.sh"

# The opening's four flashes come 4.5 to 5 s into the song; the main scene follows at 5.1 s.
watched_seconds=12

start_display
start_sound_server
start_wayland_desktop mutter
DISPLAY=$wayland_seat_display timeout 10 xdotool mousemove 0 1079 ||
  fail "cannot move the pointer on $wayland_seat_display"
start_intro
intro_window >/dev/null
DISPLAY=$wayland_seat_display "$SCREEN_WATCH" 960 540 "$watched_seconds" >"$e2e_dir/changes" ||
  fail "screen_watch failed"
# Colours shown on mutter's output: the opening's black and four flashes, then the main scene.
colours=$(cut -d ' ' -f 3 "$e2e_dir/changes" | sort -u | wc -l)
[ "$colours" -ge 5 ] ||
  fail "mutter's output showed $colours colours in ${watched_seconds} s: intro's pictures were not shown ($(cut -d ' ' -f 3 "$e2e_dir/changes" | sort -u | tr '\n' ' '))"

# A window manager that holds Xwayland from showing the window and never lets go, as mutter can
# leave a window it has just mapped: intro lets itself be shown again. The watched point is in
# the main scene's sky, which moves in nearly every picture; the first change after the hold
# shows how long the hold lasted.
top_level() {
  local window=$1 root parent
  root=$(xwininfo -root | awk '/Window id:/ { print $4; exit }')
  while parent=$(xwininfo -children -id "$window" | awk '/Parent window id:/ { print $4; exit }') &&
    [ -n "$parent" ] && [ "$((parent))" -ne "$((root))" ]; do
    window=$parent
  done
  echo "$window"
}
frame=$(top_level "$(intro_window)")
xprop -id "$frame" -f _XWAYLAND_ALLOW_COMMITS 32c -set _XWAYLAND_ALLOW_COMMITS 0 ||
  fail "cannot set _XWAYLAND_ALLOW_COMMITS on intro's frame $frame"
DISPLAY=$wayland_seat_display "$SCREEN_WATCH" 480 270 6 >"$e2e_dir/held" || fail "screen_watch failed"
# The longest time without a change (a picture or two already on their way may still come after
# the hold began), and the changes after it.
read -r held_ms changes_after < <(awk '
  NR > 1 && $2 - last > longest { longest = $2 - last; at = NR }
  { last = $2 }
  END { printf "%d %d\n", longest / 1000000, at ? NR - at + 1 : 0 }' "$e2e_dir/held")
echo "held for $held_ms ms on mutter's output, then $changes_after changes"
[ "$changes_after" -ge 10 ] ||
  fail "intro's pictures stayed held: $(xprop -id "$frame" _XWAYLAND_ALLOW_COMMITS), $(wc -l <"$e2e_dir/held") changes in 6 s"
# Shorter than that, the hold never took: the test would prove nothing.
[ "$held_ms" -ge 500 ] || fail "mutter's output never stood still for 0.5 s: the hold did not take"
press_on_seat Escape
expect_exit_status 0
echo "PASS: intro, mutter's first window, was shown ($colours colours), shown again after a hold, and ended on Escape"
