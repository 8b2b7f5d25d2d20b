#pragma once
// The film played on the off-screen toolkit's stepped clock for the benches: exact 5 ms
// ticks, whatever the drawing costs.
#include "app/offscreen.h"
#include "app/tick.h"
#include "timeline/timeline.h"

constexpr int kBenchWidth = 800;
constexpr int kBenchHeight = 600;
constexpr int kClick = 1000;  // ms on the stepped clock

inline int steppedMs = 0;

inline void setClock(int ms) {
    steppedMs = ms;
    setSteppedClock(ms);
}

// Ticks every 5 ms of run time up to runTime.
inline void playTo(int runTime) {
    for (int t = steppedMs - kClick + 5; t <= runTime; t += 5) {
        setClock(kClick + t);
        timelineTick(0);
    }
}
