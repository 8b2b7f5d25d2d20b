#pragma once
// Scene scripts as data: start values set once per scene, then timed phases of
// assignments and rates, walked by the timeline's one interpreter.
#include <climits>
#include <vector>

// Sets one to three consecutive floats (a component or a whole x, y, z group), or a flag.
struct Assignment {
    float* floats;
    int count;
    float values[3];
    int* flag;
    int flagValue;
};

inline Assignment setXyz(float* group, float x, float y, float z) { return {group, 3, {x, y, z}, nullptr, 0}; }
inline Assignment setValue(float* field, float value) { return {field, 1, {value, 0, 0}, nullptr, 0}; }
inline Assignment setFlag(int* field, int value) { return {nullptr, 0, {0, 0, 0}, field, value}; }

// field += perMs * timeStep, in double precision, stored back as float.
struct Rate {
    float* field;
    double perMs;
};

// Run-time bound of a phase that has none (only the first phase of the film).
constexpr int kNoLowerBound = INT_MIN;

// Applies while from < t < to (open interval, t = run time in ms).
struct Phase {
    int from;
    int to;
    std::vector<Assignment> assignments;  // made on every tick of the phase, before the rates
    std::vector<Rate> rates;              // applied in order
    void (*motion)();                     // motion that is not a constant rate, after the assignments
};

// When a scene's object is drawn: never, only once the scene is set up, or always.
enum Shown { kNever, kWhenReady, kAlways };

// What a frame draws in a scene: the plain sky, the runway, the terrain, the cloud sky,
// the fighter and the bomber.
struct SceneDrawing {
    Shown sky1, runway, terrain, sky2, draken, tu95;
};

// The menus draw none of them.
constexpr SceneDrawing kNothingDrawn = {kNever, kNever, kNever, kNever, kNever, kNever};

struct SceneScript {
    int endTime;                       // the scene is over on the first tick with t past it
    SceneDrawing drawing;              // what each frame of the scene draws
    std::vector<Assignment> setup;     // start values, on the scene's first tick
    void (*setupExtra)();              // set-up work beyond plain values, after them
    std::vector<Phase> phases;         // tested in order; the first that holds t applies
    std::vector<void (*)()> animations;  // called on every tick of the scene, in order
};

using FilmScript = std::vector<SceneScript>;  // scenes 1..n at indices 0..n-1

// Whether an object with that row entry is drawn, given sceneReady.
constexpr bool isShown(Shown when, int ready) { return when == kAlways || (when == kWhenReady && ready == 1); }

// Makes the start values of a scene.
void applyAssignments(const std::vector<Assignment>& assignments);

// The scenes of the film, in order.
extern const FilmScript filmScript;
