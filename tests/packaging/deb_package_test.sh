#!/usr/bin/env bash
# Checks the binary packages that build_packages.sh made and unpacked: the architecture in
# intro's control file and of its binary, the files each package holds (intro-autostart: the
# autostart entry, a conffile), that intro's Depends name the package of every shared library
# the binary loads, and the desktop files (desktop_files_check.sh).
# In `run` mode the unpacked intro is then started under a private Xvfb, with no sound
# server: after a second it must still be running, and Escape must end it with status 0.
#   deb_package_test.sh PACKAGES_DIR DEB_ARCH check|run     (PACKAGES_DIR: build_packages.sh's)
set -euo pipefail
build=$1 arch=$2 mode=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/harness/program.sh"
source "$here/../../scripts/lib/wait.sh"
title=$window_title

fail() { echo "FAIL: $*" >&2; exit 1; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }
case "$mode" in check | run | run-installed) ;; *) fail "unknown mode $mode" ;; esac

# Started again by scripts/with-xvfb for the run below, with DISPLAY set.
if [ "$mode" = run-installed ]; then
  intro=$build
  PULSE_SERVER=unix:/nonexistent "$intro" &
  pid=$!
  # True once the window is shown (its id in window) or the program has ended.
  window_shown_or_ended() {
    window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] || process_gone "$pid"
  }
  window=""
  wait_until 20 window_shown_or_ended || true
  if [ -z "$window" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    fail "the installed intro opened no window titled '$title'"
  fi
  sleep 1
  kill -0 "$pid" 2>/dev/null || { wait "$pid" || true; fail "the installed intro ended within a second"; }
  timeout 10 xdotool key Escape || true
  wait_until 10 process_gone "$pid" || true
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    wait "$pid" || true
    fail "the installed intro did not end on Escape"
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the installed intro ended with status $status after Escape"
  echo "installed intro ran under Xvfb and ended with status 0 on Escape"
  exit 0
fi

case "$arch" in
  amd64) triplet=x86_64-linux-gnu machine="X86-64" ;;
  arm64) triplet=aarch64-linux-gnu machine="AArch64" ;;
  *) fail "unknown architecture $arch" ;;
esac

root=$build/root
package_file() {
  local debs=("$build"/build/"$1"_*_"$2".deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single $1_*_$2.deb in $build/build"
  echo "${debs[0]}"
}
deb=$(package_file intro "$arch")
autostart_deb=$(package_file intro-autostart all)
package_file intro-dbgsym "$arch" >/dev/null

[ "$(dpkg-deb -f "$deb" Package)" = intro ] || fail "package name is not intro"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "control file says $(dpkg-deb -f "$deb" Architecture)"

# The files of a package that are not folders, sorted, on one line.
package_files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ {print $NF}' | sort | tr '\n' ' '; }
# The program, its documents and what a desktop reads: every asset is inside the binary. The
# manual page's section suffix keeps it clear of manpages' intro(6).
id=org.quillpad.intro
expected="./usr/bin/intro ./usr/share/applications/$id.desktop"
expected="$expected ./usr/share/doc/intro/changelog.gz ./usr/share/doc/intro/copyright"
for size in 128 16 22 24 256 32 48 64; do
  expected="$expected ./usr/share/icons/hicolor/${size}x$size/apps/$id.png"
done
expected="$expected ./usr/share/man/man6/intro.6quillpad.gz ./usr/share/metainfo/$id.metainfo.xml "
files=$(package_files "$deb")
[ "$files" = "$expected" ] || fail "unexpected files in intro: $files"
expected="./etc/xdg/autostart/$id.desktop ./usr/share/doc/intro-autostart/changelog.gz"
expected="$expected ./usr/share/doc/intro-autostart/copyright "
files=$(package_files "$autostart_deb")
[ "$files" = "$expected" ] || fail "unexpected files in intro-autostart: $files"
dpkg-deb --ctrl-tarfile "$autostart_deb" | tar -xO ./conffiles | grep -qx "/etc/xdg/autostart/$id.desktop" \
  || fail "the autostart entry is not a conffile of intro-autostart"
[[ "$(dpkg-deb -f "$autostart_deb" Depends)" == *"intro (>= $(dpkg-deb -f "$deb" Version))"* ]] \
  || fail "intro-autostart does not depend on intro of its own version"

intro="$root/usr/bin/intro"
[ -x "$intro" ] || fail "usr/bin/intro is not executable"
readelf -h "$intro" | grep -q "Machine:.*$machine" || fail "usr/bin/intro is not an $machine binary"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/usr/share/doc/intro/copyright" || fail "the copyright file is not in the machine-readable format"

# Each library the binary needs must come from a package that Depends names.
depends=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n' | sed 's/(.*//; s/[[:space:]]//g' | grep -v '^$')
needed=$(readelf -d "$intro" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no needed libraries"
patterns=()
for library in $needed; do patterns+=("*/$triplet/$library"); done
owners=$(dpkg -S "${patterns[@]}" 2>/dev/null | grep -v '^diversion' || true)
for library in $needed; do
  owner=$(grep -F "/$triplet/$library" <<<"$owners" | grep "/$library\$" | head -n 1 | cut -d: -f1 || true)
  [ -n "$owner" ] || fail "no installed $arch package holds $library"
  grep -qx "$owner" <<<"$depends" || fail "$library comes from $owner, which Depends does not name"
done
for library in libglfw3 libgles2 libpulse0; do
  grep -qx "$library" <<<"$depends" || fail "Depends lacks $library"
done
echo "intro_$arch.deb: files, architecture and dependencies are right (${needed//$'\n'/ })"
bash "$here/desktop_files_check.sh" "$root" "$here/../.."

if [ "$mode" = run ]; then
  "$here/../../scripts/with-xvfb" bash "$0" "$intro" "$arch" run-installed
fi
