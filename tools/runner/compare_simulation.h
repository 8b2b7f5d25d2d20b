#pragma once
// Synthetic result sets with a known truth, put through the comparison: how often identical
// setups are called different, and how often a real difference is found. Deterministic for
// a seed (its own generator and normal deviates, the same on every library).
#include <cstdint>

struct SimulationSetup {
    int runsPerSide = 5;
    double runNoisePercent = 4.0;    // run-to-run standard deviation of a run's frame rate
    double sceneNoisePercent = 2.0;  // each scene's own noise on top of its run's
    double truePercent = 0.0;        // B against A, the same in every scene
    int pairs = 1000;
    uint64_t seed = 1;
};

struct SimulationOutcome {
    double anyRowFlagged = 0.0;    // share of pairs with any "faster" or "slower" row
    double overallFlagged = 0.0;   // share with the overall row "faster" or "slower"
    double overallRightWay = 0.0;  // share with the overall row on the true side
};

SimulationOutcome simulateComparisons(const SimulationSetup& setup);
