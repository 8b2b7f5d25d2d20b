#include "app/input.h"

#include "app/run_observer.h"
#include "app/score.h"
#include "core/frame_log.h"
#include "core/process.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "timeline/timeline.h"

namespace {

// The toolkit carries out a change of full screen over more than one turn of its loop, each
// with a frame: the window's place is checked a little later, and again after it was moved.
constexpr int kPlacementDelayMs = 50;
constexpr int kPlacementChecks = 20;

void schedulePlacement() {
    windowPlacementDueAt = currentTickTime + kPlacementDelayMs;
    windowPlacementChecksLeft = kPlacementChecks;
}

void abortRun() {
    if (demoMode == 0) frameLogRunEnded(true, windowWidth, windowHeight);
    menuScreen = 1;
    sceneNumber = 0;
    dozarFrameCount = 0;
    computeScoreDigits();
    if (demoMode == 0) benchmarkRunAborted();
}

void leaveFullScreenDemo() {
    resolutionIndex = kMenuResolutionIndex;
    applyResolution();
    toolkitPositionWindow(savedWindowX, savedWindowY);
    schedulePlacement();
}

void enterFullScreen() {
    resolutionIndex = kFullScreenIndex;
    applyResolution();
}

void stepResolution(int by) {
    resolutionIndex += by;
    applyResolution();
}

struct KeyRule {
    unsigned char key;
    bool (*holds)();
    void (*act)();
};

constexpr unsigned char kEscape = 27;

// Rows of one key are tried from the top; the first whose condition holds acts.
const KeyRule keyRules[] = {
    {kEscape, [] { return isFullScreen == 1 && demoMode == 0; }, abortRun},
    {kEscape, [] { return isFullScreen == 1 && demoMode == 1; }, leaveFullScreenDemo},
    {kEscape, [] { return isFullScreen == 0 && sceneNumber > 0; }, abortRun},
    {kEscape, [] { return isFullScreen == 0 && sceneNumber == 0 && menuScreen == 2; }, [] { menuScreen = 1; }},
    {kEscape, [] { return isFullScreen == 0 && sceneNumber == 0 && menuScreen == 1; }, [] { endProcess(); }},
    {'f', [] { return demoMode == 1 && isFullScreen == 0; }, enterFullScreen},
    {'f', [] { return demoMode == 1 && isFullScreen == 1; }, leaveFullScreenDemo},
    {'+', [] { return demoMode == 1 && resolutionIndex < 6 && isFullScreen == 0; }, [] { stepResolution(1); }},
    {'-', [] { return demoMode == 1 && resolutionIndex > 0 && isFullScreen == 0; }, [] { stepResolution(-1); }},
};

}  // namespace

void keyboardHandler(unsigned char key, int, int) {
    for (const KeyRule& rule : keyRules) {
        if (rule.key == key && rule.holds()) {
            rule.act();
            return;
        }
    }
}

void mouseHandler(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON) return;
    if (state == GLUT_DOWN) {
        leftButtonDown = 1;
        mouseX = x;
        mouseY = y;
        pressPending = 1;
        pendingPressX = x;
        pendingPressY = y;
    } else if (state == GLUT_UP) {
        clickHandled = 0;
        leftButtonDown = 0;
        mouseX = 0;
        mouseY = 0;
    }
}

void applyResolution() {
    if (resolutionIndex >= 0 && resolutionIndex < kResolutionCount) {
        windowWidth = resolutionTable[resolutionIndex].width;
        windowHeight = resolutionTable[resolutionIndex].height;
        toolkitReshapeWindow(windowWidth, windowHeight);
        isFullScreen = 0;
    } else if (resolutionIndex == kFullScreenIndex) {
        savedWindowX = toolkitGet(GLUT_WINDOW_X);
        savedWindowY = toolkitGet(GLUT_WINDOW_Y);
        isFullScreen = 1;
        toolkitFullScreen();
        schedulePlacement();
    }
}

void restoreMenuWindow() {
    // A full-screen window may report position 0; freeglut also says so directly (under X
    // without a window manager it reports the negated window position instead).
    if (toolkitGet(GLUT_WINDOW_X) == 0 || toolkitGet(GLUT_WINDOW_Y) == 0 || toolkitGet(GLUT_FULL_SCREEN) == 1)
        toolkitPositionWindow(savedWindowX, savedWindowY);
    windowWidth = kMenuWindowWidth;
    windowHeight = kMenuWindowHeight;
    toolkitReshapeWindow(kMenuWindowWidth, kMenuWindowHeight);
}

void placeWindowWhenDue() {
    if (windowPlacementDueAt < 0 || currentTickTime < windowPlacementDueAt) return;
    windowPlacementDueAt = -1;
    // The menus hold their own window; a run aborted meanwhile needs nothing here.
    if (sceneNumber == 0) return;
    bool settled = true;
    if (isFullScreen == 1) {
        settled = toolkitPlaceWindow(true, 0, 0, 0, 0);
    } else if (resolutionIndex >= 0 && resolutionIndex < kResolutionCount) {
        // The size the keys asked for; the frames read back whatever the toolkit made of it.
        const Resolution& size = resolutionTable[resolutionIndex];
        settled = toolkitPlaceWindow(false, savedWindowX, savedWindowY, size.width, size.height);
    }
    if (!settled && --windowPlacementChecksLeft > 0) windowPlacementDueAt = currentTickTime + kPlacementDelayMs;
}
