#!/usr/bin/env bash
# The packages installed on this machine as a user installs them, beside Debian's manpages
# (which ships intro(6)): `apt-get install ./intro_*.deb ./intro-autostart_*.deb`, then the
# installed program run through its menu entry (desktop_e2e.sh on /) and by the autopkgtest's
# command (debian/tests), and started at log-in by the installed autostart entry; the
# installed icons read pixel for pixel (ICONS_TEST, package_icons_test); `man
# 6quillpad intro` finds its page and `man 6 intro` still manpages'; then `apt-get purge`.
# Every file of every other package must be as it was: `dpkg -V` says the same before and after,
# and nothing of the packages is left.
#   install_test.sh SOURCE_DIR PACKAGES_DIR ICONS_TEST     (PACKAGES_DIR: build_packages.sh's)
# It changes the machine, so: one run at a time on the machine (a lock that other checkouts'
# runs share too); it never touches an intro that something else installed (it skips, exit
# 77); and it removes what it installed on every way out, or, if it was killed, at its next run
# (a mark left while the packages are in).
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)/build
icons_test=$3
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing packages needs root"
packages=(intro intro-autostart)
debs=("$build"/intro_*_"$(dpkg --print-architecture)".deb "$build"/intro-autostart_*_all.deb)
for deb in "${debs[@]}"; do [ -f "$deb" ] || fail "no package $deb"; done
dpkg-query -W -f='${db:Status-Status}' manpages 2>/dev/null | grep -qx installed \
  || fail "manpages is not installed (scripts/install-deps test installs it)"
[ -f /usr/share/man/man6/intro.6.gz ] || fail "manpages' intro(6) is not there"

mkdir -p /run/lock
exec {lock}>/run/lock/intro-package-install-test.lock
flock -w 900 "$lock" || fail "another install test held the lock for 15 minutes"
mark=/var/lib/intro-package-install-test
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y)

installed() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null | grep -qvx 'not-installed'; }
# Purges those of the packages that dpkg knows (apt refuses a name it has never seen).
purge_ours() {
  local package present=()
  for package in "${packages[@]}"; do
    if installed "$package"; then present+=("$package"); fi
  done
  if [ ${#present[@]} -gt 0 ]; then
    "${apt[@]}" purge "${present[@]}" >"$scratch/purge.log" 2>&1 \
      || { cat "$scratch/purge.log" >&2; return 1; }
  fi
  rm -f "$mark"
}
scratch=$(mktemp -d)
cleanup() {
  if [ -f "$mark" ]; then purge_ours || echo "install test: purging failed" >&2; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

for package in "${packages[@]}"; do
  if installed "$package"; then
    [ -f "$mark" ] || skip "$package is installed on this machine, not by this test: it stays as it is"
  fi
done
# A run that was killed left its packages in: take them out before looking at the machine.
[ -f "$mark" ] && { echo "removing the packages a killed run left installed"; purge_ours; }

dpkg -V >"$scratch/verify.before" 2>&1 || true
plan=$("${apt[@]}" install -s --no-install-recommends "${debs[@]}" 2>&1) \
  || { echo "$plan" >&2; fail "apt cannot install the packages"; }
others=$(sed -n 's/^Inst \([^ ]*\).*/\1/p' <<<"$plan" | grep -vxE 'intro|intro-autostart' || true)
[ -z "$others" ] || fail "apt would also install $(echo $others): every dependency must be there already"

touch "$mark"
"${apt[@]}" install --no-install-recommends "${debs[@]}" >"$scratch/install.log" 2>&1 \
  || { cat "$scratch/install.log" >&2; fail "apt-get install failed"; }
for package in "${packages[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$package" | grep -qx installed || fail "$package is not installed"
done
dpkg-query -L "${packages[@]}" | sort -u >"$scratch/files"
dpkg-query -W -f='${Conffiles}\n' intro-autostart | grep -q ' /etc/xdg/autostart/org.quillpad.intro.desktop ' \
  || fail "the autostart entry is not a conffile"
[ "$(man -w 6quillpad intro)" = /usr/share/man/man6/intro.6quillpad.gz ] \
  || fail "man 6quillpad intro finds $(man -w 6quillpad intro)"
[ "$(man -w 6 intro)" = /usr/share/man/man6/intro.6.gz ] || fail "man 6 intro finds $(man -w 6 intro)"

# At log-in a desktop would start intro (among the machine's other autostart entries).
mkdir -m 700 "$scratch/home"
started=$(env -u XDG_CONFIG_DIRS -u XDG_CONFIG_HOME HOME="$scratch/home" \
  dex --autostart --environment GNOME --dry-run 2>&1 | grep -cx 'Executing command: intro' || true)
[ "$started" = 1 ] || fail "dex --autostart would start intro $started times, not once"
INTRO_PACKAGE_ROOT=/ "$icons_test" --gtest_brief=1 || fail "the installed icons are not their drawings"
bash "$here/desktop_e2e.sh" / menu_entry
(cd "$source_dir" && xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" debian/tests/installed-show)

purge_ours || fail "apt-get purge failed"
for package in "${packages[@]}"; do
  ! installed "$package" || fail "$package is still known to dpkg after the purge"
done
while read -r path; do
  # Folders that other packages share stay; every file of the packages must be gone.
  if [ -e "$path" ] && [ ! -d "$path" ]; then fail "$path is left after the purge"; fi
done <"$scratch/files"
dpkg -V >"$scratch/verify.after" 2>&1 || true
diff "$scratch/verify.before" "$scratch/verify.after" >&2 \
  || fail "dpkg -V differs after installing and purging (above: < before, > after)"
echo "installed beside manpages, ran from its menu entry, purged; dpkg -V unchanged ($(wc -l <"$scratch/verify.before") lines)"
