/*
 * Plays the active script one tick at a time: beginTick turns two clock readings into timeStep,
 * stepScene makes a scene's start values once, then applies the first phase holding the run time
 * or moves sceneNumber on once the scene's end is passed, and animateScene calls the scene's drift
 * routines. The clock fields and take-off speed can be saved and put back so a run can be
 * replayed.
 */
#include "timeline/timeline.h"

#include "core/state.h"
#include "core/toolkit.h"

int currentTickTime = 0;
int previousTickTime = 0;
int runStartTime = 0;
float takeoffSpeed = 0;

namespace {

// Never null: setActiveScript falls back to filmScript.
const FilmScript* activeScript = &filmScript;

void applyPhase(const Phase& phase) {
    // Assignments come first, so a field both assigned and rated in one phase would restart from
    // the assigned value each tick.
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

}  // namespace

void applyAssignments(const std::vector<Assignment>& assignments) {
    for (const Assignment& a : assignments) {
        for (int i = 0; i < a.count; ++i) a.floats[i] = a.values[i];
        if (a.flag != nullptr) *a.flag = a.flagValue;
    }
}

void resetTimeline() { restoreTimeline({0, 0, 0, 0}); }

TimelineState saveTimeline() { return {currentTickTime, previousTickTime, runStartTime, takeoffSpeed}; }

void restoreTimeline(const TimelineState& saved) {
    currentTickTime = saved.currentTickTime;
    previousTickTime = saved.previousTickTime;
    runStartTime = saved.runStartTime;
    takeoffSpeed = saved.takeoffSpeed;
}

int runTime() { return elapsedMilliseconds() - runStartTime; }

void setActiveScript(const FilmScript* script) { activeScript = script != nullptr ? script : &filmScript; }

const SceneDrawing& sceneDrawing(int scene) {
    if (scene < 1 || scene > int(activeScript->size())) return kNothingDrawn;
    return (*activeScript)[size_t(scene - 1)].drawing;
}

SceneStep stepScene(int scene) {
    const SceneScript& current = (*activeScript)[size_t(scene - 1)];
    if (sceneReady == 0) {
        applyAssignments(current.setup);
        if (current.setupExtra != nullptr) current.setupExtra();
        sceneReady = 1;
    }
    for (const Phase& phase : current.phases) {
        if (phaseHolds(phase)) {
            applyPhase(phase);
            return SceneStep::Continues;
        }
    }
    // A tick where no phase holds and t has not passed endTime does nothing, for example t exactly
    // on a shared bound such as 7500 in scene 1.
    if (!(runTime() > current.endTime)) return SceneStep::Continues;
    if (scene < int(activeScript->size())) {
        sceneNumber = scene + 1;
        sceneReady = 0;
        return SceneStep::NextScene;
    }
    return SceneStep::FilmOver;
}

void animateScene(int scene) {
    for (void (*animate)() : (*activeScript)[size_t(scene - 1)].animations) animate();
}

bool sceneInFilm(int scene) { return scene >= 1 && scene <= int(activeScript->size()); }

void beginTick() {
    previousTickTime = currentTickTime;
    currentTickTime = elapsedMilliseconds();
    timeStep = currentTickTime - previousTickTime;
}
