#pragma once
// The benches play the film through the program's own stepped driver (startSteppedRun and
// stepFilmTo in app/offscreen.h) at the resolution the program starts with.
#include "app/offscreen.h"
#include "core/film_length.h"
#include "core/resolutions.h"

constexpr int kBenchWidth = resolutionTable[kStartResolutionIndex].width;
constexpr int kBenchHeight = resolutionTable[kStartResolutionIndex].height;

// Run time halfway through a scene (1..kSceneCount), ms.
constexpr int sceneMiddleMs(int scene) {
    const int start = scene > 1 ? kSceneEndMs[scene - 2] : 0;
    return (start + kSceneEndMs[scene - 1]) / 2;
}
