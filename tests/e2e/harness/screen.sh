# What the run's X screen shows, from screenshots of the whole screen (needs base.sh and
# display.sh). The screenshots and the pictures derived from them land in $e2e_dir.

# Largest channel value of a screenshot of the whole screen: 0 when everything is black.
screen_maximum() {
  import -window root "$e2e_dir/screen.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$e2e_dir/screen.png" -format '%[fx:int(255*maxima)]' info:
}

# How many of the logo's opaque texels a picture does not show where the main scene puts them:
# top centre, at the UI scale SCALE (2 by default, that of the 1920 x 1080 screen). The picture
# is of WINDOW, by default the whole screen (root); a rootless Xwayland has no picture of its
# root, only of each window. 0 once the main scene is on screen; the black opening and the
# flashes show none of them. LOGO_BMP is the embedded logo picture.
logo_texels_missing() {
  local window=${1:-root} scale=${2:-2} d=$e2e_dir
  # The logo as it should look at this scale, its opacity as a mask, and it on black; made once.
  local want=$d/logo-want-$scale.png mask=$d/logo-mask-$scale.png flat=$d/logo-want-flat-$scale.png
  if [ ! -s "$flat" ]; then
    /usr/bin/convert "$LOGO_BMP" -scale "$((scale * 100))%" "$want"
    /usr/bin/convert "$want" -alpha extract "$mask"
    /usr/bin/convert "$want" -background black -alpha remove "$flat"
  fi
  local logo_width logo_height width
  read -r logo_width logo_height < <(/usr/bin/identify -format '%w %h\n' "$want")
  if [ "$window" = root ]; then
    width=$(xwininfo -root | awk '/Width:/ { print $NF }')
  else
    width=$(xwininfo -id "$window" | awk '/Width:/ { print $NF }')
  fi
  # Only the logo's rectangle is read: a whole 1920 x 1080 picture takes seconds on a busy machine.
  import -window "$window" -crop "${logo_width}x${logo_height}+$(((width - logo_width) / 2))+0" +repage \
    "$d/logo-area.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$d/logo-area.png" "$mask" -alpha off -compose CopyOpacity -composite \
    -background black -alpha remove "$d/logo-seen.png"
  # The picture's 5-bit channels may widen to 8 bits a step apart here and in the program.
  /usr/bin/compare -metric AE -fuzz 3% "$d/logo-seen.png" "$flat" null: 2>&1 || true
}
