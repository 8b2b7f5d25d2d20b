#pragma once
// The start of the menus' and overlays' textured quads: the picture bound and texturing on,
// then quads facing the viewer in white, so that the picture shows as it is.
#include "core/gl.h"

inline void beginTexturedQuads(unsigned int texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glColor3f(1.0f, 1.0f, 1.0f);
}
