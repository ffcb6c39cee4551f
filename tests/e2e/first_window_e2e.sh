#!/usr/bin/env bash
# intro as the first X window of a GNOME session on Wayland, as an autostarted intro is at a
# log-in: mutter nested in the run's Xvfb (harness/wayland_desktops.sh), intro its Xwayland's
# first client. Mutter takes the focus from a session's first window right after mapping it; a
# fullscreen window that minimised itself on that would play its song behind the desktop. The
# opening's flashes must appear on mutter's output (the Xvfb display it draws its window on),
# and Escape on mutter's keyboard must end intro with status 0.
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
press_on_seat Escape
expect_exit_status 0
echo "PASS: intro, mutter's first window, was shown ($colours colours) and ended on Escape"
