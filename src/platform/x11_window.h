#pragma once
// Under X without a window manager the toolkit leaves a window that enters full screen shifted
// by its old position, and one that leaves it at its old size. When no window manager frames
// the window, this puts it at the screen's corner at the screen's size (full screen) or at
// x, y with width x height (px); a framed window is left to its window manager. True when
// there was nothing to do, false when the window was moved (worth checking again).
bool placeUnframedWindow(bool fullScreen, int x, int y, int width, int height);
