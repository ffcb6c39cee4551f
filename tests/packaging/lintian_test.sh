#!/usr/bin/env bash
# Lintian on everything one package build made, through its .changes: the source package (when
# the build made one), the binary packages with -dbgsym, the .buildinfo and the .changes
# itself, with every tag shown (-EvIL +pedantic: experimental, informational and pedantic
# ones too). Any tag fails, except those debian/ overrides with a reason.
#   lintian_test.sh PACKAGES_DIR     (build_packages.sh's)
set -euo pipefail
build=$1/build
fail() { echo "FAIL: $*" >&2; exit 1; }
changes=("$build"/*.changes)
[ ${#changes[@]} -eq 1 ] && [ -f "${changes[0]}" ] || fail "no single .changes in $build"
status=0
log=$(lintian -EvIL +pedantic --show-overrides "${changes[0]}" 2>&1) || status=$?
# A tag is a line of its own starting with its kind (O: an overridden one, N: a note); lintian
# exits 2 when it found an error-level tag, other than 0 or 2 when it could not check.
tags=$(grep -E '^[EWIPXC]: ' <<<"$log" || true)
if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
  echo "$log" >&2
  fail "lintian failed (status $status)"
fi
if [ -n "$tags" ]; then
  echo "$log" >&2
  fail "lintian has tags on $(basename "${changes[0]}") (status $status)"
fi
echo "overridden (each with its reason in debian/):"
grep -E '^O: ' <<<"$log" || echo "  none"
echo "checked: $(sed -n '/^Files:/,$ s/^ [0-9a-f]* [0-9]* [^ ]* [^ ]* //p' "${changes[0]}" | tr '\n' ' ')"
echo "lintian -EvIL +pedantic: no tags on $(basename "${changes[0]}") and what it lists"
