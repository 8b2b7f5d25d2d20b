// What the comparison's verdicts are worth, measured: synthetic result sets with a known
// truth (fixed seeds, 4 % run-to-run noise) through the real comparison code.
#include <gtest/gtest.h>

#include "compare_simulation.h"
#include "significance.h"

namespace {

// 2000 pairs: a share's standard error is 0.5 % at 5 % and 0.9 % at 80 %.
constexpr int kPairs = 2000;

TEST(CompareSimulation, IdenticalSetupsFlagAnyRowInAboutFivePercentOfPairs) {
    for (int runs : {3, 5, 10}) {
        SCOPED_TRACE(std::to_string(runs) + " runs a side");
        SimulationSetup setup;
        setup.runsPerSide = runs;
        setup.pairs = kPairs;
        setup.seed = 19 + uint64_t(runs);
        const SimulationOutcome same = simulateComparisons(setup);
        // At most about 5 %: three standard errors above it.
        EXPECT_LE(same.anyRowFlagged, 0.065);
        // Not so cautious that it never speaks: the overall row alone uses its 5 %.
        EXPECT_GE(same.overallFlagged, 0.035);
    }
}

TEST(CompareSimulation, ARealTenPercentIsFoundAtFiveRunsASide) {
    SimulationSetup setup;
    setup.runsPerSide = 5;
    setup.truePercent = 10.0;
    setup.pairs = kPairs;
    setup.seed = 7;
    EXPECT_GE(simulateComparisons(setup).overallRightWay, 0.80);
    setup.truePercent = -10.0;
    EXPECT_GE(simulateComparisons(setup).overallRightWay, 0.80);
}

// The runs a side that "no clear difference" advises do find the difference about 4 times in 5.
TEST(CompareSimulation, TheAdvisedNumberOfRunsFindsTheDifference) {
    for (double percent : {5.0, 10.0}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        SimulationSetup setup;
        setup.runNoisePercent = 4.0;
        setup.truePercent = percent;
        setup.runsPerSide = runsPerSideToFind(percent, 0.04, 0.04);
        ASSERT_GE(setup.runsPerSide, 3);
        setup.pairs = kPairs;
        setup.seed = 23;
        const double found = simulateComparisons(setup).overallRightWay;
        EXPECT_GE(found, 0.77);
        // One run fewer falls short of the 80 %.
        setup.runsPerSide -= 1;
        if (setup.runsPerSide >= 3) {
            EXPECT_LT(simulateComparisons(setup).overallRightWay, 0.83);
        }
    }
}

}  // namespace
