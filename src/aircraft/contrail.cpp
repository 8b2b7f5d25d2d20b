#include "aircraft/contrail.h"

#include "core/gl.h"
#include "scenery/billboard.h"

namespace {

// One distance band: size and opacity grow linearly from their values at `origin`.
struct PuffBand {
    float from;  // first distance of the band, units
    float origin;
    float sizeAt;
    float sizeSlope;     // per unit of distance
    float opacityAt;
    float opacitySlope;  // per unit of distance
};

// Grows and fades in over the first 100 units, stays full for 25, then fades out by
// 0.1 per unit counted from 124 (0.9 at 125, 0 at 134).
const PuffBand kPuffBands[] = {
    {0.0f, 0.0f, 1.0f, 0.01f, 0.0f, 0.01f},
    {100.0f, 100.0f, 2.0f, 0.0f, 1.0f, 0.0f},
    {125.0f, 124.0f, 2.0f, 0.0f, 1.0f, -0.1f},
};

}  // namespace

PuffLook puffLook(float distance) {
    const PuffBand* band = &kPuffBands[0];
    for (const PuffBand& b : kPuffBands) {
        if (distance >= b.from) band = &b;
    }
    const float offset = distance - band->origin;
    return {band->sizeAt + band->sizeSlope * offset, band->opacityAt + band->opacitySlope * offset};
}

void drawContrailPuff(float& distance, float setBack, const float emitter[3]) {
    const float d = distance;
    glPushMatrix();
    glTranslatef(-d - setBack, 0.0f, 0.0f);
    glTranslatef(emitter[0], emitter[1], emitter[2]);

    // Keep the eye-space position, drop every rotation and scale: the quad faces the camera.
    float m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    makeCameraFacing(m);
    glLoadMatrixf(m);

    const PuffLook look = puffLook(d);
    glScalef(look.size, look.size, look.size);
    glColor4f(1.0f, 1.0f, 1.0f, look.opacity);
    // Counter-clockwise as the camera sees it; t runs down the screen.
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
    glPopMatrix();

    if (d >= kPuffPeriod) distance = d - kPuffPeriod;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
