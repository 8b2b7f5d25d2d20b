#pragma once
// The 5 ms timer that measures time, lets the menus act and plays the scenes.
#include "timeline/script.h"

constexpr int kTickPeriodMs = 5;

// ---- Timeline state (not shared with the other subsystems) ----
extern int currentTickTime;   // ms, elapsed-time reading of the current tick
extern int previousTickTime;  // ms, the same reading of the previous tick
extern int runStartTime;      // ms, elapsed time when scene 1 set its start values
extern float takeoffSpeed;    // ground speed of the take-off roll (scaled by 1/21 per ms)

void timelineTick(int value);

// Puts the timeline state above back to its start values (a run replayed from the start).
void resetTimeline();

// Run time in ms, read afresh from the clock.
int runTime();

// The script the timeline plays; the film unless a test installs another one.
void setActiveScript(const FilmScript* script);

// What a frame draws in the given scene of the active script; nothing in the menus (0) or
// for a number outside the script.
const SceneDrawing& sceneDrawing(int scene);
