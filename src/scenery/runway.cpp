#include "scenery/runway.h"

#include "core/gl.h"
#include "scenery/pictures.h"

unsigned int runwayTexture = 0;
unsigned int runwayGrassTexture = 0;
unsigned int runwayGroundTexture = 0;

namespace {

struct GroundCorner {
    float s, t;
    float x, z;
};

// A flat quad facing up: corners counter-clockwise seen from +y.
struct FlatQuad {
    const unsigned int* texture;
    float y;
    GroundCorner corners[4];
};

// Drawn in this order, lowest first, each a fraction of a unit above the one before; every
// picture repeats 50 times along x.
const FlatQuad airfield[3] = {
    // ground, 4200 x 4200, also repeated 50 times along z
    {&runwayGroundTexture,
     -0.2f,
     {{0.005f, 0.0f, -2100.0f, 2100.0f},
      {50.0f, 0.0f, 2100.0f, 2100.0f},
      {50.0f, 50.0f, 2100.0f, -2100.0f},
      {0.005f, 50.0f, -2100.0f, -2100.0f}}},
    // grass strip, 2064 x 64
    {&runwayGrassTexture,
     -0.04f,
     {{0.005f, 0.0f, -1032.0f, 32.0f},
      {50.0f, 0.0f, 1032.0f, 32.0f},
      {50.0f, 1.0f, 1032.0f, -32.0f},
      {0.005f, 1.0f, -1032.0f, -32.0f}}},
    // runway, 2000 x 16
    {&runwayTexture,
     0.0f,
     {{0.005f, 0.0f, -1000.0f, 8.0f},
      {50.0f, 0.0f, 1000.0f, 8.0f},
      {50.0f, 1.0f, 1000.0f, -8.0f},
      {0.005f, 1.0f, -1000.0f, -8.0f}}},
};

}  // namespace

void loadRunwayTextures() {
    runwayTexture = loadPicture(PictureId::Runway);
    runwayGrassTexture = loadPicture(PictureId::RunwayGrass);
    runwayGroundTexture = loadPicture(PictureId::RunwayGround);
}

void drawRunway() {
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glBindTexture(GL_TEXTURE_2D, runwayGroundTexture);
    glEnable(GL_TEXTURE_2D);
    for (const FlatQuad& quad : airfield) {
        glBindTexture(GL_TEXTURE_2D, *quad.texture);
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 1.0f, 0.0f);
        for (const GroundCorner& c : quad.corners) {
            glTexCoord2f(c.s, c.t);
            glVertex3f(c.x, quad.y, c.z);
        }
        glEnd();
    }

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}
