# Compositing managers of the run's own X server, as Debian 12's desktops run them (needs
# base.sh and display.sh): the root window's pixels are then the composed output, so the screen
# is read where intro runs.
#   start_x_desktop NAME   starts NAME on $DISPLAY and waits until it manages the screen:
#     mutter-x11      GNOME on Xorg: mutter as the compositing window manager (it unredirects
#                     a fullscreen window that asks to bypass the compositor, as GLFW's do)
#     xfwm4           Xfce's window manager with its compositor on
#     picom           picom 9.1 with vsync, its xrender back end (Debian's sample configuration
#                     asks for a vsync method this server has not; this is the one that runs)
#     picom-no-vsync  the same without vsync: it repaints as soon as a window changes
#     picom-unredir   with vsync and --unredir-if-possible: a fullscreen window is unredirected
# mutter and xfwm4 want a session bus: one of their own, in the run's directory.

start_desktop_bus() {
  dbus-daemon --session --address="unix:path=$e2e_dir/desktop-bus" --nofork --nopidfile \
    --nosyslog 2>"$e2e_dir/desktop-dbus.log" &
  e2e_pids+=($!)
  wait_until 10 test -S "$e2e_dir/desktop-bus" || fail "the desktop's dbus-daemon did not start"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_dir/desktop-bus"
}

# True once a window manager has set its check window on the root.
window_manager_running() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

start_x_desktop() {
  local name=$1 picom=(picom --config /dev/null --experimental-backends --backend xrender)
  case "$name" in
    mutter-x11)
      start_desktop_bus
      mutter --x11 --replace >"$e2e_dir/desktop.log" 2>&1 &
      ;;
    xfwm4)
      start_desktop_bus
      xfwm4 --compositor=on --replace >"$e2e_dir/desktop.log" 2>&1 &
      ;;
    picom) "${picom[@]}" --vsync >"$e2e_dir/desktop.log" 2>&1 & ;;
    picom-no-vsync) "${picom[@]}" >"$e2e_dir/desktop.log" 2>&1 & ;;
    picom-unredir) "${picom[@]}" --vsync --unredir-if-possible >"$e2e_dir/desktop.log" 2>&1 & ;;
    *) fail "no such desktop: $name" ;;
  esac
  e2e_pids+=($!)
  local pid=$!
  case "$name" in
    picom*) wait_until 10 xdotool search --classname '^picom$' ;;
    *) wait_until 15 window_manager_running ;;
  esac || fail "$name did not start: $(tail -n 20 "$e2e_dir/desktop.log")"
  process_ended "$pid" && fail "$name ended: $(tail -n 20 "$e2e_dir/desktop.log")"
  desktop_pid=$pid
}
