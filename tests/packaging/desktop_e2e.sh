#!/usr/bin/env bash
# The packages on a desktop, end to end: their files in a root (ROOT/usr/bin on PATH, as
# /usr/bin is: the packages unpacked by build_packages.sh, or / once they are installed), a
# private Xvfb and PulseAudio daemon (tests/e2e/harness), and dex, which runs desktop entries
# and autostart entries as a desktop's launcher and log-in do. Each run checks that the
# program started is the installed one, that its window opens and the song reaches the sound
# server, and that Escape ends it with status 0.
#   desktop_e2e.sh ROOT menu_entry|autostart
# menu_entry: the menu entry, launched through its own command line; its window carries the
#   class the entry names in StartupWMClass.
# autostart: intro-autostart's entry, with ROOT/etc/xdg as the system's configuration folder
#   and HOME in the scratch directory: started by `dex --autostart`; turned off by a user's
#   Hidden=true entry; then, without the system's entry, a user's own copy of the menu entry,
#   added and removed, each by the commands intro(6quillpad) gives (each must be in
#   docs/intro.6.md word for word).
set -euo pipefail
root=$(cd "$1" && pwd) scenario=$2
root=${root%/}  # "" for /, so that "$root/usr/bin/intro" is /usr/bin/intro
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
harness=$source_dir/tests/e2e/harness
source "$harness/base.sh"
source "$harness/display.sh"
source "$harness/pulseaudio.sh"
source "$harness/intro.sh"
source "$harness/keys.sh"

id=org.quillpad.intro
desktop_environment=GNOME
# One second of the song as the capture sink stores it (16-bit stereo).
second_of_sound=$((song_rate * 4))

# True once a process of this run (its sound server in its environment: other runs may use the
# same root at the same time) runs the installed intro; its PID goes to intro_pid.
installed_intro_running() {
  local exe pid
  for exe in $(find /proc -mindepth 2 -maxdepth 2 -name exe -lname "$root/usr/bin/intro" 2>/dev/null); do
    pid=${exe#/proc/}
    pid=${pid%/exe}
    if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "PULSE_SERVER=$PULSE_SERVER"; then
      intro_pid=$pid
      return 0
    fi
  done
  return 1
}

sound_captured() { [ "$(stat -c %s "$e2e_dir/capture.raw")" -ge "$second_of_sound" ]; }

# Runs dex with ARGS under reap_descendants.py, which outlives dex and reaps what it started;
# then the installed intro must start, open its window (its id in window) and play.
start_through_dex() {
  python3 "$here/reap_descendants.py" "$e2e_dir/reaped" dex "$@" \
    >"$e2e_dir/intro.out" 2>"$e2e_dir/intro.err" &
  reaper_pid=$!
  e2e_pids+=($!)
  wait_until --every 0.5 20 installed_intro_running || fail "dex $* started no installed intro"
  e2e_pids+=("$intro_pid")
  window=$(intro_window)
  wait_until 30 sound_captured || fail "the song did not reach the sound server"
}

# Escape ends the started intro, whose status, as the reaper saw it, must be 0.
end_with_escape() {
  focus_window "$window"
  press Escape
  wait_until 10 process_ended "$intro_pid" || fail "intro did not end on Escape"
  wait_until 10 process_ended "$reaper_pid" || fail "a process started by dex is still running"
  wait "$reaper_pid" || fail "reap_descendants.py failed"
  local status
  status=$(awk -v pid="$intro_pid" '$1 == pid { print $2 }' "$e2e_dir/reaped")
  [ "$status" = 0 ] || fail "intro ended with status '${status}' after Escape"
}

# What dex would start at log-in now, one command a line.
autostarted() {
  dex --autostart --environment "$desktop_environment" --dry-run 2>&1 \
    | sed -n 's/^Executing command: //p'
}

# Runs a command of the manual page's, which must be there word for word, with /usr/share
# moved into the root.
run_manual_command() {
  grep -qxF "        $1" "$source_dir/docs/intro.6.md" || fail "intro(6quillpad) does not say: $1"
  local command=${1//\/usr\/share/$root/usr/share}
  eval "$command" || fail "the manual page's command failed: $1"
}

expect_autostarted() {
  local started
  started=$(autostarted)
  [ "$started" = "$1" ] || fail "$2: dex would start '$started', not '$1'"
}

scenario_menu_entry() {
  local entry=$root/usr/share/applications/$id.desktop
  start_through_dex "$entry"
  local class
  class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
  [ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$entry")" ] ||
    fail "the window's class '$class' is not the entry's StartupWMClass"
  end_with_escape
}

scenario_autostart() {
  export HOME=$e2e_dir/user XDG_CONFIG_DIRS=$root/etc/xdg
  unset XDG_CONFIG_HOME
  mkdir -p "$HOME"
  expect_autostarted intro "intro-autostart installed"
  start_through_dex --autostart --environment "$desktop_environment"
  end_with_escape

  run_manual_command 'mkdir -p ~/.config/autostart'
  run_manual_command "printf '[Desktop Entry]\\nType=Application\\nName=intro\\nHidden=true\\n' >~/.config/autostart/$id.desktop"
  expect_autostarted "" "turned off by the user"
  rm ~/.config/autostart/$id.desktop

  export XDG_CONFIG_DIRS=$e2e_dir/etc/xdg
  mkdir -p "$XDG_CONFIG_DIRS"
  expect_autostarted "" "without intro-autostart"
  run_manual_command 'mkdir -p ~/.config/autostart'
  run_manual_command "cp /usr/share/applications/$id.desktop ~/.config/autostart/"
  expect_autostarted intro "the menu entry copied for one user"
  run_manual_command "rm ~/.config/autostart/$id.desktop"
  expect_autostarted "" "the user's copy removed"
}

case "$scenario" in
  menu_entry | autostart) ;;
  *) fail "unknown scenario $scenario" ;;
esac
export PATH=$root/usr/bin:$PATH
start_display
start_sound_server
"scenario_$scenario"
echo "desktop_e2e $scenario: the installed intro started, played and ended with status 0 on Escape"
