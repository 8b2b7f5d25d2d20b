#pragma once
// The benches play the film through the program's own stepped driver (startSteppedRun and
// stepFilmTo in app/offscreen.h) at the resolution the program starts with.
#include <chrono>

#include "app/frame.h"
#include "app/offscreen.h"
#include "contract/film_length.h"
#include "core/gl.h"
#include "core/resolutions.h"
#include "platform/offscreen_context.h"

constexpr int kBenchWidth = resolutionTable[kStartResolutionIndex].width;
constexpr int kBenchHeight = resolutionTable[kStartResolutionIndex].height;

// Run time halfway through a scene (1..kSceneCount), ms.
constexpr int sceneMiddleMs(int scene) {
    const int start = scene > 1 ? kSceneEndMs[scene - 2] : 0;
    return (start + kSceneEndMs[scene - 1]) / 2;
}

// An off-screen context at the bench's size, current, with start-up's GL state and pictures
// and the off-screen toolkit on the stepped clock.
class BenchContext {
public:
    BenchContext() : context_(kBenchWidth, kBenchHeight) {
        glViewport(0, 0, kBenchWidth, kBenchHeight);
        useOffscreenToolkit(kBenchWidth, kBenchHeight, true);
        prepareOffscreenFilm();
    }

private:
    OffscreenContext context_;
};

// Seconds the frame routine takes for frames frames, the GL work finished before and after.
inline double secondsForFrames(int frames) {
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) displayFrame();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
