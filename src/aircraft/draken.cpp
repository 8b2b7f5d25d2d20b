/*
 * Draws the Draken model with the fixed-function pipeline: loadDrakenTextures fills the four
 * texture globals, and each drawDraken then draws body, canopy and both stores with back-face
 * culling, plus the gear, a blended flame and a contrail, each only when its state flag equals 1.
 * The contrail draws one camera-facing puff per distance held in drakenContrailParticles, which
 * drawContrailPuff may wrap in place. Texturing and blending are switched off after the flame and
 * the contrail, while lighting and light 0 are switched back on after the contrail.
 */
#include "aircraft/draken.h"

#include "aircraft/contrail.h"
#include "aircraft/mesh_draw.h"
#include "aircraft/meshes/meshes.h"
#include "core/gl.h"
#include "core/state.h"
#include "scenery/pictures.h"

// Zero until loadDrakenTextures runs; drawDraken binds whatever these hold.
unsigned int drakenBodyTexture = 0;
unsigned int drakenGearTexture = 0;
unsigned int drakenStoresTexture = 0;
unsigned int drakenContrailTexture = 0;

namespace {

// Units from the model origin back to the start of the row, just behind the flame's tip.
constexpr float kContrailSetBack = 10.0f;
// At the nozzle's height on the centre line.
const float kContrailEmitter[3] = {0.0f, 1.0f, 0.0f};

void drawFlame() {
    glEnable(GL_BLEND);
    // Orange, lit through colour material, 60 % opaque.
    glColor4f(1.0f, 0.6f, 0.1f, 0.6f);
    // Positions and normals come straight from the flame mesh's arrays and are disabled
    // afterwards, so later immediate-mode draws do not read them.
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, drakenFlame.positions);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, drakenFlame.normals);
    glDrawArrays(GL_TRIANGLES, 0, drakenFlame.vertexCount);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_BLEND);
    // Back to white so the meshes drawn after the flame are not tinted orange.
    glColor3f(1.0f, 1.0f, 1.0f);
}

void drawContrail() {
    // Unlit, so each puff shows only the white colour and alpha that drawContrailPuff sets.
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glBindTexture(GL_TEXTURE_2D, drakenContrailTexture);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Depth writes off so overlapping translucent puffs do not hide one another; they are turned
    // back on after the loop.
    glDepthMask(GL_FALSE);
    // By reference: drawContrailPuff takes 150 off a distance of 150 or more, in the shared array.
    for (float& distance : drakenContrailParticles) {
        drawContrailPuff(distance, kContrailSetBack, kContrailEmitter);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Lighting and light 0 are switched on unconditionally here, whatever they were before the
    // contrail.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}

}  // namespace

void loadDrakenTextures() {
    drakenBodyTexture = loadPicture(PictureId::DrakenBody);
    drakenGearTexture = loadPicture(PictureId::DrakenGear);
    drakenStoresTexture = loadPicture(PictureId::DrakenStores);
    drakenContrailTexture = loadPicture(PictureId::DrakenContrail);
}

void drawDraken() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    drawTexturedMesh(drakenBody, drakenBodyTexture);
    // See-through where the body picture's alpha says so; still writes depth.
    drawTexturedMesh(drakenCanopy, drakenBodyTexture, true);
    // The gear, flame and contrail are drawn only when their flag is exactly 1.
    if (drakenGearDown == 1) drawTexturedMesh(drakenGear, drakenGearTexture);
    drawTexturedMesh(drakenStoreRight, drakenStoresTexture);
    drawTexturedMesh(drakenStoreLeft, drakenStoresTexture);
    if (drakenFlameOn == 1) drawFlame();
    if (drakenContrailOn == 1) drawContrail();
}
