#pragma once
// The one place where the windowing toolkit and OpenGL are reached from.
#include <GL/freeglut.h>  // also brings GL/gl.h and GL/glu.h

// Milliseconds since the program started. The toolkit's own elapsed time follows the wall
// clock here, which jumps when the clock is set; a benchmark needs a clock that does not.
int elapsedMilliseconds();

// Microseconds on the same clock, for the frame log's stamps.
long long elapsedMicroseconds();
