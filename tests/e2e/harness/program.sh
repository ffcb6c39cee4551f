# What the program is, as the tests see it from outside: the song's sample rate, its window's
# title, and where F11 puts the window on the 1920 x 1080 screen: fullscreen, or a 640 x 480
# window centred. Only values, so that any test script may source it (base.sh does).
song_rate=44100
window_title="Tarvolin - Quillpad Factory Image #3"
screen_size="1920 1080"
window_size="640 480"
fullscreen_geometry="0 0 $screen_size"
windowed_geometry="640 300 $window_size"
# The one line on standard error while no sound server answers, and the one line of a copy
# that finds another on its display.
waiting_line="intro: no sound server answers; waiting for one (Escape ends intro)"
another_copy_line="intro: another copy of intro runs on this display"
