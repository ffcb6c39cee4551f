#!/usr/bin/env bash
# Runs a command against a private PulseAudio daemon (PULSE_SERVER set, default sink captured),
# then stops the daemon.
#   with-sound-server.sh COMMAND [ARGS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-sound-server.sh COMMAND [ARGS...]" >&2; exit 2; }
harness=$(cd "$(dirname "$0")" && pwd)/harness
source "$harness/base.sh"
source "$harness/pulseaudio.sh"
start_sound_server
status=0
"$@" || status=$?
exit $status
