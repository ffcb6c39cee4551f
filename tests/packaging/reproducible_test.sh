#!/usr/bin/env bash
# The packages are reproducible: a second build from another copy of the tree, in another
# folder at another depth, later, under umask 002 (every file of the copy group-writable, as
# a checkout made under that umask has them), and with the nocheck profile (which must not
# change what is built), gives byte for byte every binary package of build_packages.sh's
# build (made under umask 022). Times come from SOURCE_DATE_EPOCH, which dpkg-buildpackage
# takes from debian/changelog. (The source package is not compared: dpkg-source records the
# modes of the files it is given, so a checkout made under umask 002 gives another tarball.)
#   reproducible_test.sh SOURCE_DIR PACKAGES_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
first=$2/build
here=$(cd "$(dirname "$0")" && pwd)
source "$here/package_copy.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
umask 002
second=$scratch/another/place
copy_source_tree "$source_dir" "$second/intro-copy"
chmod -R g+w "$second/intro-copy"
(cd "$second/intro-copy" && DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -us -uc -Pnocheck -J"$(nproc)") \
  >"$scratch/build.log" 2>&1 || { tail -n 60 "$scratch/build.log" >&2; fail "the second build failed"; }

compared=0
for file in "$first"/*.deb; do
  name=$(basename "$file")
  [ -f "$second/$name" ] || fail "the second build made no $name"
  if ! cmp -s "$file" "$second/$name"; then
    if command -v diffoscope >/dev/null; then
      diffoscope --text - "$file" "$second/$name" | head -n 80 >&2 || true
    else
      cmp -l "$file" "$second/$name" | head -n 20 >&2 || true
    fi
    fail "$name differs between the two builds"
  fi
  compared=$((compared + 1))
done
[ "$compared" -ge 3 ] || fail "only $compared packages compared"
echo "reproducible: $compared packages byte-identical ($(cd "$first" && ls *.deb | tr '\n' ' '))"
