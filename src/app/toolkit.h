#pragma once
// The one place where the windowing toolkit and OpenGL are reached from.
#include <GL/freeglut.h>  // also brings GL/gl.h and GL/glu.h

// Milliseconds since the program started. The toolkit's own elapsed time follows the wall
// clock here, which jumps when the clock is set; a benchmark needs a clock that does not.
int elapsedMilliseconds();

// Microseconds on the same clock, for the frame log's stamps.
long long elapsedMicroseconds();

// Under X without a window manager the toolkit leaves a window that enters full screen shifted
// by its old position, and one that leaves it at its old size. When no window manager frames
// the window, this puts it at the screen's corner at the screen's size (full screen) or at
// x, y with width x height (px); a framed window is left to its window manager. True when
// there was nothing to do, false when the window was moved (worth checking again).
bool placeUnframedWindow(bool fullScreen, int x, int y, int width, int height);
