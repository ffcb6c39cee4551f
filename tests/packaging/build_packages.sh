#!/usr/bin/env bash
# Builds the Debian packages from a copy of the source tree with dpkg-buildpackage, as a
# maintainer or a build farm does, and unpacks the binary packages for the checks that follow
# (the packaging tests share this one build).
#   build_packages.sh SOURCE_DIR OUT_DIR [DEB_ARCH]
# Without DEB_ARCH: the source package and the binaries of this machine's architecture, with
# the build's own tests (dh_auto_test). With a foreign DEB_ARCH (arm64): the binary packages only,
# cross-built without the tests (they run under qemu in the cross build already).
# Leaves OUT_DIR/build/ (the .dsc, .debs, .buildinfo, .changes and build.log) and OUT_DIR/root
# (every binary package's files, as dpkg -x lays them out). The build must be -Wall -Wextra
# clean: a compiler warning in its log fails it.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
out=$2
arch=${3:-$(dpkg --print-architecture)}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_copy.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$out"
mkdir -p "$out/build"
copy_source_tree "$source_dir" "$out/build/intro"
options=(-us -uc)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  options+=(-b "-a$arch" -Pcross,nocheck)
  export DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}"
fi
echo "dpkg-buildpackage ${options[*]} in $out/build/intro"
(cd "$out/build/intro" && dpkg-buildpackage "${options[@]}" -J"$(nproc)") >"$out/build/build.log" 2>&1 \
  || { tail -n 60 "$out/build/build.log" >&2; fail "dpkg-buildpackage failed (log: $out/build/build.log)"; }

if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: ' "$out/build/build.log" >&2; then
  fail "the package build has compiler warnings (above)"
fi
mkdir -p "$out/root"
for deb in "$out"/build/*.deb; do
  case "$deb" in *-dbgsym_*) continue ;; esac
  dpkg -x "$deb" "$out/root"
done
ls "$out/build"
echo "built and unpacked into $out/root"
