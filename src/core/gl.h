#pragma once
// OpenGL 1.1 and GLU, for code that draws but needs no window services.
#include <GL/gl.h>
#include <GL/glu.h>
