#!/usr/bin/env bash
# Runs a command against a private PulseAudio daemon (PULSE_SERVER set) whose default sink
# captures, bit for bit, everything played; the command finds the capture file in AUDIO_CAPTURE.
# Stops the daemon. Used by the end-to-end, hardening and audio tests alike.
#   with-sound-server.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-sound-server.sh COMMAND [ARGS...]" >&2; exit 2; }
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/pulseaudio.sh"
start_sound_server
export AUDIO_CAPTURE="$e2e_dir/capture.raw"
status=0
"$@" || status=$?
exit $status
