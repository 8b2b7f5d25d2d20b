// Figures, not tests: how often --compare calls identical setups different (false alarms)
// and how often it finds a real difference (power), on synthetic result sets with 4 %
// run-to-run noise, through the runner's own comparison.
#include <cstdio>

#include "compare_simulation.h"
#include "significance.h"

int main() {
    const int kPairs = 4000;
    std::printf("4 %% run-to-run noise (2 %% more per scene), %d pairs of result sets each\n\n", kPairs);
    std::printf("runs a side  any row flagged, identical  overall flagged, identical  found 2 %%  found 5 %%  found 10 %%\n");
    for (int runs : {3, 5, 10, 20}) {
        SimulationSetup setup;
        setup.runsPerSide = runs;
        setup.pairs = kPairs;
        setup.seed = 1000 + uint64_t(runs);
        const SimulationOutcome same = simulateComparisons(setup);
        double found[3] = {};
        const double truths[3] = {2.0, 5.0, 10.0};
        for (int i = 0; i < 3; ++i) {
            setup.truePercent = truths[i];
            found[i] = simulateComparisons(setup).overallRightWay;
        }
        std::printf("%11d  %25.1f %%  %25.1f %%  %7.1f %%  %7.1f %%  %8.1f %%\n", runs, 100 * same.anyRowFlagged,
                    100 * same.overallFlagged, 100 * found[0], 100 * found[1], 100 * found[2]);
    }
    std::printf("\nRuns a side the comparison's own estimate asks for, at 4 %% noise: 2 %%: %d, 5 %%: %d, 10 %%: %d\n",
                runsPerSideToFind(2.0, 0.04, 0.04), runsPerSideToFind(5.0, 0.04, 0.04),
                runsPerSideToFind(10.0, 0.04, 0.04));
    return 0;
}
