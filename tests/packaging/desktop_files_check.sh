#!/usr/bin/env bash
# Checks the desktop files of the unpacked packages: the menu entry and the autostart entry
# pass desktop-file-validate, and the metainfo appstreamcli's validation (pedantic, no network),
# each without a single remark; and they fit together and with the package: the entry starts
# the installed program and names the installed icons, which have the size of their folder;
# the metainfo launches the entry, lists the changelog's releases in its order, names the
# homepage of debian/control, and shows pictures that are in docs/show.
#   desktop_files_check.sh ROOT SOURCE_DIR
set -euo pipefail
root=$1 source_dir=$2
id=org.quillpad.intro
entry=$root/usr/share/applications/$id.desktop
example=$root/etc/xdg/autostart/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml

fail() { echo "FAIL: $*" >&2; exit 1; }

for file in "$entry" "$example"; do
  remarks=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate rejects $file: $remarks"
  [ -z "$remarks" ] || fail "desktop-file-validate on $file: $remarks"
done
remarks=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) \
  || fail "appstreamcli rejects the metainfo: $remarks"
! grep -E '^[EWIP]: ' <<<"$remarks" || fail "appstreamcli has remarks on the metainfo"

# The value of KEY in a desktop entry file (its first occurrence).
key() { sed -n "s/^$1=//p" "$2" | head -n 1; }
for file in "$entry" "$example"; do
  [ "$(key Type "$file")" = Application ] || fail "$file: Type is not Application"
  [ "$(key Terminal "$file")" = false ] || fail "$file: Terminal is not false"
  [ "$(key Icon "$file")" = "$id" ] || fail "$file: Icon is not $id"
  # The command line is the program's name, found on PATH as a launcher finds it: the package
  # must put a program of that name in /usr/bin.
  for command in "$(key Exec "$file")" "$(key TryExec "$file")"; do
    [ -x "$root/usr/bin/$command" ] || fail "$file: '$command' is not a program the package installs"
  done
done
[ "$(key Categories "$entry")" = "AudioVideo;" ] || fail "the entry's Categories: $(key Categories "$entry")"

# The icons: PNG files whose header gives the size their folder names.
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png
  mapfile -t header < <(od -An -v -tx1 -N24 "$png" | tr -s ' \n' '\n' | grep .)
  [ "${header[*]:0:8}" = "89 50 4e 47 0d 0a 1a 0a" ] || fail "$png is not a PNG file"
  width=$((16#${header[16]}${header[17]}${header[18]}${header[19]}))
  height=$((16#${header[20]}${header[21]}${header[22]}${header[23]}))
  [ "$width x $height" = "$size x $size" ] || fail "$png is $width x $height"
done

# The metainfo: the entry it launches is the one installed, its releases are the changelog's
# entries in the same order (newest first), and every screenshot is a picture of docs/show.
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" \
  || fail "the metainfo does not launch $id.desktop"
changelog=$(sed -n 's/^intro (\([^)]*\)).*/\1/p' "$source_dir/debian/changelog" | tr '\n' ' ')
releases=$(grep -o '<release version="[^"]*"' "$metainfo" | cut -d '"' -f 2 | tr '\n' ' ')
[ -n "$releases" ] && [ "$releases" = "$changelog" ] \
  || fail "the metainfo's releases ($releases) are not the changelog's ($changelog)"
homepage=$(sed -n 's/^Homepage: //p' "$source_dir/debian/control")
grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" \
  || fail "the metainfo's homepage is not debian/control's ($homepage)"
pictures=$(sed -n 's|.*<image[^>]*>[^<]*/\([^/<]*\)</image>.*|\1|p' "$metainfo")
[ -n "$pictures" ] || fail "the metainfo has no screenshots"
for picture in $pictures; do
  [ -f "$source_dir/docs/show/$picture" ] || fail "screenshot $picture is not in docs/show"
done
echo "desktop files: validators silent; entry, icons, metainfo and autostart entry agree"
