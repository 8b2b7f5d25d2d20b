#include "app/startup.h"

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "app/frame.h"
#include "app/frame_log.h"
#include "app/input.h"
#include "app/score.h"
#include "app/state.h"
#include "app/toolkit.h"
#include "app/vsync.h"
#include "scenery/runway.h"
#include "scenery/sky.h"
#include "scenery/terrain.h"
#include "timeline/timeline.h"
#include "ui/digits.h"
#include "ui/menu.h"

namespace {

const GLfloat lightAmbient[4] = {0.1f, 0.1f, 0.1f, 0.1f};

}  // namespace

void setUpGlState() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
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

int runDozar(int argc, char** argv) {
    openFrameLogFromEnvironment();
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(kWindowStartX, kWindowStartY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow(kWindowTitle);
    glutDisplayFunc(displayFrame);

    setUpGlState();

    glutMouseFunc(mouseHandler);
    glutKeyboardFunc(keyboardHandler);
    glutTimerFunc(0, timelineTick, 0);
    glutTimerFunc(0, fpsTimerTick, 0);

    loadAllTextures();
    const SwapControlReport swapControl = disableVsync();
    if (frameLogOn()) {
        frameLogQueryRenderer();
        frameLogSetSwapControl(swapControl.extension, swapControl.intervalZeroSet);
    }
    glutMainLoop();
    return 0;
}
