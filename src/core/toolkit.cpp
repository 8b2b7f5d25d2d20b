/*
 * Routes every window and clock service through one active table of function pointers, freeglut's
 * by default. An off-screen front end installs its own table with useToolkit, and each forwarding
 * function below calls into whichever table is active at that moment.
 */
#include "core/toolkit.h"

#include "platform/clock.h"
#include "platform/x11_window.h"

// Entries follow the Toolkit struct's field order. The clock is the monotonic one, not freeglut's
// elapsed time.
const Toolkit glutToolkit = {
    monotonicMilliseconds, glutGet,           glutPostRedisplay, glutSwapBuffers, glutTimerFunc,
    glutReshapeWindow,     glutPositionWindow, glutFullScreen,    glutGetWindow,   placeUnframedWindow,
    glutSetWindowTitle,
};

namespace {

const Toolkit* active = &glutToolkit;

}  // namespace

void useToolkit(const Toolkit* toolkit) { active = toolkit != nullptr ? toolkit : &glutToolkit; }

int elapsedMilliseconds() { return active->clock(); }
int toolkitGet(GLenum what) { return active->get(what); }
void toolkitPostRedisplay() { active->postRedisplay(); }
void toolkitFinishFrame() { active->finishFrame(); }
void toolkitTimer(unsigned int ms, void (*callback)(int), int value) { active->timer(ms, callback, value); }
void toolkitReshapeWindow(int width, int height) { active->reshapeWindow(width, height); }
void toolkitPositionWindow(int x, int y) { active->positionWindow(x, y); }
void toolkitFullScreen() { active->fullScreen(); }
int toolkitWindow() { return active->window(); }
bool toolkitPlaceWindow(bool fullScreen, int x, int y, int width, int height) {
    return active->placeWindow(fullScreen, x, y, width, height);
}
void toolkitSetTitle(const char* title) { active->setTitle(title); }
