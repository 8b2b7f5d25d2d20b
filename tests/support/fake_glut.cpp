/*
 * Records what the program asks of the toolkit and stands in for its clock, all in one FakeGlut
 * that tests read and reset. Each toolkit entry point stores its arguments in that state and,
 * through record, appends a text line to calls and passes it to onCall. Window calls keep the
 * reported position, size and full-screen flag in step, so glutGet answers with what was last set.
 * Timers and callbacks are only stored, and glutMainLoop returns at once, so tests must run them
 * themselves.
 */
#include "fake_glut.h"

#include <string>

#include "core/toolkit.h"
#include "platform/clock.h"
#include "platform/x11_window.h"

namespace {

FakeGlut state;

// The line is appended before onCall runs, so an observer already finds it at the end of calls.
void record(const std::string& call) {
    state.calls.push_back(call);
    if (state.onCall) state.onCall(call);
}

}  // namespace

FakeGlut& fakeGlut() { return state; }
// Assigning a fresh FakeGlut restores every default and also drops recorded calls, timers,
// callbacks and any onCall observer.
void resetFakeGlut() { state = FakeGlut(); }

// Each read is counted, including reads answered by a set clock function.
int monotonicMilliseconds() {
    ++state.clockReads;
    return state.clock ? state.clock() : state.elapsedMs;
}

// Not counted as a read: the frame log's stamps must not disturb tests of the clock's reads.
long long elapsedMicroseconds() {
    if (state.clockUs) return state.clockUs();
    return 1000LL * (state.clock ? state.clock() : state.elapsedMs);
}

// Full-screen placements record no coordinates, since the size and position are not used then.
bool placeUnframedWindow(bool fullScreen, int x, int y, int width, int height) {
    record(fullScreen ? std::string("place full screen")
                      : "place " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                            std::to_string(height));
    // Reports whether the window has settled. With placementsToSettle at 2, the first call lowers
    // it to 1 and returns false, and the second lowers it to 0 and returns true. Every later call
    // returns true without changing it.
    return state.placementsToSettle <= 0 || --state.placementsToSettle == 0;
}

extern "C" {

void glutInit(int*, char**) { record("init"); }
void glutInitDisplayMode(unsigned int mode) { state.displayMode = mode; record("displayMode"); }
void glutInitWindowPosition(int x, int y) {
    state.initX = x;
    state.initY = y;
    record("initPosition " + std::to_string(x) + " " + std::to_string(y));
}
void glutInitWindowSize(int w, int h) {
    state.initWidth = w;
    state.initHeight = h;
    record("initSize " + std::to_string(w) + " " + std::to_string(h));
}
int glutCreateWindow(const char* title) {
    state.title = title;
    record("createWindow");
    // The caller gets windowId, 1 by default, and the header treats 0 as a closed window.
    return state.windowId;
}
void glutSetWindowTitle(const char* title) {
    state.title = title;
    record(std::string("title ") + title);
}
void glutDisplayFunc(void (*callback)()) { state.display = callback; record("displayFunc"); }
void glutKeyboardFunc(void (*callback)(unsigned char, int, int)) { state.keyboard = callback; record("keyboardFunc"); }
void glutMouseFunc(void (*callback)(int, int, int, int)) { state.mouse = callback; record("mouseFunc"); }
void glutTimerFunc(unsigned int ms, void (*callback)(int), int value) {
    // The timer is stored, never fired, so a test calls its callback with its value to play the
    // expiry.
    state.timers.push_back({ms, callback, value});
    record("timer " + std::to_string(ms));
}
void glutMainLoop() {
    state.mainLoopEntered = true;
    record("mainLoop");
}
void glutPostRedisplay() { ++state.redisplays; }
void glutSwapBuffers() { ++state.swaps; }
int glutGetWindow() { return state.windowId; }

void glutReshapeWindow(int w, int h) {
    // Leaving full screen by resizing makes glutGet(GLUT_FULL_SCREEN) answer 0 again.
    state.fullScreen = 0;
    state.windowWidth = w;
    state.windowHeight = h;
    record("reshape " + std::to_string(w) + " " + std::to_string(h));
}
void glutPositionWindow(int x, int y) {
    state.fullScreen = 0;
    state.windowX = x;
    state.windowY = y;
    record("position " + std::to_string(x) + " " + std::to_string(y));
}
// Like freeglut under X without a window manager: the position is not reported as 0.
void glutFullScreen() {
    state.fullScreen = 1;
    state.windowWidth = state.screenWidth;
    state.windowHeight = state.screenHeight;
    state.windowX = -state.windowX;
    state.windowY = -state.windowY;
    record("fullscreen");
}

int glutGet(GLenum what) {
    switch (what) {
        case GLUT_ELAPSED_TIME: return elapsedMilliseconds();
        case GLUT_WINDOW_X: return state.windowX;
        case GLUT_WINDOW_Y: return state.windowY;
        case GLUT_WINDOW_WIDTH: return state.windowWidth;
        case GLUT_WINDOW_HEIGHT: return state.windowHeight;
        case GLUT_FULL_SCREEN: return state.fullScreen;
        // Queries that are not listed answer 0.
        default: return 0;
    }
}

}  // extern "C"
