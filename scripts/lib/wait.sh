# The one way scripts and the end-to-end harness wait for something to become true.
#
# wait_until [--every INTERVAL] SECONDS COMMAND [ARGS...] runs COMMAND (its output silenced)
# every INTERVAL seconds (0.1 by default) for up to SECONDS; true once it succeeds, false when
# time runs out. COMMAND runs in the calling shell, so a function may leave what it found in a
# variable.
wait_until() {
  local every=0.1
  if [ "$1" = --every ]; then
    every=$2
    shift 2
  fi
  local tries
  tries=$(awk -v s="$1" -v e="$every" 'BEGIN { t = int(s / e + 0.5); print (t < 1 ? 1 : t) }')
  shift
  local _
  for _ in $(seq "$tries"); do
    "$@" >/dev/null 2>&1 && return 0
    sleep "$every"
  done
  return 1
}
