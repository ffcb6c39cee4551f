#!/usr/bin/env bash
# Runs a command against a private PulseAudio daemon whose default sink captures, bit for bit,
# everything played; the command finds the capture file in AUDIO_CAPTURE. Stops the daemon.
#   with-capture.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-capture.sh COMMAND [ARGS...]" >&2; exit 2; }
harness=$(cd "$(dirname "$0")/../e2e/harness" && pwd)
source "$harness/base.sh"
source "$harness/pulseaudio.sh"
start_sound_server
export AUDIO_CAPTURE="$e2e_dir/capture.raw"
status=0
"$@" || status=$?
exit $status
