# Starting a private X server, sourced by scripts/with-xvfb and the end-to-end harness.
#
# start_xvfb DIR [WxHxD] starts Xvfb with a 1920 x 1080 x 24 screen (or the one given), its log
# in DIR/xvfb.log, and waits until it gives its display number; then DISPLAY is exported and
# the server's PID is in xvfb_pid. Xvfb picks a free display number itself (-displayfd), so
# parallel runs never collide. Without -noreset the server resets itself whenever its last
# client leaves, and a busy machine can stretch that reset long enough for the next client's
# connection to be refused. Returns 1, with the server's log on standard error, when it does not start within
# 10 s; the caller stops xvfb_pid.
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# True once Xvfb (PID) has written its display number into FILE, or has ended without one.
xvfb_settled() {
  [ -s "$2" ] || ! kill -0 "$1" 2>/dev/null
}

start_xvfb() {
  local dir=$1 screen=${2:-1920x1080x24}
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" \
    2>"$dir/xvfb.log" &
  xvfb_pid=$!
  wait_until 10 xvfb_settled "$xvfb_pid" "$dir/display" || true
  if [ ! -s "$dir/display" ]; then
    cat "$dir/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '\n' <"$dir/display")"
}
