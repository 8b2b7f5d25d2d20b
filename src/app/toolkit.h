#pragma once
// The one place where the windowing toolkit and OpenGL are reached from.
#include <GL/freeglut.h>  // also brings GL/gl.h and GL/glu.h
