# The captured sound against the reference rendering of the song (needs base.sh and a sound
# server piece, which fills $e2e_dir/capture.raw). MODRENDER renders the reference and
# CAPTURE_COMPARE compares the two.

# Renders the reference of the first SECONDS + 5 s of the song into $e2e_dir/reference.wav.
render_reference() {
  timeout 120 "$MODRENDER" --frames $((($1 + 5) * 44100)) --wav "$e2e_dir/reference.wav" \
    >/dev/null || fail "modrender failed"
}

# One comparison of the capture with the reference over SECONDS: 0 identical, 1 different,
# 2 not enough captured yet (capture_compare's statuses).
compare_capture() {
  local status=0
  "$CAPTURE_COMPARE" "$e2e_dir/capture.raw" "$e2e_dir/reference.wav" "$1" || status=$?
  return $status
}
