#!/usr/bin/env bash
# Every script of scripts/ answers --help: it exits 0 and prints its usage, which names it,
# having done nothing else. The scripts run from a copy of scripts/ in a scratch folder with
# only a shell and a few basic tools on PATH, so that one that ignored --help could not
# install, build or start anything: it would fail for want of its tools, or leave files.
#   scripts_help_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/bin" "$scratch/tree"
for tool in bash sed dirname cat; do ln -s "$(command -v "$tool")" "$scratch/bin/$tool"; done
cp -r "$source_dir/scripts" "$scratch/tree/scripts"
before=$(cd "$scratch/tree" && find . | sort)
checked=0
for script in "$scratch"/tree/scripts/*; do
  [ -f "$script" ] || continue
  name=scripts/$(basename "$script")
  status=0
  help=$(env -i PATH="$scratch/bin" HOME="$scratch" "$(command -v timeout)" 20 "$scratch/bin/bash" "$script" --help 2>&1) || status=$?
  [ "$status" -eq 0 ] || fail "$name --help exited with $status: $help"
  grep -qF "$name" <<<"$help" || fail "$name --help does not name it: $help"
  checked=$((checked + 1))
done
[ "$(cd "$scratch/tree" && find . | sort)" = "$before" ] || fail "a script's --help left files behind"
[ "$checked" -ge 8 ] || fail "only $checked scripts found"
echo "all $checked scripts of scripts/ answer --help"
