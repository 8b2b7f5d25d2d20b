#pragma once
// Synthetic result sets with a known truth, put through the comparison: how often identical
// setups are called different, how often a real difference is found, how often the overall
// interval holds the truth and how often --fail-if-slower fails. Deterministic for a seed
// (its own generator and normal deviates, the same on every library).
#include <cstdint>

struct SimulationSetup {
    int runsPerSide = 5;
    double runNoisePercent = 4.0;    // run-to-run standard deviation of a run's frame rate
    double sceneNoisePercent = 2.0;  // each scene's own noise on top of its run's
    double truePercent = 0.0;        // B against A, in every scene (or in changedScene alone)
    int changedScene = 0;            // 1..9: only this scene changes; 0: all of them
    double driftPercentPerRun = 0.0; // each run this much slower than the one before it
    bool interleaved = false;        // one A/B session in ABBA order, compared pair by pair;
                                     // otherwise all runs of A, then all of B
    int stalledRun = 0;              // 1..runsPerSide: this run of A plays at half speed
    double gatePercent = -1.0;       // >= 0: --fail-if-slower at this percent as well
    int pairs = 1000;
    uint64_t seed = 1;
};

struct SimulationOutcome {
    double anyRowFlagged = 0.0;    // share of pairs with any "faster" or "slower" row
    double overallFlagged = 0.0;   // share with the overall row "faster" or "slower"
    double overallRightWay = 0.0;  // share with the overall row on the true side
    double sceneRightWay = 0.0;    // share with changedScene's row on the true side
    double overallCovered = 0.0;   // share whose overall interval holds the true difference
    double gateFailed = 0.0;       // share where the gate fails (exit status 3)
    double meanDifference = 0.0;   // the overall row's difference (%), averaged
};

SimulationOutcome simulateComparisons(const SimulationSetup& setup);

// --until-precise on both sides of a comparison: each side's runs taken as the rule says
// (planned from a pilot, or the old rule that stopped once the median's interval was narrow
// enough), then compared on the overall row alone.
struct PreciseSetup {
    double runNoisePercent = 4.0;
    double precisePercent = 2.0;  // --until-precise P
    int mostRuns = 30;            // --repeat N
    bool planned = true;          // false: stop as soon as the interval is within +-P
    double truePercent = 0.0;
    int pairs = 1000;
    uint64_t seed = 1;
};

struct PreciseOutcome {
    double overallFlagged = 0.0;  // share of comparisons with the overall row faster or slower
    double overallCovered = 0.0;  // share whose interval holds the true difference
    double precise = 0.0;         // share of sides whose median interval ended within +-P
    double meanRuns = 0.0;        // runs a side, the pilot's included, on average
};

PreciseOutcome simulateUntilPrecise(const PreciseSetup& setup);
