// Prints how long displayFrame takes in each scene of the film, drawn offscreen at
// 800 x 600 with the program's own pictures, and how long a timeline tick takes.
//   build/dozar_bench [frames per scene]     (run from build/, where textures/ is)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/frame.h"
#include "app/offscreen.h"
#include "app/score.h"
#include "app/startup.h"
#include "app/tick.h"
#include "core/resolutions.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "platform/offscreen_context.h"
#include "stepped_film.h"
#include "timeline/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsPerFrame(int frames) {
    for (int i = 0; i < 3; ++i) displayFrame();
    return secondsForFrames(frames) * 1000.0 / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 40;
    const BenchContext context;

    std::printf("Frame time at %d x %d on %s, %d frames each\n", kBenchWidth, kBenchHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames);
    std::printf("%-10s %10s %10s\n", "scene", "ms/frame", "frames/s");
    const double menu = millisecondsPerFrame(frames);
    std::printf("%-10s %10.2f %10.1f\n", "menu", menu, 1000.0 / menu);

    startSteppedRun(kBenchWidth, kBenchHeight);
    double total = 0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        stepFilmTo(sceneMiddleMs(scene));
        const double ms = millisecondsPerFrame(frames);
        total += ms;
        std::printf("scene %-4d %10.2f %10.1f\n", sceneNumber, ms, 1000.0 / ms);
    }
    std::printf("%-10s %10.2f %10.1f\n", "mean", total / kSceneCount, 1000.0 * kSceneCount / total);

    // The whole film's ticks (and the counter's timer), without drawing.
    startSteppedRun(kBenchWidth, kBenchHeight);
    const auto start = Clock::now();
    stepFilmTo(kFilmLengthMs);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int ticks = kFilmLengthMs / kTickPeriodMs;
    std::printf("timeline: %d ticks in %.2f ms, %.0f ns per tick\n", ticks, seconds * 1000, seconds * 1e9 / ticks);

    // What the off-screen front end adds to each frame: its loop's check of the timer queue
    // and of the redisplay flag, with two timers waiting as in a run.
    useOffscreenToolkit(kBenchWidth, kBenchHeight, true);
    toolkitTimer(5, timelineTick, 0);
    toolkitTimer(1000, fpsTimerTick, 0);
    constexpr int kLoops = 1000000;
    int redisplays = 0;
    const auto loopStart = Clock::now();
    for (int i = 0; i < kLoops; ++i) {
        runDueTimers();
        redisplays += takeRedisplay() ? 1 : 0;
    }
    const double loopNs = std::chrono::duration<double, std::nano>(Clock::now() - loopStart).count() / kLoops;
    std::printf("off-screen loop: %.1f ns per frame besides drawing (%d redisplays)\n", loopNs, redisplays);
    return 0;
}
