# Wayland desktops other than weston (needs base.sh, display.sh, keys.sh, user.sh and
# wayland.sh), each nested in the run's Xvfb with its software renderer, intro through its
# Xwayland as a Debian 12 session runs it:
#   start_wayland_desktop NAME
#     sway    sway 1.7 (wlroots), `xwayland force`
#     cage    cage 0.1.4, the kiosk (wlroots): its application is a shell that waits
#     kwin    KWin 5.27 (KDE Plasma), QPainter; a copy of kwin_wayland without the file
#             capability this container cannot grant
#     mutter  mutter 43 (GNOME on Wayland), nested, 1920 x 1080
# sway and cage refuse to run as root: they run as the test user (user.sh), who lets root into
# their Xwayland (xhost). Afterwards, as after start_wayland_session: DISPLAY is the Xwayland
# display, wayland_seat_display the Xvfb display where the compositor's window is (at +0+0, its
# output) and takes the keys (press_on_seat), desktop_pid the compositor.

# A desktop that cannot say its Xwayland display in its log writes it here.
wayland_desktop_displays() { echo "$e2e_user_dir/displays"; }

start_desktop_session_bus() {
  dbus-daemon --session --address="unix:path=$e2e_dir/desktop-bus" --nofork --nopidfile \
    --nosyslog 2>"$e2e_dir/desktop-dbus.log" &
  e2e_pids+=($!)
  wait_until 10 test -S "$e2e_dir/desktop-bus" || fail "the desktop's dbus-daemon did not start"
}

# Waits until the compositor has written its Xwayland display; lets root in.
wayland_desktop_display_from_file() {
  local file
  file=$(wayland_desktop_displays)
  wait_until 20 test -s "$file" || fail "$1 did not start Xwayland: $(tail -n 20 "$e2e_dir/desktop.log")"
  DISPLAY=$(head -n 1 "$file")
}

start_wlroots_desktop() {
  local name=$1 displays
  ensure_test_user
  displays=$(wayland_desktop_displays)
  # What sway runs and cage's application both write the display they were given, then let
  # root's intro in.
  local announce="echo \"\$DISPLAY\" >$displays.part && xhost +si:localuser:root >/dev/null && mv $displays.part $displays"
  local wlr=(env WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1)
  case "$name" in
    sway)
      printf 'xwayland force\ndefault_border none\nexec sh -c %q\n' "$announce" \
        >"$e2e_user_dir/sway.conf"
      as_test_user "${wlr[@]}" sway -c "$e2e_user_dir/sway.conf" >"$e2e_dir/desktop.log" 2>&1 &
      ;;
    cage)
      # The application waits as long as cage (its parent) runs.
      as_test_user "${wlr[@]}" cage -- sh -c "$announce && while kill -0 \$PPID; do sleep 1; done" \
        >"$e2e_dir/desktop.log" 2>&1 &
      ;;
  esac
  # as_test_user runs in a subshell of its own: the compositor is its child.
  local subshell=$!
  e2e_pids+=("$subshell")
  wait_until 10 pgrep -P "$subshell" >/dev/null || fail "$name did not start"
  desktop_pid=$(pgrep -P "$subshell" | head -n 1)
  e2e_pids+=("$desktop_pid")
  wayland_desktop_display_from_file "$name"
}

start_kwin_desktop() {
  start_desktop_session_bus
  cp /usr/bin/kwin_wayland "$e2e_dir/kwin_wayland"
  mkdir -m 700 "$e2e_dir/kwin-run"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/desktop-bus" XDG_RUNTIME_DIR="$e2e_dir/kwin-run" \
    KWIN_COMPOSE=Q "$e2e_dir/kwin_wayland" --x11-display "$DISPLAY" --width 1920 --height 1080 \
    --xwayland --socket wayland-e2e --no-lockscreen >"$e2e_dir/desktop.log" 2>&1 &
  e2e_pids+=($!)
  desktop_pid=$!
  # KWin's Xwayland is its child; its display is on its command line.
  local xwayland
  wait_until 20 sh -c "ps -o args= --ppid $desktop_pid | grep -q 'Xwayland :'" ||
    fail "kwin did not start Xwayland: $(tail -n 20 "$e2e_dir/desktop.log")"
  xwayland=$(ps -o args= --ppid "$desktop_pid" | grep 'Xwayland :' | head -n 1)
  DISPLAY=$(awk '{ print $2 }' <<<"$xwayland")
}

start_mutter_desktop() {
  start_desktop_session_bus
  mkdir -m 700 "$e2e_dir/mutter-run"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/desktop-bus" XDG_RUNTIME_DIR="$e2e_dir/mutter-run" \
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1920x1080 mutter --nested --wayland \
    --wayland-display=wayland-e2e >"$e2e_dir/desktop.log" 2>&1 &
  e2e_pids+=($!)
  desktop_pid=$!
  wait_until 20 grep -q 'Using public X11 display' "$e2e_dir/desktop.log" ||
    fail "mutter did not start Xwayland: $(tail -n 20 "$e2e_dir/desktop.log")"
  DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$e2e_dir/desktop.log" | head -n 1)
  local auth
  wait_until 10 sh -c "ls $e2e_dir/mutter-run/.mutter-Xwaylandauth.* >/dev/null 2>&1" ||
    fail "mutter made no Xwayland authority file"
  auth=$(ls "$e2e_dir"/mutter-run/.mutter-Xwaylandauth.* | head -n 1)
  export XAUTHORITY=$auth
}

start_wayland_desktop() {
  local name=$1
  wayland_seat_display=$DISPLAY
  case "$name" in
    sway | cage) start_wlroots_desktop "$name" ;;
    kwin) start_kwin_desktop ;;
    mutter) start_mutter_desktop ;;
    *) fail "no such Wayland desktop: $name" ;;
  esac
  export DISPLAY
  wait_until 20 xdotool getdisplaygeometry ||
    fail "$name's Xwayland does not answer on $DISPLAY: $(tail -n 20 "$e2e_dir/desktop.log")"
  # The compositor's window on the Xvfb display takes its keyboard focus.
  wait_until 10 compositor_window_found ||
    fail "$name's window does not appear on $wayland_seat_display"
  DISPLAY=$wayland_seat_display focus_window "$compositor_window"
}

# True once the Xvfb display has a window at +0+0 larger than 1 x 1 (the nested compositor's:
# nothing else runs there), its id in compositor_window. Not every compositor names it.
compositor_window_found() {
  compositor_window=$(DISPLAY=$wayland_seat_display xwininfo -root -children 2>/dev/null |
    awk '$1 ~ /^0x/ && / [0-9]+x[0-9]+\+0\+0 / && !/ 1x1\+/ { print $1; exit }')
  [ -n "$compositor_window" ]
}
