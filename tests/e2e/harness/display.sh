# The X side of an end-to-end run (needs base.sh): a private Xvfb, and openbox for the
# scenarios that need a window manager.

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/scripts/lib/xvfb.sh"

# Starts Xvfb the way scripts/with-xvfb does and waits until it answers on the exported
# DISPLAY.
start_display() {
  local status=0
  start_xvfb "$e2e_dir" || status=$?
  e2e_pids+=("$xvfb_pid")
  [ "$status" -eq 0 ] || fail "Xvfb did not start"
  wait_until 10 xdotool getdisplaygeometry || fail "Xvfb does not answer on $DISPLAY"
}

start_window_manager() {
  openbox --sm-disable >"$e2e_dir/openbox.log" 2>&1 &
  e2e_pids+=($!)
  # The manager owns the screen once it has set its check window on the root.
  wait_until 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start"
}
