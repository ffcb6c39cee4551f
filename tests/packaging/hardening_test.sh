#!/usr/bin/env bash
# The packaged program is built with Debian's hardening: hardening-check reports yes for a
# position-independent executable, the stack protector, fortified functions, read-only
# relocations and immediate binding. (Debian 12's C library start files carry no CET marking
# and its dpkg-buildflags asks for no stack clash protection, so its two further lines are not
# judged here.)
#   hardening_test.sh BINARY
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
report=$(hardening-check "$1" || true)
echo "$report"
for check in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
  "Read-only relocations" "Immediate binding"; do
  grep -qE "^ $check: yes" <<<"$report" || fail "hardening-check: '$check' is not yes"
done
echo "hardening: PIE, stack protector, fortify, RELRO and bind-now all yes"
