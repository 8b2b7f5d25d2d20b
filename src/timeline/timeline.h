#pragma once
// The film: scene scripts played tick by tick against the run's clock.
#include "timeline/script.h"

constexpr int kTickPeriodMs = 5;

// ---- Timeline state (not shared with the other subsystems) ----
extern int currentTickTime;   // ms, elapsed-time reading of the current tick
extern int previousTickTime;  // ms, the same reading of the previous tick
extern int runStartTime;      // ms, elapsed time when scene 1 set its start values
extern float takeoffSpeed;    // ground speed of the take-off roll (scaled by 1/21 per ms)

// Reads the clock for the tick: previousTickTime, currentTickTime and timeStep.
void beginTick();

// What one step of a scene did.
enum class SceneStep {
    Continues,  // a phase held, or the scene is not over yet
    NextScene,  // the scene was over; sceneNumber is the next one
    FilmOver,   // the last scene was over: the run ends
};

// One tick of a scene of the active script: its start values on its first tick, then the
// phase that holds, or the move on once it is over.
SceneStep stepScene(int scene);
// The scene's per-tick animations; after the step, and after the run's end when it ended.
void animateScene(int scene);
// True for a scene number the active script plays (1 to its length).
bool sceneInFilm(int scene);

// Puts the timeline state above back to its start values (a run replayed from the start).
void resetTimeline();
// The timeline state above, to put back later (the windowed stress run's checks replay the
// film between passes).
struct TimelineState {
    int currentTickTime, previousTickTime, runStartTime;
    float takeoffSpeed;
};
TimelineState saveTimeline();
void restoreTimeline(const TimelineState& saved);

// Run time in ms, read afresh from the clock.
int runTime();

// The script the timeline plays; the film unless a test installs another one.
void setActiveScript(const FilmScript* script);

// What a frame draws in the given scene of the active script; nothing in the menus (0) or
// for a number outside the script.
const SceneDrawing& sceneDrawing(int scene);
