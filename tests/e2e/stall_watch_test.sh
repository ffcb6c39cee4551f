#!/usr/bin/env bash
# stall_watch reports a stall it was made to see: the whole process is stopped for 300 ms
# (SIGSTOP), which holds its watching threads off every CPU as a host that takes the CPU away
# does, so the longest late wake-up it prints must cover that time. The stop comes only after
# the watch says it is watching: before that its threads may not exist yet (a sanitizer build
# on a busy machine takes its time to start) and no stall could be seen. It must then end with
# status 0 on SIGTERM.
#   stall_watch_test.sh STALL_WATCH
set -euo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/scripts/lib/wait.sh"
out=$(mktemp)
"$1" >"$out" &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
wait_until 10 grep -q '^watching: [0-9]* CPUs$' "$out" || { echo "FAIL: stall_watch never said it was watching: $(cat "$out")"; exit 1; }
kill -STOP "$pid"
sleep 0.3
kill -CONT "$pid"
sleep 0.2
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: stall_watch ended with status $status"; exit 1; }
stall=$(awk '/^longest stall: [0-9.]+ ms \(real-time: (yes|no)\)$/ { printf "%d\n", $3 }' "$out")
[ -n "$stall" ] || { echo "FAIL: unexpected output: $(cat "$out")"; exit 1; }
[ "$stall" -ge 250 ] || { echo "FAIL: a 300 ms stop was reported as a ${stall} ms stall"; exit 1; }
echo "PASS: a 300 ms stop seen as a ${stall} ms stall"
