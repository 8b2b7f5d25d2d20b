#pragma once
// The film without a window system: a benchmark run on an off-screen surface, and film
// moments reached by stepping the clock in exact timeline ticks.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/resolutions.h"
#include "platform/offscreen_context.h"

struct OffscreenSettings {
    int width = resolutionTable[kStartResolutionIndex].width;    // px
    int height = resolutionTable[kStartResolutionIndex].height;  // px
    int device = kFirstGpuDevice;
    SurfaceChoice surface = SurfaceChoice::kAuto;
    int momentsPerScene = 2;  // for --validate and --moments
};

constexpr int kMaxMomentsPerScene = 100;


// Installs the off-screen toolkit for a surface of this size: window queries answer the
// surface's size, a frame ends with glFinish, timers run from its own queue. Its clock is the
// monotonic one, or, when stepped, the value last given to setSteppedClock.
void useOffscreenToolkit(int width, int height, bool stepped);
void setSteppedClock(int ms);
// Whether the off-screen toolkit last installed runs on the stepped clock.
bool offscreenClockStepped();
// Runs the timers due now; false when a timer could not be set (the queue was full).
bool runDueTimers();
// True once the frame routine has asked for another frame, cleared by the call.
bool takeRedisplay();

// The GL state and every picture, once for a context.
void prepareOffscreenFilm();
// What a click on the benchmark button does: the timeline's and the counter's timers set,
// the run's size chosen, the film's first scene next.
void startOffscreenRun(int width, int height);

// One run of the film in exact timeline ticks on the stepped clock, started as a person
// starts it: from the program's start values, a frame of the main menu, then the click on
// the benchmark button (the first tick starts the run at 0 ms). Validation, the stress
// checks, the benches and the tests step the film through these two. Needs a current
// context of width x height that prepareOffscreenFilm has readied.
void startSteppedRun(int width, int height);
// Ticks the run up to run time runMs (ms after the run started); never backwards.
void stepFilmTo(int runMs);

// Plays one benchmark run of the film as the windowed program would after a click on the
// benchmark button, appends its record to score.txt and prints the renderer and the score.
// Returns the exit status.
int runOffscreenBenchmark(const OffscreenSettings& settings);

// Prints the EGL devices, one a line. Returns the exit status.
int listDevices();

struct FilmMoment {
    int scene;      // 1..9
    int runTimeMs;  // ms after the run started, a multiple of the tick period
};

// perScene moments in each scene of the film, evenly spread (two: a quarter and three
// quarters through it). None falls on a whole second of run time, so the frame a tick
// before a moment is counted in the same second as the moment's own and the moment's
// frame-rate counter stays empty.
std::vector<FilmMoment> filmMoments(int perScene = 2);

// "scene2-013000ms": the stem of a moment's picture files.
std::string momentName(const FilmMoment& moment);

// Rows of 8-bit RGB, top row first.
using Frame = std::vector<uint8_t>;

// Hands over the frame drawn at each moment, in the order given. Each moment is drawn as a
// real run reaches it: from the program's start values, a menu frame, the click that starts
// the run, the timeline stepped in exact ticks on a stepped clock, and the frame a tick
// before the moment (which leaves the blend function and hands over the light position the
// moment's frame is lit with). Each call sets start-up's GL state and loads the pictures
// first. Needs a current context of width x height.
void renderFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                       const std::function<void(const FilmMoment&, const Frame&)>& take);
// The same on a context that prepareOffscreenFilm has readied already.
void stepFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                     const std::function<void(const FilmMoment&, const Frame&)>& take);
