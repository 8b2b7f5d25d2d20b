// What the comparison's verdicts are worth, measured: synthetic result sets with a known
// truth (fixed seeds, 4 % run-to-run noise unless said) through the real comparison code.
#include <gtest/gtest.h>

#include "compare_simulation.h"
#include "significance.h"

namespace {

// 1200 pairs: a share's standard error is 0.6 % at 5 % and 1.2 % at 80 %; the bench measures
// the same on 4000.
constexpr int kPairs = 1200;

SimulationOutcome simulate(SimulationSetup setup, uint64_t seed) {
    setup.pairs = kPairs;
    setup.seed = seed;
    return simulateComparisons(setup);
}

TEST(CompareSimulation, IdenticalSetupsFlagAnyRowInAboutFivePercentOfPairs) {
    const struct {
        int runs;
        bool interleaved;
    } cases[] = {{3, false}, {5, false}, {10, false}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.runs) + " runs a side" + (c.interleaved ? ", one A/B session" : ""));
        SimulationSetup setup;
        setup.runsPerSide = c.runs;
        setup.interleaved = c.interleaved;
        const SimulationOutcome same = simulate(setup, 19 + uint64_t(c.runs) + (c.interleaved ? 100 : 0));
        // At most about 5 %: three standard errors above it.
        EXPECT_LE(same.anyRowFlagged, 0.065);
        // Not so cautious that it never speaks.
        EXPECT_GE(same.anyRowFlagged, 0.02);
        // The printed interval, at its row's tested level, holds the truth.
        EXPECT_GE(same.overallCovered, 0.94);
    }
}

// The conditions a driver engineer meets: how often the overall row, a changed scene's row or
// the gate come out as they should, with the bounds each must keep.
TEST(CompareSimulation, VerdictsUnderDriftStallsAndOneScene) {
    const struct {
        const char* name;
        SimulationSetup setup;
        double leastRightWay, mostFlagged, leastScene, leastCovered;
    } cases[] = {
        {"B 10 % faster", {5, 4, 2, 10}, 0.80, 1, 0, 0.94},
        {"B 10 % slower", {5, 4, 2, -10}, 0.80, 1, 0, 0.94},
        // 1 % per run over two sides of five runs is a 5 % gap between them unless interleaved.
        {"1 %/run drift, identical, A/B session", {5, 1, 0.5, 0, 0, 1.0, true}, 0, 0.065, 0, 0.94},
        {"1 %/run drift, identical, 4 % noise, A/B session", {5, 4, 2, 0, 0, 1.0, true}, 0, 0.065, 0, 0.94},
        {"a run of A at half speed, B 5 % slower", {10, 4, 2, -5, 0, 0, false, 3}, 0.50, 1, 0, 0.94},
        {"scene 4 alone 20 % slower", {5, 4, 2, -20, 4}, 0, 1, 0.80, 0.94},
        {"scene 1 alone 20 % slower", {5, 4, 2, -20, 1}, 0, 1, 0.80, 0.94},
    };
    uint64_t seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulationOutcome o = simulate(c.setup, ++seed);
        EXPECT_GE(o.overallRightWay, c.leastRightWay);
        EXPECT_LE(o.anyRowFlagged, c.mostFlagged);
        EXPECT_GE(o.sceneRightWay, c.leastScene);
        EXPECT_GE(o.overallCovered, c.leastCovered);
    }
    // Without interleaving the drift is read as a slowdown; with it, it cancels.
    SimulationSetup drift{5, 1, 0.5, 0, 0, 1.0, false};
    EXPECT_GE(simulate(drift, 60).overallFlagged, 0.5);
    // The stall does not swing the difference: B's true -5 % is what is printed, on average.
    SimulationSetup stall{10, 4, 2, -5, 0, 0, false, 3};
    EXPECT_NEAR(simulate(stall, 61).meanDifference, -5.0, 0.6);
}

TEST(CompareSimulation, TheGateFailsOnRealSlowdownsOnly) {
    const struct {
        double gate, truth;
        int scene;
        double least, most;
    } cases[] = {
        {1, 0, 0, 0, 0.03},      // identical setups
        {3, 0, 0, 0, 0.02},
        {3, -1, 0, 0, 0.05},     // under the gate
        {3, -10, 0, 0.78, 1},    // far past it
        {3, -20, 4, 0.70, 1},    // one scene's regression
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("gate " + std::to_string(c.gate) + ", B " + std::to_string(c.truth) + " % in scene " +
                     std::to_string(c.scene));
        SimulationSetup setup;
        setup.gatePercent = c.gate;
        setup.truePercent = c.truth;
        setup.changedScene = c.scene;
        const double failed = simulate(setup, 70 + uint64_t(-c.truth)).gateFailed;
        EXPECT_GE(failed, c.least);
        EXPECT_LE(failed, c.most);
    }
}

// The runs a side that "no clear difference" advises do find the difference about 4 times in 5.
TEST(CompareSimulation, TheAdvisedNumberOfRunsFindsTheDifference) {
    for (double percent : {5.0, 10.0}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        SimulationSetup setup;
        setup.truePercent = percent;
        // The overall row's own noise: the run's 4 % and the scenes' 2 % averaged over the film.
        setup.runsPerSide = runsPerSideToFind(percent, 0.041, 0.041, 1000, 0.8 * kSignificance);
        ASSERT_GE(setup.runsPerSide, 3);
        const double found = simulate(setup, 23).overallRightWay;
        EXPECT_GE(found, 0.77);
        EXPECT_LE(found, 0.95) << "far more than it asked for";
    }
}

}  // namespace
