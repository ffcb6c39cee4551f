#!/usr/bin/env bash
# intro against a sound server's whole life, as a log-in meets it, and a second copy on the
# display (harness/server_life.sh: intro reaches each server through one link, each server has
# a capture of its own):
#   server_life_e2e.sh late         the server comes 3 s after intro
#   server_life_e2e.sh restart SECONDS
#                                   the server killed after SECONDS of song and back 2 s later
#   server_life_e2e.sh restarts COUNT
#                                   COUNT restarts in one run; threads, files, memory flat
#   server_life_e2e.sh hung         the server stopped (SIGSTOP) before intro starts
#   server_life_e2e.sh copies       two copies started together, then a third one
# E2E_SOUND_SERVER=pipewire runs them against PipeWire's PulseAudio server. Environment: INTRO,
# MODRENDER, CAPTURE_COMPARE, STALL_WATCH, SCREEN_WATCH, SWAP_COUNT_SHIM (as for tests/e2e).
set -euo pipefail
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/chosen_sound_server.sh"
source "$harness/server_life.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"
source "$harness/screen.sh"
source "$harness/compare.sh"
source "$harness/stalls.sh"
script_arguments=("$@")

# Frames a killed server may take with it: what it had been handed and had not played, the
# stream's 100 ms and the sink's block, and what its pipe held. Measured: 0.10 to 0.15 s on
# PulseAudio and PipeWire alike; twice the most seen.
lost_frames_limit=$((song_rate * 3 / 10))

# One comparison of NAME's capture with the reference over SECONDS (capture_compare's status).
compare_instance() {
  local status=0
  "$CAPTURE_COMPARE" "$e2e_dir/$1/capture.raw" "$e2e_dir/reference.wav" "$2" || status=$?
  return $status
}

# True once NAME's capture holds SECONDS of sound; the status goes to capture_status.
instance_holds() {
  capture_status=0
  compare_instance "$1" "$2" || capture_status=$?
  [ "$capture_status" -ne 2 ] && return 0
  process_ended "$intro_pid" && fail "intro ended while playing"
  return 1
}

# True once NAME's captured song, found in the reference, runs SECONDS bit for bit.
instance_found_holds() {
  local found
  found=$(find_in_reference "$1") || return 1
  [ -n "$found" ] && [ "${found#* }" -ge $(($2 * song_rate)) ]
}

# The stall rule over every server of the run: a capture that fell short or differs after a
# stream of any of them ran dry while the machine held a real-time thread off its CPU is run
# again. STATUS is the verdict so far (0 good).
judge_stalls() {
  local status=$1 underruns=0 name
  shift
  for name; do underruns=$((underruns + $(instance_underruns "$name"))); done
  rerun_if_the_machine_stalled "$status" "$underruns"
}

# Standard error holds the waiting line once and nothing else, or (with "none") nothing.
expect_waiting_line() {
  if [ "${1:-}" = none ]; then
    [ ! -s "$e2e_dir/intro.err" ] || fail "intro wrote on standard error"
    return
  fi
  [ "$(cat "$e2e_dir/intro.err")" = "$waiting_line" ] ||
    fail "standard error is not the waiting line once"
}

# Milliseconds since the epoch.
now_ms() {
  date +%s%3N
}

# Intro started with no server, PulseAudio (or PipeWire) 3 s later: the new server hears the
# song bit for bit from its first frame, the show reaches the main scene, and intro said once,
# and only once, that it waits.
scenario_late() {
  start_display
  render_reference 12
  use_server_link
  start_stall_watch
  start_intro raised
  intro_window >/dev/null
  sleep 3
  start_server_instance late
  wait_until --every 1 60 instance_holds late 12 || true
  judge_stalls "$capture_status" late
  [ "$capture_status" -eq 0 ] || fail "the late server did not hear the song from its first frame (status $capture_status)"
  local missing
  missing=$(logo_texels_missing)
  [ "$missing" = 0 ] || fail "after 12 s of music the main scene is not shown ($missing logo texels missing)"
  press Escape
  expect_exit_status 0
  expect_waiting_line
}

# The server killed (SIGKILL, all of its processes) after SECONDS of song and started again 2 s
# later at the same address: its capture is the song bit for bit from the frame where the
# player had got to, found by exact match, after the last frame the first server played and no
# more than it can have lost beyond; the sound is back within a second of the server's return.
# Killed in the opening (SECONDS under 4), the flashes come after the return and then the main
# scene.
scenario_restart() {
  local seconds=$1
  start_display
  render_reference 30
  use_server_link
  start_server_instance first
  start_stall_watch
  start_intro raised
  intro_window >/dev/null
  wait_until --every 0.5 30 instance_holds first "$seconds" || fail "the first server did not hear ${seconds}s of song"
  stop_server_instance KILL
  sleep 2
  local returned back_ms watch_pid=""
  if [ "$seconds" -lt 4 ]; then
    # A tool, not the program: a sanitizer build's leak check of it at exit is beside the point.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$SCREEN_WATCH" 960 540 10 >"$e2e_dir/changes" &
    watch_pid=$!
    e2e_pids+=($!)
  fi
  start_server_instance second
  returned=$(now_ms)
  wait_until --every 0.05 10 instance_has_sound second || fail "no sound came back within 10 s"
  back_ms=$(($(now_ms) - returned))
  wait_until --every 1 40 instance_found_holds second 5 || true
  local first second verdict=0
  first=$(found_in_reference first)
  second=$(find_in_reference second) || verdict=1
  instance_found_holds second 5 || verdict=1
  judge_stalls "$verdict" first second
  [ "$verdict" -eq 0 ] || fail "the second server did not hear 5 s of the song: $second"
  local first_end=$((${first% *} + ${first#* })) resumed=${second% *}
  echo "first server: song frames 0 to $first_end; second: from frame $resumed" \
    "($(((resumed - first_end) * 1000 / song_rate)) ms lost), sound back ${back_ms} ms after the server"
  [ "${first% *}" -eq 0 ] || fail "the first server's capture does not start at the song's start"
  [ "$resumed" -ge "$first_end" ] || fail "the second server heard frames the first one played (from $resumed, first to $first_end)"
  [ $((resumed - first_end)) -le "$lost_frames_limit" ] ||
    fail "the second server resumed $((resumed - first_end)) frames after the first one's last"
  [ "$back_ms" -le 1000 ] || fail "the sound came back ${back_ms} ms after the server"
  expect_waiting_line
  if [ "$seconds" -lt 4 ]; then
    wait_until --every 0.5 20 logo_shown || fail "the main scene did not come after the return"
    wait "$watch_pid" || fail "screen_watch failed"
    local changes
    changes=$(awk '$3 != "000000"' "$e2e_dir/changes" | wc -l)
    echo "colour changes on the screen after the return: $changes"
    [ "$changes" -ge 5 ] || fail "the flashes and the main scene's entry did not come after the return ($changes colour changes)"
  fi
  press Escape
  expect_exit_status 0
}

logo_shown() {
  process_ended "$intro_pid" && fail "intro ended while playing"
  [ "$(logo_texels_missing)" = 0 ]
}

# A sound server stopped before intro starts: it accepts the connection and never answers.
# intro presents frames, goes on presenting them, says within its attempt's bound that it waits
# for a server, F11 switches the display mode, and Escape ends it with status 0 within a
# second, the server still stopped.
scenario_hung() {
  start_display
  start_server_instance hung
  signal_server_instance STOP
  SWAP_COUNT_FILE=$e2e_dir/swaps LD_PRELOAD=$SWAP_COUNT_SHIM \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" start_intro
  intro_window_id=$(intro_window)
  focus_window "$intro_window_id"
  wait_until 10 test -s "$e2e_dir/swaps" || fail "no frame presented while the server hangs"
  local first_count
  first_count=$(cut -d ' ' -f 1 "$e2e_dir/swaps")
  sleep 1
  [ "$(cut -d ' ' -f 1 "$e2e_dir/swaps")" -gt "$first_count" ] ||
    fail "the frame loop stopped while the server hangs"
  # A server that does not answer is none: intro says that it waits. F11 works meanwhile.
  wait_until 5 grep -qxF "$waiting_line" "$e2e_dir/intro.err" ||
    fail "intro did not say that it waits while the server hangs"
  press F11
  expect_geometry "$intro_window_id" "$windowed_geometry"
  press Escape
  local pressed=$(now_ms) ended_ms
  wait_for_intro_exit 10
  ended_ms=$(($(now_ms) - pressed))
  echo "frames presented: $(cut -d ' ' -f 1 "$e2e_dir/swaps"), Escape ended intro in ${ended_ms} ms"
  expect_no_sanitizer_report
  [ "$intro_status" -eq 0 ] || fail "intro ended with status $intro_status"
  # A sanitizer's own work at exit (TSan: about a second) is no part of the program's answer.
  local limit_ms=1000
  if ldd "$INTRO" | grep -qE 'lib(a|t)san'; then limit_ms=5000; fi
  [ "$ended_ms" -le "$limit_ms" ] || fail "Escape took ${ended_ms} ms to end intro"
  signal_server_instance CONT
}

# Starts a copy of intro that waits at the FIFO until it is opened for writing, so that copies
# started this way begin together; its PID goes to copy_pids, its output to copy-N.out/err.
start_held_copy() {
  local n=$1
  sh -c 'exec 3<"$1"; exec "$2"' sh "$e2e_dir/start" "$INTRO" \
    >"$e2e_dir/copy-$n.out" 2>"$e2e_dir/copy-$n.err" &
  copy_pids[n]=$!
  e2e_pids+=($!)
}

# Two copies released at the same moment: one plays (the capture is the song once, bit for
# bit), the other ends with status 0 and its one line; a third started while the first plays
# does the same.
scenario_copies() {
  start_display
  start_server_instance only
  render_reference 10
  start_stall_watch
  mkfifo "$e2e_dir/start"
  copy_pids=()
  start_held_copy 1
  start_held_copy 2
  # Both are waiting at the FIFO by now; opening it releases them together.
  sleep 1
  exec {release}>"$e2e_dir/start"
  local n ended=() playing=()
  wait_until 10 one_copy_ended || fail "neither copy ended"
  for n in 1 2; do
    if process_ended "${copy_pids[n]}"; then ended+=("$n"); else playing+=("$n"); fi
  done
  [ "${#ended[@]}" -eq 1 ] || fail "both copies ended"
  intro_pid=${copy_pids[playing[0]]}
  expect_copy_ended "${ended[0]}"
  ln -sf "copy-${playing[0]}.err" "$e2e_dir/intro.err"

  intro_window >/dev/null
  "$INTRO" >"$e2e_dir/copy-3.out" 2>"$e2e_dir/copy-3.err" &
  copy_pids[3]=$!
  e2e_pids+=($!)
  wait_until 10 process_ended "${copy_pids[3]}" || fail "the third copy did not end"
  expect_copy_ended 3

  wait_until --every 1 60 instance_holds only 10 || true
  judge_stalls "$capture_status" only
  [ "$capture_status" -eq 0 ] || fail "the capture is not the song once (status $capture_status)"
  exec {release}>&-
  press Escape
  expect_exit_status 0
  expect_waiting_line none
}

one_copy_ended() {
  process_ended "${copy_pids[1]}" || process_ended "${copy_pids[2]}"
}

# Copy N ended with status 0 and the one line, nothing on standard output.
expect_copy_ended() {
  local status=0
  wait "${copy_pids[$1]}" || status=$?
  [ "$status" -eq 0 ] || fail "copy $1 ended with status $status"
  [ "$(cat "$e2e_dir/copy-$1.err")" = "$another_copy_line" ] ||
    fail "copy $1 said: $(cat "$e2e_dir/copy-$1.err")"
  [ ! -s "$e2e_dir/copy-$1.out" ] || fail "copy $1 wrote on standard output"
}

# Intro's live heap bytes now, the whole heap's and its own (with libpulse's) since SIGUSR2,
# from the heap count preloaded into it (HEAP_COUNT, tests/hardening/heap_count.cpp): the
# medians of three samples a fifth of a second apart.
heap_figures() {
  local i taken
  for i in 1 2 3; do
    taken=$(grep -c '^live_bytes ' "$e2e_dir/heap.txt" 2>/dev/null || true)
    kill -USR1 "$intro_pid" 2>/dev/null || fail "intro ended while playing"
    wait_until 10 heap_samples_reach $((taken + 1)) || fail "intro's heap count did not answer"
    sleep 0.2
  done
  echo "$(grep '^live_bytes ' "$e2e_dir/heap.txt" | tail -n 3 | awk '{ print $2 }' | sort -n | sed -n 2p)" \
    "$(grep '^live_bytes ' "$e2e_dir/heap.txt" | tail -n 3 | awk '{ print $14 }' | sort -n | sed -n 2p)"
}
heap_samples_reach() {
  [ "$(grep -c '^live_bytes ' "$e2e_dir/heap.txt" 2>/dev/null || true)" -ge "$1" ]
}

# COUNT restarts of the server (SIGKILL, 1 s away) in one run: after each the sound comes back
# and the song goes on from where the player had got to (found in the reference after the last
# server's frames); intro's threads and open files are the same after every return, and its
# resident memory stays within rss_slack_kib of the level after the first return. With
# HEAP_COUNT, two live heaps, each as the least at the last three returns against the most at
# the first three, so that a reading that is off either way does not count, and what is kept
# at each return does:
# - intro's own blocks and libpulse's, counted from the first kill on, within own_slack_bytes.
#   Flat to 112 bytes over five runs; one stream kept by each attempt adds 4 KiB a return.
# - the whole heap within heap_slack_bytes. The driver keeps a vertex buffer as large as the
#   largest text page drawn so far, which grows once by 76,488 bytes while the main scene plays
#   (hardening.live_heap), and it takes and frees blocks of 64 KiB all through each frame (17 a
#   frame in a trace), so a reading can hold one to three more or fewer (a return that read two
#   fewer failed CI when it was the level).
rss_slack_kib=2048
own_slack_bytes=$((8 * 1024))
heap_slack_bytes=$((96 * 1024))
scenario_restarts() {
  local count=$1 i name last_end=0 found resumed heap="0 0"
  [ "$count" -ge 3 ] || { echo "server_life_e2e.sh restarts: COUNT is at least 3" >&2; exit 2; }
  start_display
  render_reference $((count * 4 + 30))
  use_server_link
  start_server_instance server-0
  start_stall_watch
  if [ -f "${HEAP_COUNT:-}" ]; then
    : >"$e2e_dir/heap.txt"
    LD_PRELOAD=$HEAP_COUNT HEAP_COUNT_OUT=$e2e_dir/heap.txt HEAP_COUNT_OWN_LIBRARIES=libpulse \
      start_intro raised
  else
    start_intro raised
  fi
  intro_window >/dev/null
  echo "return threads files rss_kib live_heap_bytes own_live_heap_bytes"
  : >"$e2e_dir/samples.txt"
  for ((i = 0; i <= count; i++)); do
    name=server-$i
    if [ "$i" -gt 0 ]; then
      start_server_instance "$name"
    fi
    wait_until --every 0.1 10 instance_has_sound "$name" || fail "no sound came back after restart $i"
    # The first server plays into the main scene, whose first pictures make what the driver
    # keeps (about 840 KiB of heap): the level after the first return counts none of that.
    if ! wait_until --every 0.5 20 instance_found_holds "$name" $((i == 0 ? 8 : 2)); then
      judge_stalls 1 $(seq -f 'server-%g' 0 "$i")
      fail "server $i did not hear 2 s of the song: $(found_in_reference "$name")"
    fi
    found=$(found_in_reference "$name")
    resumed=${found% *}
    [ "$resumed" -ge "$last_end" ] && [ $((resumed - last_end)) -le "$lost_frames_limit" ] ||
      fail "server $i resumed at frame $resumed, the last one ended at $last_end"
    if [ -f "${HEAP_COUNT:-}" ]; then heap=$(heap_figures); fi
    echo "$i $(proc_status "$intro_pid" Threads) $(find "/proc/$intro_pid/fd" -mindepth 1 | wc -l)" \
      "$(proc_status "$intro_pid" VmRSS) $heap" | tee -a "$e2e_dir/samples.txt"
    [ "$i" -lt "$count" ] || break
    # Intro's own blocks (and libpulse's) are told from here on: the next connection's are
    # all counted, and so is whatever an attempt keeps.
    if [ "$i" -eq 0 ] && [ -f "${HEAP_COUNT:-}" ]; then kill -USR2 "$intro_pid"; fi
    stop_server_instance KILL
    last_end=$(found_in_reference "$name" | awk '{ print $1 + $2 }')
    sleep 1
  done
  awk -v slack="$rss_slack_kib" -v heapSlack="$heap_slack_bytes" -v ownSlack="$own_slack_bytes" '
    function grew(what, column, slack,    i, most, least) {
      most = figure[1, column]; least = figure[returns, column]
      for (i = 2; i <= 3; i++) if (figure[i, column] > most) most = figure[i, column]
      for (i = returns - 2; i < returns; i++) if (figure[i, column] < least) least = figure[i, column]
      if (least <= most + slack) return 0
      print what ": at least " least " bytes at the last three returns, at most " most " at the first three"
      return 1
    }
    NR == 2 { threads = $2; files = $3; rss = $4 }
    NR > 2 {
      if ($2 != threads || $3 != files) { print "after return " $1 ": " $2 " threads, " $3 " files"; bad = 1 }
      if ($4 > rss + slack) { print "after return " $1 ": resident " $4 " KiB, " rss " KiB after the first"; bad = 1 }
    }
    NR >= 2 { returns = NR - 1; figure[returns, 5] = $5; figure[returns, 6] = $6 }
    END {
      if (grew("own live heap", 6, ownSlack)) bad = 1
      if (grew("live heap", 5, heapSlack)) bad = 1
      exit bad
    }' "$e2e_dir/samples.txt" || fail "intro's resources grew over the restarts"
  press Escape
  expect_exit_status 0
  [ "$(grep -cxF "$waiting_line" "$e2e_dir/intro.err")" -eq "$count" ] ||
    fail "intro did not say once for each of the $count absences that it waits"
}

case "${1:-}" in
  late | hung | copies) "scenario_$1" ;;
  restart | restarts) [ $# -ge 2 ] || { echo "usage: server_life_e2e.sh $1 N" >&2; exit 2; }
    "scenario_$1" "$2" ;;
  *) echo "usage: server_life_e2e.sh late | restart SECONDS | restarts COUNT | hung | copies" >&2; exit 2 ;;
esac
echo "PASS: $*"
