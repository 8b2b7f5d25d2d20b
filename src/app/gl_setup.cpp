/*
 * Sets the fixed GL state and loads every texture once a context is current.
 */
#include "app/gl_setup.h"

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/gl.h"
#include "scenery/runway.h"
#include "scenery/sky.h"
#include "scenery/terrain.h"
#include "ui/digits.h"
#include "ui/menu.h"

namespace {

const GLfloat lightAmbient[4] = {0.1f, 0.1f, 0.1f, 0.1f};

}  // namespace

void setUpGlState() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // This lets glColor calls set the material colour while lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    // Normals are rescaled to unit length after transforms that scale.
    glEnable(GL_NORMALIZE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glClearColor(0.424f, 0.639f, 0.725f, 1.0f);
}

void loadAllTextures() {
    // Texture names are created in this order.
    loadDigitsTexture();
    loadMenuTextures();
    loadDrakenTextures();
    loadRunwayTextures();
    loadSky1Texture();
    loadTerrainTextures();
    loadSky2Textures();
    loadTu95Textures();
}
