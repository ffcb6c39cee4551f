#!/usr/bin/env bash
# The committed manual page must be what go-md2man makes of its readable source, the manual
# page and the changelog must both name the version being built, and the page must quote
# every line the program writes when it fails (each fail("...") of src/, up to its first
# ": "), as the program writes it: "intro: " first.
#   manual_page_test.sh SOURCE_DIR VERSION
set -euo pipefail
source_dir=$1 version=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

go-md2man -in "$source_dir/docs/intro.6.md" -out "$scratch/intro.6"
if ! cmp -s "$scratch/intro.6" "$source_dir/packaging/intro.6"; then
  diff "$scratch/intro.6" "$source_dir/packaging/intro.6" >&2 || true
  fail "packaging/intro.6 differs from docs/intro.6.md: build the regenerate-manual target"
fi

th=$(grep -m 1 '^\.TH ' "$source_dir/packaging/intro.6")
# Section 6 with the suffix the page is installed under (intro.6quillpad): manpages has intro(6).
[[ "$th" == ".TH intro 6quillpad "*"\"intro $version\""* ]] || fail "the manual page's header is not intro(6quillpad) of $version: $th"
top=$(head -n 1 "$source_dir/debian/changelog")
[[ "$top" == "intro ($version) "* ]] || fail "the changelog's latest entry is not $version: $top"
# The page's text on one line, without its markup, so that a quote may wrap.
text=$(sed 's/\*\*//g' "$source_dir/docs/intro.6.md" | tr -s ' \n' '  ')
mapfile -t messages < <(grep -rhoE 'fail\("[^"]*"\)' "$source_dir/src" | sed 's/^fail("//; s/")$//; s/: .*//' | sort -u)
[ ${#messages[@]} -ge 5 ] || fail "found only ${#messages[@]} failure messages in src/"
for message in "${messages[@]}"; do
  grep -qF "intro: $message" <<<"$text" || fail "intro(6quillpad) does not quote 'intro: $message'"
done
echo "intro(6quillpad) is generated from its source; manual page and changelog name $version"
