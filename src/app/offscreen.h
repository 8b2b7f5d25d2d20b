#pragma once
// The film without a window system: a benchmark run on an off-screen surface, and film
// moments reached by stepping the clock in exact timeline ticks.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/offscreen_context.h"

struct OffscreenSettings {
    int width = 800;   // px
    int height = 600;  // px
    int device = kFirstGpuDevice;
};

// Installs the off-screen toolkit for a surface of this size: window queries answer the
// surface's size, a frame ends with glFinish, timers run from its own queue. Its clock is the
// monotonic one, or, when stepped, the value last given to setSteppedClock.
void useOffscreenToolkit(int width, int height, bool stepped);
void setSteppedClock(int ms);
// Runs the timers due now; false when a timer could not be set (the queue was full).
bool runDueTimers();
// True once the frame routine has asked for another frame, cleared by the call.
bool takeRedisplay();

// The GL state and every picture, once for a context.
void prepareOffscreenFilm();
// What a click on the benchmark button does: the timeline's and the counter's timers set,
// the run's size chosen, the film's first scene next.
void startOffscreenRun(int width, int height);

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

// Two moments in each scene of the film, a quarter and three quarters through it. They lie
// far enough apart that no moment's frame-rate counter (the frames of the last whole second
// of run time) holds the frame of the moment before.
std::vector<FilmMoment> filmMoments();

// Rows of 8-bit RGB, top row first.
using Frame = std::vector<uint8_t>;

// Steps a benchmark run in exact ticks on a stepped clock and hands over the frame drawn at
// each moment, in order. Needs a current context of width x height.
void renderFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                       const std::function<void(const FilmMoment&, const Frame&)>& take);
// The same on a context that prepareOffscreenFilm has readied already.
void stepFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                     const std::function<void(const FilmMoment&, const Frame&)>& take);
