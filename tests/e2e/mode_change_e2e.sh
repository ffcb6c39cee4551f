#!/usr/bin/env bash
# The screen's mode changed under a running intro, as a desktop applies a saved monitor set-up
# at log-in: the fullscreen window covers each new mode and the next pictures are drawn at its
# size (the logo whole at the top centre, the badge in its corner, at the scale of that size);
# F11 twice after a change goes to the window and back to the current mode; Escape ends with 0.
#   mode_change_e2e.sh bare|window_manager|tiling|weston
# bare: Xvfb alone; window_manager: under openbox; tiling: sway nested in Xvfb, intro through its
# Xwayland, the output's mode set by sway (harness/tiling.sh); weston: the Wayland session of
# harness/wayland.sh, whose output takes the size of weston's window on the Xvfb display.
# Environment: INTRO, LOGO_BMP, BADGE_BMP.
set -euo pipefail
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/pulseaudio.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"
source "$harness/screen.sh"
source "$harness/modes.sh"
source "$harness/user.sh"
source "$harness/wayland.sh"
source "$harness/tiling.sh"

# The modes gone through, each "W H SCALE": the scale the overlays have at that size. 1920 x 720
# is too short for width / 800.
modes=("1280 720 1" "1920 720 1" "1024 768 1" "1920 1080 2")

# Waits for the main scene: the logo in place on the 1920 x 1080 screen (entered 5.1 s into the
# song, which plays only with a sound server).
await_main_scene() {
  expect_overlays "$1" 1920 1080 2 60
}

# After a change to W x H: the window covers the mode, and its picture is drawn at that size.
expect_fullscreen_at() {
  local window=$1 w=$2 h=$3 scale=$4
  expect_geometry "$window" "0 0 $w $h"
  expect_overlays "$window" "$w" "$h" "$scale"
}

# On an X screen (bare, or under openbox): each mode in turn, F11 twice after each change; then,
# windowed, a mode the window no longer fits on moves it onto the screen.
scenario_x_screen() {
  start_display
  [ "${1:-}" = window_manager ] && start_window_manager
  local mode
  for mode in "${modes[@]}"; do add_screen_mode ${mode% *}; done
  start_sound_server
  start_intro
  local window
  window=$(intro_window)
  focus_window "$window"
  await_main_scene root
  local w h scale
  for mode in "${modes[@]}"; do
    read -r w h scale <<<"$mode"
    set_screen_mode "$w" "$h"
    expect_fullscreen_at "$window" "$w" "$h" "$scale"
    focus_window "$window"
    press F11
    expect_size "$window" "640 480"
    press F11
    expect_fullscreen_at "$window" "$w" "$h" "$scale"
  done
  # Windowed and centred on 1920 x 1080 at (640, 300), the window would end past 1024 x 768's
  # right edge: it moves onto the screen, centred there.
  press F11
  expect_size "$window" "640 480"
  set_screen_mode 1024 768
  [ "${1:-}" = window_manager ] || expect_geometry "$window" "192 144 640 480"
  wait_until 5 window_on_screen "$window" 1024 768 || fail "the window is off the screen: $geometry_seen"
  press Escape
  expect_exit_status 0
  [ ! -s "$e2e_dir/intro.err" ] || fail "intro wrote on standard error: $(cat "$e2e_dir/intro.err")"
}

# True when WINDOW lies wholly on a W x H screen.
window_on_screen() {
  local x y ww wh
  read -r x y ww wh < <(window_geometry "$1")
  geometry_seen="$x $y $ww $wh"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + ww)) -le "$2" ] && [ $((y + wh)) -le "$3" ]
}

# The UI scale of a W x H picture for the sizes sway gives a window here (none wider than 2:1
# but 1920 x 720's): width / 800 while the height has 400 rows a step.
scale_of() {
  local scale=$(($1 / 800))
  while [ "$scale" -gt 1 ] && [ "$2" -lt $((400 * scale)) ]; do scale=$((scale - 1)); done
  echo $((scale < 1 ? 1 : scale))
}

# True when WINDOW, whatever size the compositor gave it, shows the overlays of a picture of that
# size. A window the compositor placed partly off its output (weston places windows itself, now
# and then past an edge) cannot be read back whole: there its size is what is held.
window_picture_fills() {
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || ! window_on_screen "$1" $(xdotool getdisplaygeometry); then
    overlays_seen="placed partly off the output at $x $y, size $w x $h"
    [ "$w $h" = "640 480" ]
    return
  fi
  overlays_in_place "$1" "$w" "$h" "$(scale_of "$w" "$h")"
}

# weston's output follows the size of its window on the Xvfb display.
set_weston_output_mode() {
  local seat_window
  seat_window=$(DISPLAY=$wayland_seat_display xdotool search --class '^Weston Compositor$' | head -n 1)
  DISPLAY=$wayland_seat_display xdotool windowsize "$seat_window" "$1" "$2" ||
    fail "cannot resize weston's window to $1 x $2"
}

# Under a Wayland compositor (sway, tiled; weston, which places a window itself): each output
# mode in turn, set by SET_MODE W H, the fullscreen window covering it; F11 twice after each
# change, the windowed picture drawn at the size the compositor gives the window.
scenario_compositor() {
  local set_mode=$1
  start_intro
  local window
  window=$(intro_window)
  await_main_scene "$window"
  local mode w h scale
  for mode in "${modes[@]}"; do
    read -r w h scale <<<"$mode"
    "$set_mode" "$w" "$h"
    expect_fullscreen_at "$window" "$w" "$h" "$scale"
    press_on_seat F11
    wait_until 5 eval '! window_fullscreen "$window"' || fail "F11 at $w x $h left the window fullscreen"
    wait_until 10 window_picture_fills "$window" ||
      fail "after F11 at $w x $h the picture does not fill the window: $overlays_seen"
    echo "windowed at $w x $h, the window is: $(window_geometry "$window")"
    press_on_seat F11
    wait_until 5 window_fullscreen "$window" || fail "F11 at $w x $h did not go fullscreen again"
    expect_fullscreen_at "$window" "$w" "$h" "$scale"
  done
  press_on_seat Escape
  expect_exit_status 0
}

case "${1:-}" in
  bare) scenario_x_screen ;;
  window_manager) scenario_x_screen window_manager ;;
  tiling)
    start_display
    start_sound_server
    start_tiling_session
    scenario_compositor set_output_mode
    ;;
  weston)
    start_display
    start_sound_server
    start_wayland_session
    scenario_compositor set_weston_output_mode
    ;;
  *) echo "usage: mode_change_e2e.sh bare|window_manager|tiling|weston" >&2; exit 2 ;;
esac
echo "PASS: $1"
