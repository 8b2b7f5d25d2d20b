/*
 * Draws one whole frame from the shared state each time the toolkit calls displayFrame. It reads
 * the window size back, resets the projection and clears, then draws the menus when a menu screen
 * is set. Next come the sky, the scenery and the two aircraft, each under the camera transform,
 * with the scene's table choosing what appears. The FPS overlay goes on top. It posts its own next
 * redisplay and counts each frame, logging it only during a run (sceneNumber above 0).
 */
#include "app/frame.h"

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "app/input.h"
#include "core/frame_log.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "scenery/runway.h"
#include "scenery/sky.h"
#include "scenery/terrain.h"
#include "timeline/timeline.h"
#include "ui/digits.h"
#include "ui/menu.h"

namespace {

bool shown(Shown when) { return isShown(when, sceneReady); }

// Each glRotatef multiplies onto the current matrix, so a vertex is turned about Z first, then Y,
// then X.
void rotateXyz(const float* rot) {
    glRotatef(rot[0], 1, 0, 0);
    glRotatef(rot[1], 0, 1, 0);
    glRotatef(rot[2], 0, 0, 1);
}

// Translating before rotating turns the object about its own origin, which then sits at pos.
void placeAt(const float* pos, const float* rot) {
    glTranslatef(pos[0], pos[1], pos[2]);
    rotateXyz(rot);
}

// Only a run outside demo mode with a windowed index is checked. If the window drifted from the
// table's size, it is set again. The full-screen index lies outside the table and returns early.
void enforceRunResolution() {
    if (demoMode != 0 || sceneNumber <= 0 || resolutionIndex < 0 || resolutionIndex >= kResolutionCount) return;
    const Resolution& wanted = resolutionTable[resolutionIndex];
    if (windowWidth != wanted.width || windowHeight != wanted.height) applyResolution();
}

}  // namespace

void applyProjection(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A minimised window can report height 0: keep the aspect finite.
    const double aspect = height > 0 ? double(width) / double(height) : 1.0;
    gluPerspective(kFieldOfViewDegrees, aspect, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void displayFrame() {
    // The size is read back every frame, so a window the toolkit resized is drawn at its real
    // size, and enforceRunResolution compares against it.
    windowWidth = toolkitGet(GLUT_WINDOW_WIDTH);
    windowHeight = toolkitGet(GLUT_WINDOW_HEIGHT);

    applyProjection(windowWidth, windowHeight);

    // Posting from inside the display callback keeps frames coming without any other trigger.
    toolkitPostRedisplay();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glLoadIdentity();

    if (menuScreen != 0) drawMenu();
    if (menuScreen == 1) drawScoreOverlay();

    // A reshape here sets the new size, but this frame's projection was already made with the old
    // one.
    enforceRunResolution();

    const SceneDrawing& drawing = sceneDrawing(sceneNumber);

    // The plain sky follows the camera's rotation and the ground's height only.
    if (shown(drawing.sky1)) {
        glPushMatrix();
        glTranslatef(0, sceneryPos[1], 0);
        rotateXyz(cameraRot);
        drawSky1();
        glPopMatrix();
    }

    // The nested push and pop return to the identity modelview, so each block starts from the
    // camera alone.
    glPushMatrix();
    placeAt(cameraPos, cameraRot);
    glPushMatrix();
    placeAt(sceneryPos, sceneryRot);
    if (shown(drawing.runway)) drawRunway();
    if (shown(drawing.terrain)) drawTerrain();
    if (shown(drawing.sky2)) drawSky2();
    glPopMatrix();
    glPopMatrix();

    glPushMatrix();
    placeAt(cameraPos, cameraRot);
    glPushMatrix();
    placeAt(drakenPos, drakenRot);
    if (shown(drawing.draken)) drawDraken();
    glPopMatrix();
    glPushMatrix();
    placeAt(tu95Pos, tu95Rot);
    if (shown(drawing.tu95)) drawTu95();
    glPopMatrix();
    // Inside the camera transform, so the light stands still in the world.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glPopMatrix();

    glDisable(GL_DEPTH_TEST);
    if (sceneNumber > 0) drawFpsOverlay();
    glEnable(GL_DEPTH_TEST);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    toolkitFinishFrame();

    // Menu frames count towards framesThisSecond too; dozarFrameCount and the frame log take run
    // frames only.
    ++framesThisSecond;
    if (sceneNumber > 0) {
        ++dozarFrameCount;
        frameLogFrame(sceneNumber);
    }
}
