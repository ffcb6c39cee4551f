# An unprivileged account for what a desktop user runs (needs base.sh): sway and cage refuse
# to run as root, and a normal user's audio thread gets no real-time priority. CI runs as root,
# so the account is made here when it is missing; run as a normal user, that user is the one.
#   ensure_test_user            makes the account (once, whichever scenario comes first)
#   e2e_user_dir                a folder of the run's that the user owns, mode 700: its HOME
#                               and XDG_RUNTIME_DIR; removed with $e2e_dir
#   as_test_user CMD [ARGS...]  runs CMD as that user, with that folder as HOME and
#                               XDG_RUNTIME_DIR and the rest of the environment as it is
#   test_user_command           the words that do so, in test_user_prefix
#   open_sound_server_to_user   lets that user reach the run's sound server, whose folders and
#                               socket are root's (a desktop user reaches the server of the
#                               session, which runs apart from the program)
#   user_program PATH           prints a path the user can run PATH from: PATH itself, or a
#                               copy in the user's folder when the user cannot reach it

e2e_user=intro-e2e
e2e_user_dir="$e2e_dir/user"

ensure_test_user() {
  if [ "$(id -u)" -ne 0 ]; then
    e2e_user=$(id -un)
  elif ! id -u "$e2e_user" >/dev/null 2>&1; then
    # Scenarios run in parallel: one useradd at a time, and a second one finds the account.
    flock /tmp/intro-e2e-user.lock sh -c \
      "id -u '$e2e_user' >/dev/null 2>&1 || useradd --create-home --shell /bin/sh '$e2e_user'" ||
      fail "cannot make the user $e2e_user"
  fi
  if [ ! -d "$e2e_user_dir" ]; then
    # The user must reach its folder through the run's directory, without reading the rest.
    chmod 711 "$e2e_dir"
    mkdir -m 700 "$e2e_user_dir"
    [ "$(id -u)" -ne 0 ] || chown "$e2e_user:" "$e2e_user_dir"
  fi
}

as_test_user() {
  test_user_command
  "${test_user_prefix[@]}" "$@"
}

# The command words that run a program as that user, in test_user_prefix: a program started in
# the background through them keeps its PID (each word execs the next).
test_user_command() {
  ensure_test_user
  test_user_prefix=(env HOME="$e2e_user_dir" XDG_RUNTIME_DIR="$e2e_user_dir")
  [ "$(id -u)" -ne 0 ] && return
  test_user_prefix=(setpriv --reuid="$e2e_user" --regid="$e2e_user" --init-groups
    "${test_user_prefix[@]}" USER="$e2e_user" LOGNAME="$e2e_user")
}

open_sound_server_to_user() {
  ensure_test_user
  [ "$(id -u)" -eq 0 ] || return 0
  local socket=${PULSE_SERVER#unix:}
  chmod 711 "$(dirname "$(dirname "$socket")")" "$(dirname "$socket")"
  chmod 666 "$socket"
}

user_program() {
  ensure_test_user
  if as_test_user test -x "$1"; then
    echo "$1"
    return
  fi
  cp "$1" "$e2e_user_dir/" && chown "$e2e_user:" "$e2e_user_dir/${1##*/}" ||
    fail "cannot copy $1 for the user $e2e_user"
  echo "$e2e_user_dir/${1##*/}"
}
