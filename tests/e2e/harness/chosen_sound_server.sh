# The sound server of a scenario that may run against either (needs base.sh): PulseAudio, or
# with E2E_SOUND_SERVER=pipewire PipeWire's PulseAudio server, the one a Debian 12 desktop runs.
if [ "${E2E_SOUND_SERVER:-}" = pipewire ]; then
  source "$(dirname "${BASH_SOURCE[0]}")/pipewire.sh"
else
  source "$(dirname "${BASH_SOURCE[0]}")/pulseaudio.sh"
fi
