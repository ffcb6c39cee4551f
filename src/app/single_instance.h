// One copy of intro per display: the copy that starts first owns an X selection of its screen,
// as a window manager owns WM_S<n>, and every later copy finds it owned and ends. The X server
// drops the selection when its owner's connection closes, so a copy that ended or crashed
// leaves nothing behind, and no file is needed. Main thread, before the window.
#pragma once

// Claims the selection of the display's default screen for this process, for its whole life.
// False when another copy owns it. True also when no display can be opened: the window's own
// set-up then says what is wrong.
bool claimDisplay();
