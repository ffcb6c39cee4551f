# An unprivileged account for what a desktop user runs (needs base.sh): sway and cage refuse
# to run as root, and a normal user's audio thread gets no real-time priority. CI runs as root,
# so the account is made here when it is missing; run as a normal user, that user is the one.
#   ensure_test_user            makes the account (once, whichever scenario comes first)
#   e2e_user_dir                a folder of the run's that the user owns, mode 700: its HOME
#                               and XDG_RUNTIME_DIR; removed with $e2e_dir
#   as_test_user CMD [ARGS...]  runs CMD as that user, with that folder as HOME and
#                               XDG_RUNTIME_DIR and the rest of the environment as it is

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
  ensure_test_user
  if [ "$(id -u)" -ne 0 ]; then
    HOME="$e2e_user_dir" XDG_RUNTIME_DIR="$e2e_user_dir" "$@"
    return
  fi
  setpriv --reuid="$e2e_user" --regid="$e2e_user" --init-groups \
    env HOME="$e2e_user_dir" XDG_RUNTIME_DIR="$e2e_user_dir" USER="$e2e_user" \
    LOGNAME="$e2e_user" "$@"
}
