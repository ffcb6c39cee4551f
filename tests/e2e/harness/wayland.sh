# A Wayland session of the kind a Debian 12 desktop runs (needs base.sh, display.sh and
# keys.sh): weston with its X11 back end nested in the run's Xvfb, drawing with pixman, and
# Xwayland for X clients, which is how intro runs there (its GLFW speaks X11 only).
#
# After start_wayland_session, DISPLAY is the Xwayland display: intro, xdotool's window queries
# and screenshots go there. The keyboard is weston's own seat: weston reads keys from its window
# on the Xvfb display (wayland_seat_display) and hands them to the focused client, so keys are
# pressed there (press_on_seat). A headless weston has no keyboard at all, and keys sent to
# Xwayland with XTEST reach no client: hence the nested set-up.

# Starts weston with a 1920 x 1080 output that never sleeps (idle time 0) and no configuration
# of the machine's, its runtime folder and log under the run's directory; waits for the display
# number weston gives Xwayland and for Xwayland to answer on it (weston starts Xwayland when the
# first X client connects).
start_wayland_session() {
  mkdir -m 700 "$e2e_dir/wayland"
  XDG_RUNTIME_DIR="$e2e_dir/wayland" weston --backend=x11-backend.so --use-pixman --xwayland \
    --width=1920 --height=1080 --idle-time=0 --socket=wayland-e2e --no-config \
    --log="$e2e_dir/weston.log" >"$e2e_dir/weston.out" 2>&1 &
  e2e_pids+=($!)
  wait_until 15 grep -q 'xserver listening on display :' "$e2e_dir/weston.log" ||
    fail "weston did not start Xwayland's display: $(tail -n 20 "$e2e_dir/weston.log" "$e2e_dir/weston.out")"
  wayland_seat_display=$DISPLAY
  # The weston window takes the keyboard focus of the Xvfb display, which otherwise follows the
  # pointer.
  local seat_window
  wait_until 10 xdotool search --class '^Weston Compositor$' ||
    fail "weston's window does not appear on $wayland_seat_display"
  seat_window=$(xdotool search --class '^Weston Compositor$' | head -n 1)
  focus_window "$seat_window"
  DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$e2e_dir/weston.log" | head -n 1)
  export DISPLAY
  wait_until 15 xdotool getdisplaygeometry ||
    fail "Xwayland does not answer on $DISPLAY: $(tail -n 20 "$e2e_dir/weston.log")"
}

# Presses KEYS (xdotool key syntax) on weston's keyboard.
press_on_seat() {
  DISPLAY=$wayland_seat_display timeout 60 xdotool key "$@" || fail "xdotool could not press $* on weston's seat"
}
