# Keys and window geometry on the run's X display (needs base.sh and display.sh).

# Presses KEYS (xdotool key syntax) with the pointer wherever it is: GLFW takes the events only
# when the pointer is over its window.
press() {
  timeout 60 xdotool key "$@" || fail "xdotool could not press $*"
}

# Gives WINDOW the keyboard focus. Without a window manager the focus otherwise follows the
# pointer, and leaving fullscreen moves the window to (0, 0) before it is centred: a key event
# that lands between the two goes to the root window, and GLFW, having missed a release, takes
# the next press for a repeat.
focus_window() {
  timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
}

# "X Y W H" of a window from xwininfo: absolute position of its top-left corner and its size.
window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    END { print x, y, w, h }'
}

# Waits up to 5 s for WINDOW to have the geometry "X Y W H".
expect_geometry() {
  wait_until 5 window_geometry_is "$1" "$2" || fail "window geometry is '$geometry_seen', expected '$2'"
}

# Waits up to 5 s for WINDOW to be "W H" in size, wherever it is placed.
expect_size() {
  wait_until 5 window_size_is "$1" "$2" || fail "window size is '$geometry_seen', expected '$2'"
}

# True when WINDOW has the geometry (or the size) given; what it has goes to geometry_seen.
window_geometry_is() {
  geometry_seen=$(window_geometry "$1")
  [ "$geometry_seen" = "$2" ]
}
window_size_is() {
  geometry_seen=$(window_geometry "$1" | cut -d ' ' -f 3,4)
  [ "$geometry_seen" = "$2" ]
}
