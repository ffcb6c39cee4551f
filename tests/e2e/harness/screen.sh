# What the run's X screen shows, from screenshots of the whole screen (needs base.sh and
# display.sh). The screenshots and the pictures derived from them land in $e2e_dir.

# Largest channel value of a screenshot of the whole screen: 0 when everything is black.
screen_maximum() {
  import -window root "$e2e_dir/screen.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$e2e_dir/screen.png" -format '%[fx:int(255*maxima)]' info:
}

# How many of the logo's opaque texels the screen does not show where the main scene puts
# them: at the top centre of the 1920 x 1080 screen, twice the picture's size (UI scale 2).
# 0 once the main scene is on screen; the black opening and the flashes show none of them.
# LOGO_BMP is the embedded logo picture.
logo_texels_missing() {
  local d=$e2e_dir
  import -window root "$d/screen.png" || fail "cannot take a screenshot"
  /usr/bin/convert "$LOGO_BMP" -scale 200% "$d/logo-want.png"
  /usr/bin/convert "$d/logo-want.png" -alpha extract "$d/logo-mask.png"
  /usr/bin/convert "$d/screen.png" -crop 640x240+640+0 +repage "$d/logo-mask.png" -alpha off \
    -compose CopyOpacity -composite -background black -alpha remove "$d/logo-seen.png"
  /usr/bin/convert "$d/logo-want.png" -background black -alpha remove "$d/logo-want-flat.png"
  # The picture's 5-bit channels may widen to 8 bits a step apart here and in the program.
  /usr/bin/compare -metric AE -fuzz 3% "$d/logo-seen.png" "$d/logo-want-flat.png" null: 2>&1 || true
}
