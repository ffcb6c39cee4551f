#!/usr/bin/env bash
# Runs a command against a private PulseAudio daemon (PULSE_SERVER set) whose default sink
# captures, bit for bit, everything played; the command finds the capture file in AUDIO_CAPTURE.
# Stops the daemon. Used by the end-to-end, hardening and audio tests alike.
#   with-sound-server.sh [--stall-rule] COMMAND [ARGS...]
# --stall-rule: for a command whose verdict needs the stream to keep flowing (a bit-exact
# capture). The stall watch (STALL_WATCH) runs beside it, and a failed run in which the stream
# ran dry while the machine held a real-time thread off its CPU is run again, up to three
# attempts, then skipped (status 77) with the reason (harness/stalls.sh).
set -euo pipefail
script_arguments=("$@")
stall_rule=no
if [ "${1:-}" = --stall-rule ]; then
  stall_rule=yes
  shift
fi
[ $# -gt 0 ] || { echo "usage: with-sound-server.sh [--stall-rule] COMMAND [ARGS...]" >&2; exit 2; }
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/pulseaudio.sh"
source "$harness/stalls.sh"
start_sound_server
export AUDIO_CAPTURE="$e2e_dir/capture.raw"
[ "$stall_rule" = no ] || start_stall_watch
status=0
"$@" || status=$?
[ "$stall_rule" = no ] || rerun_if_the_machine_stalled "$status"
exit $status
