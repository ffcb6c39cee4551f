# The captured sound against the reference rendering of the song (needs base.sh and a sound
# server piece, which fills $e2e_dir/capture.raw). MODRENDER renders the reference and
# CAPTURE_COMPARE compares the two.

# Renders the reference of the first SECONDS + 5 s of the song into $e2e_dir/reference.wav.
render_reference() {
  timeout 120 "$MODRENDER" --frames $((($1 + 5) * song_rate)) --wav "$e2e_dir/reference.wav" \
    >/dev/null || fail "modrender failed"
}

# One comparison of the capture with the reference over SECONDS: 0 identical, 1 different,
# 2 not enough captured yet (capture_compare's statuses).
compare_capture() {
  local status=0
  "$CAPTURE_COMPARE" "$e2e_dir/capture.raw" "$e2e_dir/reference.wav" "$1" || status=$?
  return $status
}

# True once the capture holds SECONDS of sound, whether or not it is the song; the comparison's
# status goes to capture_status. Fails the run when intro (intro_pid, if started) has ended
# before that.
capture_holds() {
  capture_status=0
  compare_capture "$1" || capture_status=$?
  [ "$capture_status" -ne 2 ] && return 0
  [ -n "${intro_pid:-}" ] && process_ended "$intro_pid" && fail "intro ended while playing"
  return 1
}

# Compares the capture once a second, for up to WAIT seconds, until it holds SECONDS of sound;
# the last comparison's status goes to capture_status (2 when it never held enough).
wait_for_capture() {
  wait_until --every 1 "$2" capture_holds "$1" || true
}
