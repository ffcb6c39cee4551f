# A tiling Wayland compositor: sway nested in the run's Xvfb (its X11 back end, drawing with
# pixman), intro through its Xwayland (needs base.sh, display.sh, keys.sh, user.sh and
# wayland.sh for press_on_seat). sway refuses to run as root: it runs as the test user, and lets
# root's clients into its Xwayland.
#
# After start_tiling_session, DISPLAY is the Xwayland display and keys go to sway's window on the
# Xvfb display (press_on_seat); set_output_mode sets sway's output to a mode of its own (the
# X11 back end takes any size, its window on the Xvfb display resized to it).

tiling_output=X11-1

# Starts sway with a 1920 x 1080 output and Xwayland, waits for the Xwayland display (sway's
# config writes it down once sway runs) and gives sway's window the Xvfb display's focus.
start_tiling_session() {
  ensure_test_user
  local config=$e2e_user_dir/sway.conf
  cat >"$config" <<CONFIG
xwayland force
output $tiling_output mode 1920x1080
default_border none
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "\$DISPLAY" >"$e2e_user_dir/xwayland-display"'
CONFIG
  [ "$(id -u)" -ne 0 ] || chown "$e2e_user:" "$config"
  # Xvfb lets the test user in, as a desktop's X server lets its user's compositor.
  xhost "+si:localuser:$e2e_user" >/dev/null || fail "cannot let $e2e_user into $DISPLAY"
  as_test_user env WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 \
    sway --config "$config" >"$e2e_dir/sway.log" 2>&1 &
  e2e_pids+=($!)
  wait_until 20 test -s "$e2e_user_dir/xwayland-display" ||
    fail "sway did not start Xwayland: $(tail -n 20 "$e2e_dir/sway.log")"
  wayland_seat_display=$DISPLAY
  # sway's window is the Xvfb display's one top-level window; it has no name.
  local seat_window
  wait_until 10 sway_window_shown || fail "sway's window does not appear"
  focus_window "$sway_window"
  DISPLAY=$(cat "$e2e_user_dir/xwayland-display")
  export DISPLAY
  wait_until 15 xdotool getdisplaygeometry || fail "Xwayland does not answer on $DISPLAY"
}

# True once the Xvfb display has a top-level window (sway's), its id in sway_window.
sway_window_shown() {
  sway_window=$(xwininfo -root -children | awk '/^ +0x/ { print $1; exit }')
  [ -n "$sway_window" ]
}

# Sets sway's output to W x H, as a desktop's display settings would.
set_output_mode() {
  local socket
  socket=$(ls "$e2e_user_dir"/sway-ipc.*.sock 2>/dev/null | head -n 1)
  [ -n "$socket" ] || fail "sway has no IPC socket"
  as_test_user swaymsg -s "$socket" output "$tiling_output" mode "$1x$2" >/dev/null ||
    fail "sway cannot set its output to $1 x $2"
}
