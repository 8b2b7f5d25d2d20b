#include "scenery/sky.h"

#include "core/gl.h"
#include "core/state.h"
#include "scenery/billboard.h"
#include "scenery/pictures.h"

unsigned int sky1Texture = 0;
unsigned int sky2WallTexture = 0;
unsigned int sky2GroundTexture = 0;
unsigned int sky2TopTexture = 0;
unsigned int cloudBorderTexture = 0;
unsigned int cloudLayer1Texture = 0;
unsigned int cloudLayer2Texture = 0;
unsigned int cloudLayer3Texture = 0;
unsigned int sunTexture = 0;

namespace {

struct Corner {
    float s, t;
    float x, y, z;
};

// The plain sky: an open 1600 x 1600 box from y = -5 to 700, each wall counter-clockwise
// seen from inside. The bottom corner of one vertical edge has s = 0, not 0.005.
const Corner sky1Walls[4][4] = {
    // x = -800
    {{0.005f, 0.995f, -800.0f, 700.0f, -800.0f},
     {0.995f, 0.995f, -800.0f, 700.0f, 800.0f},
     {0.995f, 0.005f, -800.0f, -5.0f, 800.0f},
     {0.0f, 0.005f, -800.0f, -5.0f, -800.0f}},
    // z = -800
    {{0.0f, 0.005f, -800.0f, -5.0f, -800.0f},
     {0.995f, 0.005f, 800.0f, -5.0f, -800.0f},
     {0.995f, 0.995f, 800.0f, 700.0f, -800.0f},
     {0.005f, 0.995f, -800.0f, 700.0f, -800.0f}},
    // x = 800
    {{0.0f, 0.005f, 800.0f, -5.0f, -800.0f},
     {0.995f, 0.005f, 800.0f, -5.0f, 800.0f},
     {0.995f, 0.995f, 800.0f, 700.0f, 800.0f},
     {0.005f, 0.995f, 800.0f, 700.0f, -800.0f}},
    // z = 800
    {{0.005f, 0.995f, -800.0f, 700.0f, 800.0f},
     {0.995f, 0.995f, 800.0f, 700.0f, 800.0f},
     {0.995f, 0.005f, 800.0f, -5.0f, 800.0f},
     {0.0f, 0.005f, -800.0f, -5.0f, 800.0f}},
};

// A cloud sky corner whose t may scroll: t = scroll * cloudOffset + t0.
struct ScrolledCorner {
    float s;
    double t0;
    float x, y, z;
};

struct CloudSkySurface {
    const unsigned int* texture;
    // texture units of t per unit of cloudOffset; 0 for the fixed surfaces
    double scroll;
    ScrolledCorner corners[4];
};

// In drawing order; depth writes are off, so each surface overlays the ones before it. The
// ground, layers and border face up, the top faces down, the walls face into the box.
const CloudSkySurface cloudSky[10] = {
    // ground, 1400 x 1400 at the walls' lower edge
    {&sky2GroundTexture,
     0.6,
     {{0.002f, 0.002, -700.0f, -500.0f, -700.0f},
      {0.998f, 0.002, -700.0f, -500.0f, 700.0f},
      {0.998f, 0.998, 700.0f, -500.0f, 700.0f},
      {0.002f, 0.998, 700.0f, -500.0f, -700.0f}}},
    // wall x = -500
    {&sky2WallTexture,
     0.0,
     {{0.002f, 0.998, -500.0f, 500.0f, -500.0f},
      {0.998f, 0.998, -500.0f, 500.0f, 500.0f},
      {0.998f, 0.002, -500.0f, -500.0f, 500.0f},
      {0.002f, 0.002, -500.0f, -500.0f, -500.0f}}},
    // wall z = -500
    {&sky2WallTexture,
     0.0,
     {{0.002f, 0.002, -500.0f, -500.0f, -500.0f},
      {0.998f, 0.002, 500.0f, -500.0f, -500.0f},
      {0.998f, 0.998, 500.0f, 500.0f, -500.0f},
      {0.002f, 0.998, -500.0f, 500.0f, -500.0f}}},
    // wall x = 500
    {&sky2WallTexture,
     0.0,
     {{0.002f, 0.002, 500.0f, -500.0f, -500.0f},
      {0.998f, 0.002, 500.0f, -500.0f, 500.0f},
      {0.998f, 0.998, 500.0f, 500.0f, 500.0f},
      {0.002f, 0.998, 500.0f, 500.0f, -500.0f}}},
    // wall z = 500
    {&sky2WallTexture,
     0.0,
     {{0.002f, 0.998, -500.0f, 500.0f, 500.0f},
      {0.998f, 0.998, 500.0f, 500.0f, 500.0f},
      {0.998f, 0.002, 500.0f, -500.0f, 500.0f},
      {0.002f, 0.002, -500.0f, -500.0f, 500.0f}}},
    // top
    {&sky2TopTexture,
     0.0,
     {{0.002f, 0.998, 500.0f, 500.0f, -500.0f},
      {0.998f, 0.998, 500.0f, 500.0f, 500.0f},
      {0.998f, 0.002, -500.0f, 500.0f, 500.0f},
      {0.002f, 0.002, -500.0f, 500.0f, -500.0f}}},
    // cloud layer 3, slowest: 600 units of pattern per unit of cloudOffset
    {&cloudLayer3Texture,
     0.6,
     {{0.0f, 0.0, -500.0f, -213.0f, -500.0f},
      {1.0f, 0.0, -500.0f, -213.0f, 500.0f},
      {1.0f, 1.0, 500.0f, -213.0f, 500.0f},
      {0.0f, 1.0, 500.0f, -213.0f, -500.0f}}},
    // cloud layer 2: 800 units per unit of cloudOffset
    {&cloudLayer2Texture,
     0.8,
     {{0.0f, 0.0, -500.0f, -203.0f, -500.0f},
      {1.0f, 0.0, -500.0f, -203.0f, 500.0f},
      {1.0f, 1.0, 500.0f, -203.0f, 500.0f},
      {0.0f, 1.0, 500.0f, -203.0f, -500.0f}}},
    // cloud layer 1, fastest: 1000 units per unit of cloudOffset
    {&cloudLayer1Texture,
     1.0,
     {{0.0f, 0.0, -500.0f, -193.0f, -500.0f},
      {1.0f, 0.0, -500.0f, -193.0f, 500.0f},
      {1.0f, 1.0, 500.0f, -193.0f, 500.0f},
      {0.0f, 1.0, 500.0f, -193.0f, -500.0f}}},
    // cloud border, one unit above layer 1 and one unit wider on every side
    {&cloudBorderTexture,
     0.0,
     {{0.0f, 0.0, -501.0f, -192.0f, -501.0f},
      {1.0f, 0.0, -501.0f, -192.0f, 501.0f},
      {1.0f, 1.0, 501.0f, -192.0f, 501.0f},
      {0.0f, 1.0, 501.0f, -192.0f, -501.0f}}},
};

// Where the sun stands in the scenery, also the cloud scenes' light position.
const float sunPosition[3] = {100.0f, 490.0f, -300.0f};

// A 70 x 70 square in eye-aligned axes; the picture's first row along its top edge.
const Corner sunQuad[4] = {
    {0.0f, 1.0f, -35.0f, -35.0f, 0.0f},
    {1.0f, 1.0f, 35.0f, -35.0f, 0.0f},
    {1.0f, 0.0f, 35.0f, 35.0f, 0.0f},
    {0.0f, 0.0f, -35.0f, 35.0f, 0.0f},
};

// Under the texture already bound.
void drawQuad(const Corner (&corners)[4]) {
    glBegin(GL_QUADS);
    for (const Corner& c : corners) {
        glTexCoord2f(c.s, c.t);
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

void drawCloudSkySurface(const CloudSkySurface& surface) {
    // Worked out per corner at double precision: cloudOffset grows without wrapping.
    const double offset = double(cloudOffset);
    glBindTexture(GL_TEXTURE_2D, *surface.texture);
    glBegin(GL_QUADS);
    for (const ScrolledCorner& c : surface.corners) {
        glTexCoord2f(c.s, float(surface.scroll * offset + c.t0));
        glVertex3f(c.x, c.y, c.z);
    }
    glEnd();
}

// Keeps the translation of the current modelview but drops its rotation, so the quad
// drawn next faces the camera and stays upright on the screen.
void faceCamera() {
    float sunMatrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, sunMatrix);
    makeCameraFacing(sunMatrix);
    glLoadMatrixf(sunMatrix);
}

}  // namespace

void loadSky1Texture() { sky1Texture = loadPicture(PictureId::Sky1); }

void loadSky2Textures() {
    sky2WallTexture = loadPicture(PictureId::Sky2Wall);
    sky2GroundTexture = loadPicture(PictureId::Sky2Ground);
    sky2TopTexture = loadPicture(PictureId::Sky2Top);
    cloudBorderTexture = loadPicture(PictureId::CloudBorder);
    cloudLayer1Texture = loadPicture(PictureId::CloudLayer1);
    cloudLayer2Texture = loadPicture(PictureId::CloudLayer2);
    cloudLayer3Texture = loadPicture(PictureId::CloudLayer3);
    sunTexture = loadPicture(PictureId::Sun);
}

void drawSky1() {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    glBindTexture(GL_TEXTURE_2D, sky1Texture);
    glEnable(GL_TEXTURE_2D);
    for (const auto& wall : sky1Walls) drawQuad(wall);

    // Blending and the depth mask stay as found: the plain sky is opaque and writes depth.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

void drawSky2() {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_TEXTURE_2D);
    // Overlaid purely in drawing order, so that the sky never hides an aircraft.
    glDepthMask(GL_FALSE);

    for (const CloudSkySurface& surface : cloudSky) drawCloudSkySurface(surface);

    glPushMatrix();
    glTranslatef(sunPosition[0], sunPosition[1], sunPosition[2]);
    faceCamera();
    glBindTexture(GL_TEXTURE_2D, sunTexture);
    drawQuad(sunQuad);
    glPopMatrix();

    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
