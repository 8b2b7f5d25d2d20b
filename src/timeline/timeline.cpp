#include "timeline/timeline.h"

#include "app/input.h"
#include "app/score.h"
#include "core/frame_log.h"
#include "core/process.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "timeline/effects.h"
#include "ui/menu.h"

int currentTickTime = 0;
int previousTickTime = 0;
int runStartTime = 0;
float takeoffSpeed = 0;

namespace {

const FilmScript* activeScript = &filmScript;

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

void applyPhase(const Phase& phase) {
    applyAssignments(phase.assignments);
    if (phase.motion != nullptr) phase.motion();
    const double step = timeStep;
    for (const Rate& rate : phase.rates) *rate.field = float(double(*rate.field) + rate.perMs * step);
}

// Each bound is compared with a fresh clock reading, so two tests may see different t.
bool phaseHolds(const Phase& phase) {
    if (phase.from != kNoLowerBound && !(phase.from < runTime())) return false;
    return runTime() < phase.to;
}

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
}

void sceneStep(const FilmScript& script, int scene) {
    const SceneScript& current = script[size_t(scene - 1)];
    if (sceneReady == 0) {
        applyAssignments(current.setup);
        if (current.setupExtra != nullptr) current.setupExtra();
        sceneReady = 1;
    }
    bool applied = false;
    for (const Phase& phase : current.phases) {
        if (phaseHolds(phase)) {
            applyPhase(phase);
            applied = true;
            break;
        }
    }
    if (!applied && runTime() > current.endTime) {
        if (scene < int(script.size())) {
            sceneNumber = scene + 1;
            sceneReady = 0;
        } else {
            endRun();
        }
    }
    for (void (*animate)() : current.animations) animate();
}

}  // namespace

void applyAssignments(const std::vector<Assignment>& assignments) {
    for (const Assignment& a : assignments) {
        for (int i = 0; i < a.count; ++i) a.floats[i] = a.values[i];
        if (a.flag != nullptr) *a.flag = a.flagValue;
    }
}

int runTime() { return elapsedMilliseconds() - runStartTime; }

void setActiveScript(const FilmScript* script) { activeScript = script != nullptr ? script : &filmScript; }

const SceneDrawing& sceneDrawing(int scene) {
    if (scene < 1 || scene > int(activeScript->size())) return kNothingDrawn;
    return (*activeScript)[size_t(scene - 1)].drawing;
}

void timelineTick(int) {
    toolkitTimer(kTickPeriodMs, timelineTick, 0);
    if (toolkitWindow() == 0) endProcess();
    previousTickTime = currentTickTime;
    currentTickTime = elapsedMilliseconds();
    timeStep = currentTickTime - previousTickTime;
    handleMenuClick();
    placeWindowWhenDue();
    const FilmScript& script = *activeScript;
    if (sceneNumber == 0) {
        idleStep();
    } else if (sceneNumber >= 1 && sceneNumber <= int(script.size())) {
        sceneStep(script, sceneNumber);
    }
}
