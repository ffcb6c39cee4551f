#!/usr/bin/env bash
# intro under hard conditions, each in its own Xvfb and private PulseAudio daemon (the harness
# in tests/e2e/harness):
#   hardening_e2e.sh playback SECONDS [loaded]
#       SECONDS of bit-exact sound while F11 switches the display mode every second (the
#       window's geometry checked after each press), then Escape; "loaded" keeps every core busy with stress-ng for the whole run.
#   hardening_e2e.sh server_killed KILL|TERM
#       the sound server ends with that signal during playback: the show goes on, the audio
#       thread sleeps, the keys still work and Escape ends with status 0.
#   hardening_e2e.sh hostile_keys
#       hundreds of F11 presses, held keys, unrelated keys and a held Escape.
#   hardening_e2e.sh soak SECONDS
#       SECONDS of playback with F11 every 20 s; intro's resident memory, open files and
#       threads sampled every 10 s must stay flat after the first minute; no underrun, and the
#       sound bit-exact for the whole run. scripts/soak runs it for 10 minutes.
# A playback run whose stream ran dry in a run where the machine held a real-time thread off its
# CPU for tens of milliseconds (harness/stalls.sh) is not judged: it is run again, up to three
# attempts, and the test is skipped (status 77) with the reason when none could be judged.
# Environment: INTRO, MODRENDER, CAPTURE_COMPARE (as for tests/e2e), STALL_WATCH.
set -euo pipefail
harness=$(cd "$(dirname "$0")/../e2e/harness" && pwd)
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/pulseaudio.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"
source "$harness/compare.sh"
source "$harness/stalls.sh"
script_arguments=("$@")

# The geometry the window must have after COUNT F11 presses from the fullscreen start.
geometry_after_presses() {
  if (($1 % 2 == 0)); then echo "$fullscreen_geometry"; else echo "$windowed_geometry"; fi
}

# Starts intro (with "raised" as the sound scenario does), waits for its window and gives it
# the keyboard focus, so that every key press reaches it in both display modes. The window id
# goes to intro_window_id.
start_focused_intro() {
  start_intro "$@"
  intro_window_id=$(intro_window)
  focus_window "$intro_window_id"
}

scenario_playback() {
  local seconds=$1 loaded=${2:-}
  start_display
  start_sound_server
  render_reference "$seconds"
  if [ "$loaded" = loaded ]; then start_cpu_load $((seconds + 120)); fi
  start_stall_watch
  start_focused_intro raised

  # One F11 a second until the capture holds SECONDS of sound; each comparison covers the
  # whole capture from the song's first frame, so a lost, doubled or altered frame anywhere
  # fails it.
  local presses=0 status=2 deadline=$((SECONDS + seconds + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    sleep 1
    process_ended "$intro_pid" && fail "intro ended while playing"
    press F11
    presses=$((presses + 1))
    # Checked after every press, not by the parity at the end: an F11 that does nothing
    # must not pass because a later one makes up for it.
    expect_geometry "$intro_window_id" "$(geometry_after_presses "$presses")"
    status=0
    compare_capture "$seconds" || status=$?
    [ "$status" -eq 2 ] || break
  done
  echo "frames compared: $((seconds * song_rate)), F11 presses: $presses," \
    "sound server at real-time priority: $capture_realtime," \
    "intro's audio thread: $(audio_thread_policy)${loaded:+, under stress-ng --cpu $(nproc)}"
  rerun_if_the_machine_stalled "$status"
  [ "$status" -ne 2 ] || fail "the capture did not reach ${seconds}s of sound in time"
  [ "$status" -eq 0 ] || fail "the captured audio is not the song (status $status)"
  expect_geometry "$intro_window_id" "$(geometry_after_presses "$presses")"
  press Escape
  expect_exit_status 0
}

# The scheduling policy of intro's audio thread, the one thread that asks for round-robin.
audio_thread_policy() {
  local task
  for task in /proc/"$intro_pid"/task/*; do
    # Field 41 of stat is the policy: 2 is SCHED_RR.
    [ "$(proc_stat "$task/stat" 41)" = 2 ] && { echo "real-time"; return; }
  done
  echo "normal priority"
}

# CPU ticks of every thread of intro except the main thread and Mesa's rasteriser threads:
# the audio thread, plus helper threads that sleep once start-up is over.
background_thread_ticks() {
  local task total=0 ticks
  for task in /proc/"$intro_pid"/task/*; do
    [ "${task##*/}" = "$intro_pid" ] && continue
    case "$(cat "$task/comm" 2>/dev/null)" in llvmpipe-*) continue ;; esac
    ticks=$(stat_cpu_ticks "$task/stat") || continue
    total=$((total + ticks))
  done
  echo "$total"
}

scenario_server_killed() {
  local signal=$1
  start_display
  start_sound_server
  render_reference 2
  start_focused_intro raised
  wait_until 20 capture_holds 2 || fail "intro played no sound before the server was killed"

  kill -s "$signal" "$e2e_pulse_pid"
  wait_until 10 process_ended "$e2e_pulse_pid" || fail "the sound server did not end"

  # Over three seconds the audio thread must stay asleep: a thread that spun on a failing
  # main-loop iteration would use about 300 ticks. The frame loop keeps drawing meanwhile.
  sleep 0.5
  local audio_before main_before audio_used main_used hz
  hz=$(getconf CLK_TCK)
  audio_before=$(background_thread_ticks)
  main_before=$(cpu_ticks "$intro_pid")
  sleep 3
  audio_used=$(($(background_thread_ticks) - audio_before))
  main_used=$(($(cpu_ticks "$intro_pid") - main_before))
  echo "after SIG$signal of the sound server: audio and helper threads used $audio_used" \
    "ticks in 3 s (${hz} ticks/s), the whole process $main_used"
  [ "$audio_used" -le 6 ] || fail "the audio thread is busy after the server ended ($audio_used ticks in 3 s)"
  [ "$main_used" -gt 0 ] || fail "the frame loop stopped after the server ended"

  # The main thread is not stuck behind the audio output: F11 and Escape still work.
  press F11
  expect_geometry "$intro_window_id" "$windowed_geometry"
  press Escape
  expect_exit_status 0
}

# Starts recording the sizes X gives WINDOW (xev, structure events) until size_changes. xev
# reports nothing before the first event, and a size change made before it has selected the
# events is lost (a busy machine takes its time to start it): it is ready once it reports a
# property change made on the window after it started.
watch_sizes() {
  xev -id "$1" -event structure -event property >"$e2e_dir/sizes.log" 2>&1 &
  sizes_pid=$!
  e2e_pids+=($!)
  wait_until 10 xev_reports_a_property_change "$1" || fail "xev did not start watching window $1"
}
xev_reports_a_property_change() {
  xprop -id "$1" -f _E2E_SIZES_WATCHED 8s -set _E2E_SIZES_WATCHED yes &&
    grep -q PropertyNotify "$e2e_dir/sizes.log"
}

# Stops the recording and prints how often the size changed: each F11 that acts changes it
# once (to 640 x 480 or to the screen), however many configure events the change takes.
size_changes() {
  sleep 0.5
  kill "$sizes_pid" 2>/dev/null || true
  wait "$sizes_pid" 2>/dev/null || true
  { echo "$1"; grep -o 'width [0-9]*, height [0-9]*' "$e2e_dir/sizes.log" || true; } | uniq | awk 'END { print NR - 1 }'
}

# "width W, height H", as xev names a size.
size_in_xev_words() {
  echo "width $1, height $2"
}

# Holds KEY down for SECONDS: the X server repeats it, which GLFW reports as repeats.
hold_key() {
  timeout 10 xdotool keydown "$1" || fail "xdotool could not press $1"
  sleep "$2"
  timeout 10 xdotool keyup "$1" || fail "xdotool could not release $1"
}

scenario_hostile_keys() {
  start_display
  use_no_sound_server
  start_focused_intro
  local window=$intro_window_id

  # 200 presses in a row: each one toggles once, so the window ends where it started.
  local changes
  watch_sizes "$window"
  press --repeat 200 --delay 30 F11
  expect_geometry "$window" "$(geometry_after_presses 200)"
  changes=$(size_changes "$(size_in_xev_words $screen_size)")
  [ "$changes" -eq 200 ] || fail "200 F11 presses changed the size $changes times"
  press F11
  expect_geometry "$window" "$(geometry_after_presses 201)"

  # A held F11 toggles once, on the press; its repeats (about 20 here) and its release change
  # nothing.
  watch_sizes "$window"
  hold_key F11 1.5
  expect_geometry "$window" "$(geometry_after_presses 202)"
  changes=$(size_changes "$(size_in_xev_words $window_size)")
  [ "$changes" -eq 1 ] || fail "a held F11 changed the size $changes times"

  # Keys that mean nothing to intro, pressed, held and combined, change nothing.
  press --delay 10 a space Return Tab F1 F10 F12 BackSpace shift+a ctrl+alt+Delete
  hold_key space 1
  expect_geometry "$window" "$(geometry_after_presses 202)"
  process_ended "$intro_pid" && fail "intro ended on keys that mean nothing to it"

  # A held Escape closes once: intro ends with status 0 and says nothing but that it waits for
  # a sound server.
  hold_key Escape 1.5
  expect_exit_status 0
  [ "$(cat "$e2e_dir/intro.err")" = "$waiting_line" ] ||
    fail "intro wrote on standard error: $(cat "$e2e_dir/intro.err")"
}

# One sample of intro's resources: "RSS_KIB FILES THREADS".
resource_sample() {
  local rss threads files
  rss=$(proc_status "$intro_pid" VmRSS) || true
  threads=$(proc_status "$intro_pid" Threads) || true
  files=$(find "/proc/$intro_pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
  [ -n "$rss" ] && [ -n "$threads" ] || fail "intro ended during the soak"
  echo "$rss $files $threads"
}

# Judges the samples in $e2e_dir/samples.txt ("SECONDS RSS_KIB FILES THREADS" a line) taken
# after the first minute, when start-up, the first entry into the main scene and the first
# display-mode changes have made every resource intro keeps. The first 40 s after that, one
# whole F11 cycle (both display modes), set the level; every later sample must stay within
# it: the same open files and threads, and resident memory no more than rss_slack_kib above
# the level's highest. Resident memory moves in steps of whole colour buffers as the driver
# allocates and the C library keeps or returns them: a full-screen buffer of the 1920 x 1080
# screen (8100 KiB) comes and goes with no change in the program, and runs were seen to hold
# one more than at their level. The slack is two such buffers and 1 MiB: memory that grows
# by more fails, which a leak of a hundred bytes a frame (the loop runs hundreds of frames a
# second) does within ten minutes.
rss_slack_kib=$((2 * ${screen_size/ / * } * 4 / 1024 + 1024))
judge_samples() {
  awk -v slack="$rss_slack_kib" '
    $1 < 60 { next }
    $1 < 100 {
      if (!level) { files = $3; threads = $4 }
      level = 1
      if ($2 > rss) rss = $2
      if ($3 != files || $4 != threads) { print "open files or threads changed within the level: " $0; bad = 1 }
      next
    }
    {
      later = 1
      if ($3 != files) { print "at " $1 " s: " $3 " open files, " files " at the level"; bad = 1 }
      if ($4 != threads) { print "at " $1 " s: " $4 " threads, " threads " at the level"; bad = 1 }
      if ($2 > rss + slack) { print "at " $1 " s: resident " $2 " KiB, level " rss " KiB"; bad = 1 }
      if ($2 > highest) highest = $2
    }
    END {
      if (!later) { print "too short: no sample after the level"; exit 1 }
      if (rss > highest) highest = rss
      printf "after the first minute: resident at most %d KiB (level %d KiB), %d open files, %d threads\n", highest, rss, files, threads
      exit bad
    }' "$e2e_dir/samples.txt"
}

scenario_soak() {
  local seconds=$1
  [ "$seconds" -ge 120 ] || { echo "soak: at least 120 s (a minute to settle, a level, a check)" >&2; exit 2; }
  start_display
  start_sound_server
  render_reference "$seconds"
  start_stall_watch
  start_focused_intro raised

  # A sample every 10 s from intro's start, an F11 after every second one; the geometry is
  # checked after each press.
  local started=$SECONDS presses=0 elapsed=0 sample
  : >"$e2e_dir/samples.txt"
  echo "seconds rss_kib files threads"
  while [ "$elapsed" -lt "$seconds" ]; do
    elapsed=$((elapsed + 10))
    while [ $((SECONDS - started)) -lt "$elapsed" ]; do sleep 0.2; done
    process_ended "$intro_pid" && fail "intro ended during the soak"
    sample=$(resource_sample)
    echo "$elapsed $sample" | tee -a "$e2e_dir/samples.txt"
    if ((elapsed % 20 == 0)); then
      press F11
      presses=$((presses + 1))
      expect_geometry "$intro_window_id" "$(geometry_after_presses "$presses")"
    fi
  done

  # The whole capture from the song's first frame, once it holds SECONDS of sound.
  wait_for_capture "$seconds" 60
  local status=$capture_status underruns stall flat=0
  underruns=$(count_underruns)
  stall=$(longest_stall_ms)
  judge_samples || flat=$?
  echo "frames compared: $((seconds * song_rate)), F11 presses: $presses," \
    "server underruns: $underruns, longest machine stall: $stall ms"
  # Grown resources are intro's own, whatever the machine did meanwhile.
  [ "$flat" -eq 0 ] || fail "intro's resources grew after the first minute"
  if [ "$underruns" -gt 0 ] && [ "$stall" -ge "$machine_stall_ms" ]; then
    run_again_or_skip "the stream ran dry in a run where the machine held a real-time thread off its CPU for $stall ms"
  fi
  [ "$status" -ne 2 ] || fail "the capture did not reach ${seconds}s of sound in time"
  [ "$status" -eq 0 ] || fail "the captured audio is not the song (status $status)"
  [ "$underruns" -eq 0 ] || fail "the stream ran dry $underruns times"
  press Escape
  expect_exit_status 0
}

# Sends intro SIGNAL (the heap count's signals) and waits until the count's file holds LINES
# lines starting with WORD.
signal_heap_count() {
  local signal=$1 word=$2 lines=$3
  kill -s "$signal" "$intro_pid" 2>/dev/null || fail "intro ended while playing"
  wait_until 10 heap_lines_reach "$word" "$lines" || fail "intro's heap count did not answer SIG$signal"
}
heap_lines_reach() {
  [ "$(grep -c "^$1 " "$e2e_dir/heap.txt" 2>/dev/null || true)" -ge "$2" ]
}

# Five samples of the heap count a fifth of a second apart, appended to heap.txt. The heap at
# that moment is their median: a block that another thread holds for a moment (a batch of
# vertices, a block of sound), or that the driver replaces by a new one, comes and goes.
sample_heap() {
  local i taken
  taken=$(grep -c '^live_bytes ' "$e2e_dir/heap.txt" 2>/dev/null || true)
  for i in 1 2 3 4 5; do
    signal_heap_count USR1 live_bytes $((taken + i))
    sleep 0.2
  done
}

# The live heap while the main scene plays, from heap_count preloaded into intro (HEAP_COUNT,
# tests/hardening/heap_count.cpp): every allocation and release of every thread, the driver's
# and the libraries' with the program's own. Song seconds are read from the capture. From
# second 10 to second 40:
# - the program's own blocks allocated in that time and still live at its end: none;
# - the whole heap grows by at most live_heap_slack_bytes and live_heap_slack_blocks: the
#   driver keeps a vertex buffer as large as the largest text page drawn so far, so the heap
#   steps up once, by 76,488 bytes in one block, when the second page is first drawn (15 s);
#   otherwise it is flat to the byte across runs (medians of five samples);
# - in 10 settled frames at second 10 the program itself allocates nothing.
# A loop that keeps 64 bytes a frame, reachable or not, fails the first check whatever the
# frame rate, and the second too at 50 frames a second or more. Prints the allocations a frame
# makes, and whose they are.
live_heap_slack_bytes=$((96 * 1024))
live_heap_slack_blocks=32
scenario_live_heap() {
  [ -f "${HEAP_COUNT:-}" ] || fail "HEAP_COUNT ('${HEAP_COUNT:-}') is not the heap count library"
  start_display
  start_sound_server
  render_reference 40
  : >"$e2e_dir/heap.txt"
  LD_PRELOAD=$HEAP_COUNT HEAP_COUNT_OUT=$e2e_dir/heap.txt start_focused_intro raised
  wait_until --every 0.2 70 capture_holds 10 || fail "the capture did not reach 10 s of sound"
  sample_heap
  signal_heap_count USR2 traced 1
  wait_until --every 0.2 50 capture_holds 40 || fail "the capture did not reach 40 s of sound"
  sample_heap
  press Escape
  expect_exit_status 0
  judge_live_heap "$e2e_dir/heap.txt"
}

judge_live_heap() {
  awk -v slackBytes="$live_heap_slack_bytes" -v slackBlocks="$live_heap_slack_blocks" '
    function median(values, count,    i, j, v) {
      for (i = 2; i <= count; i++) {
        v = values[i]
        for (j = i - 1; j >= 1 && values[j] > v; j--) values[j + 1] = values[j]
        values[j + 1] = v
      }
      return values[int((count + 1) / 2)]
    }
    /^live_bytes / {
      n = int(samples / 5) + 1
      samples++
      k = samples - 5 * (n - 1)
      bytes[k] = $2; blocks[k] = $4
      if (k == 1) { allocs[n] = $6; mainAllocs[n] = $10; frames[n] = $12 }
      ownBytes[n] = $14; ownBlocks[n] = $16
      if (k == 5) { liveBytes[n] = median(bytes, 5); liveBlocks[n] = median(blocks, 5) }
    }
    /^allocation / {
      # The object charged: the first caller outside the runtime libraries and the count.
      for (i = 7; i <= NF; i++) {
        object = $i; sub(/\+0x[0-9a-f]+$/, "", object)
        if (object !~ /\/(libc\.so|libstdc\+\+\.so|libgcc_s\.so|libheap_count)/) break
      }
      sub(/.*\//, "", object)
      charged[($3 == "main" ? "main thread" : "other threads") ": " object]++
    }
    /^traced / { traced = $3; tracedAllocs = $5; own = $7 }
    END {
      if (samples != 10 || !traced) { print "the heap count is incomplete"; exit 1 }
      growth = liveBytes[2] - liveBytes[1]; blockGrowth = liveBlocks[2] - liveBlocks[1]
      frameCount = frames[2] - frames[1]
      printf "live heap at song second 10: %d bytes in %d blocks; at second 40: %d bytes in %d blocks (%+d bytes, %+d blocks over %d frames)\n", liveBytes[1], liveBlocks[1], liveBytes[2], liveBlocks[2], growth, blockGrowth, frameCount
      printf "the program'"'"'s own blocks allocated since second 10 and live at second 40: %d bytes in %d blocks\n", ownBytes[2], ownBlocks[2]
      if (frameCount > 0)
        printf "allocations a frame: %.1f (main thread %.1f)\n", (allocs[2] - allocs[1]) / frameCount, (mainAllocs[2] - mainAllocs[1]) / frameCount
      printf "in %d traced frames: %d allocations, %d of them the program'"'"'s own\n", traced, tracedAllocs, own
      for (key in charged) printf "  %s: %d\n", key, charged[key]
      bad = 0
      if (ownBytes[2] > 0 || ownBlocks[2] > 0) { print "the program keeps memory it allocated while the main scene played"; bad = 1 }
      if (growth > slackBytes) { printf "the live heap grew by %d bytes (at most %d allowed)\n", growth, slackBytes; bad = 1 }
      if (blockGrowth > slackBlocks) { printf "the live heap grew by %d blocks (at most %d allowed)\n", blockGrowth, slackBlocks; bad = 1 }
      if (own > 0) { print "the program allocates in settled frames"; bad = 1 }
      exit bad
    }' "$1" || fail "the live heap is not flat while the main scene plays"
}

case "${1:-}" in
  live_heap) scenario_live_heap ;;
  soak) [ $# -ge 2 ] || { echo "usage: hardening_e2e.sh soak SECONDS" >&2; exit 2; }
    scenario_soak "$2" ;;
  playback) [ $# -ge 2 ] || { echo "usage: hardening_e2e.sh playback SECONDS [loaded]" >&2; exit 2; }
    scenario_playback "$2" "${3:-}" ;;
  server_killed) scenario_server_killed "${2:-KILL}" ;;
  hostile_keys) scenario_hostile_keys ;;
  *) echo "usage: hardening_e2e.sh playback SECONDS [loaded] | server_killed KILL|TERM | hostile_keys | soak SECONDS | live_heap" >&2
     exit 2 ;;
esac
echo "PASS: $*"
