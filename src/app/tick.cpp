#include "app/tick.h"

#include "app/input.h"
#include "app/run_observer.h"
#include "app/score.h"
#include "core/frame_log.h"
#include "core/process.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "timeline/effects.h"
#include "timeline/timeline.h"
#include "ui/menu.h"

namespace {

void carryOut(MenuRequest request) {
    switch (request) {
        case MenuRequest::StartRun:
            applyResolution();
            if (demoMode == 0) benchmarkRunStarted();
            break;
        case MenuRequest::Quit:
            endProcess();
        case MenuRequest::Nothing:
            break;
    }
}

// The menus between runs: the camera at rest, the menu window and light, the idle dial.
void idleStep() {
    for (float* group : {cameraPos, cameraRot, sceneryRot, sceneryPos})
        group[0] = group[1] = group[2] = 0;
    isFullScreen = 0;
    demoMode = 0;
    sceneReady = 0;
    restoreMenuWindow();
    setMenuLight();
    spinIdleNeedles();
}

// A demo run plays the film again; a benchmark run ends with its record and the result dial.
void endRun() {
    if (demoMode == 1) {
        sceneNumber = 1;
        menuScreen = 0;
        sceneReady = 0;
        return;
    }
    // Before the record, so that the log is whole once score.txt shows the run's end.
    frameLogRunEnded(false, windowWidth, windowHeight);
    setResultNeedles();
    sceneNumber = 0;
    menuScreen = 1;
    sceneReady = 0;
    writeScoreFile();
    computeScoreDigits();
    benchmarkRunEnded();
}

}  // namespace

void handleMenuClick() { carryOut(takeMenuPress()); }

void startFilm(int demo) { carryOut(playFilm(demo)); }

void timelineTick(int) {
    toolkitTimer(kTickPeriodMs, timelineTick, 0);
    if (toolkitWindow() == 0) endProcess();
    beginTick();
    handleMenuClick();
    placeWindowWhenDue();
    if (sceneNumber == 0) {
        idleStep();
    } else if (sceneInFilm(sceneNumber)) {
        const int scene = sceneNumber;
        if (stepScene(scene) == SceneStep::FilmOver) endRun();
        animateScene(scene);
    }
}
