#include "aircraft/tu95.h"

#include <iterator>

#include "aircraft/contrail.h"
#include "aircraft/mesh_draw.h"
#include "aircraft/meshes/meshes.h"
#include "core/gl.h"
#include "core/state.h"
#include "scenery/pictures.h"

unsigned int tu95FuselageTexture = 0;
unsigned int tu95WingsTexture = 0;
unsigned int tu95PropellerTexture = 0;
unsigned int tu95ContrailTexture = 0;

namespace {

// A propeller disc: hub in aircraft units and the axis it turns about. Each engine has a
// rear disc and, 1 unit ahead, a front disc turning the other way.
struct PropellerDisc {
    float hub[3];
    float axis[3];
};

// Outer engines at z = +-12.15, inner at +-6.33; left is -z.
const PropellerDisc kPropellerDiscs[] = {
    {{4.7f, -0.36f, -12.15f}, {-1.0f, 0.0f, 0.0f}},  // left outer, rear
    {{4.7f, -0.36f, 12.15f}, {-1.0f, 0.0f, 0.0f}},   // right outer, rear
    {{5.7f, -0.36f, -12.15f}, {1.0f, 0.0f, 0.0f}},   // left outer, front
    {{5.7f, -0.36f, 12.15f}, {1.0f, 0.0f, 0.0f}},    // right outer, front
    {{7.9f, -0.54f, -6.33f}, {-1.0f, 0.0f, 0.0f}},   // left inner, rear
    {{7.9f, -0.54f, 6.33f}, {-1.0f, 0.0f, 0.0f}},    // right inner, rear
    {{8.9f, -0.54f, -6.33f}, {1.0f, 0.0f, 0.0f}},    // left inner, front
    {{8.9f, -0.54f, 6.33f}, {1.0f, 0.0f, 0.0f}},     // right inner, front
};

// Contrail emitters, one per engine in drawing order: left outer, left inner, right inner,
// right outer. The inner ones stand at x = 8.7, between their two hubs.
const float kContrailEmitters[][3] = {
    {4.7f, -0.36f, -12.15f},
    {8.7f, -0.54f, -6.33f},
    {8.7f, -0.54f, 6.33f},
    {4.7f, -0.36f, 12.15f},
};

// Units from an emitter back to the start of its row.
constexpr float kContrailSetBack = 25.0f;

// Half the side of a propeller disc, units.
constexpr float kDiscHalfSide = 2.8f;

void placeDisc(const PropellerDisc& disc) {
    glTranslatef(disc.hub[0], disc.hub[1], disc.hub[2]);
    glRotatef(tu95PropellerAngle, disc.axis[0], disc.axis[1], disc.axis[2]);
}

// Counter-clockwise seen from ahead (+x); s grows with z, t with y.
void drawForwardFace(const PropellerDisc& disc) {
    glPushMatrix();
    placeDisc(disc);
    glBegin(GL_QUADS);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, kDiscHalfSide, -kDiscHalfSide);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.0f, kDiscHalfSide, kDiscHalfSide);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.0f, -kDiscHalfSide, kDiscHalfSide);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, -kDiscHalfSide, -kDiscHalfSide);
    glEnd();
    glPopMatrix();
}

// The same placement, counter-clockwise seen from behind.
void drawRearwardFace(const PropellerDisc& disc) {
    glPushMatrix();
    placeDisc(disc);
    glBegin(GL_QUADS);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, -kDiscHalfSide, -kDiscHalfSide);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.0f, -kDiscHalfSide, kDiscHalfSide);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.0f, kDiscHalfSide, kDiscHalfSide);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, kDiscHalfSide, -kDiscHalfSide);
    glEnd();
    glPopMatrix();
}

// Neither face writes depth, and they are not sorted.
void drawPropellers() {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glBindTexture(GL_TEXTURE_2D, tu95PropellerTexture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    for (const PropellerDisc& disc : kPropellerDiscs) drawForwardFace(disc);
    for (int i = int(std::size(kPropellerDiscs)) - 1; i >= 0; --i) drawRearwardFace(kPropellerDiscs[i]);
}

// One array serves all four engines, so the engine that draws a puff first at 150 wraps
// it for the other three in the same frame.
void drawContrails() {
    glBindTexture(GL_TEXTURE_2D, tu95ContrailTexture);
    for (float& distance : tu95ContrailParticles) {
        for (const float* emitter : kContrailEmitters) {
            drawContrailPuff(distance, kContrailSetBack, emitter);
        }
    }
}

}  // namespace

void loadTu95Textures() {
    tu95FuselageTexture = loadPicture(PictureId::Tu95Fuselage);
    tu95WingsTexture = loadPicture(PictureId::Tu95Wings);
    tu95PropellerTexture = loadPicture(PictureId::Tu95Propeller);
    tu95ContrailTexture = loadPicture(PictureId::Tu95Contrail);
}

void drawTu95() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawTexturedMesh(tu95Fuselage, tu95FuselageTexture);
    drawTexturedMesh(tu95Wings, tu95WingsTexture);
    // The contrails go on in the propellers' state: unlit, textured, blended, no depth writes.
    drawPropellers();
    drawContrails();
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
