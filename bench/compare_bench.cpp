// Figures, not tests: how often --compare calls identical setups different (false alarms),
// how often it finds a real difference (power), how often its overall interval holds the
// truth (coverage) and how often --fail-if-slower fails, on synthetic result sets with a
// known truth, through the runner's own comparison. An argument sets the pairs per row.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "compare_simulation.h"
#include "significance.h"

namespace {

// Pairs of result sets per simulated row, 4000 by default; the first argument sets it, never below
// 100.
int gPairs = 4000;

// Takes the setup by value and overrides only pairs and seed, so a row's outcome depends just on
// the fields the caller set and the seed it passes.
SimulationOutcome run(SimulationSetup setup, uint64_t seed) {
    setup.pairs = gPairs;
    setup.seed = seed;
    return simulateComparisons(setup);
}

// Prints the outcome's fractions as percentages in the column order of the header printed before
// the conditions; the mean difference is printed as it comes, signed.
void row(const char* name, const SimulationSetup& setup, uint64_t seed) {
    const SimulationOutcome o = run(setup, seed);
    std::printf("%-58s %7.1f %% %7.1f %% %7.1f %% %7.1f %% %7.1f %% %+8.2f %%\n", name, 100 * o.anyRowFlagged,
                100 * o.overallRightWay, 100 * o.sceneRightWay, 100 * o.overallCovered, 100 * o.gateFailed,
                o.meanDifference);
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument gives 0 from atoi, which the max raises to 100.
    if (argc > 1) gPairs = std::max(100, std::atoi(argv[1]));
    std::printf("4 %% run-to-run noise (2 %% more per scene) unless said, %d pairs of result sets each\n\n", gPairs);
    std::printf("runs a side  any row flagged, identical  overall flagged, identical  found 2 %%  found 5 %%  found 10 %%  "
                "interval holds 0\n");
    // The four simulations of a row share the seed 1000 + runs, so they differ only in
    // truePercent: 0 for the identical columns, then 2, 5 and 10.
    for (int runs : {3, 5, 10, 20}) {
        SimulationSetup setup;
        setup.runsPerSide = runs;
        const SimulationOutcome same = run(setup, 1000 + uint64_t(runs));
        double found[3] = {};
        const double truths[3] = {2.0, 5.0, 10.0};
        for (int i = 0; i < 3; ++i) {
            setup.truePercent = truths[i];
            found[i] = run(setup, 1000 + uint64_t(runs)).overallRightWay;
        }
        // The last column is the identical setup's overall coverage, the truth there being a
        // difference of 0.
        std::printf("%11d  %25.1f %%  %25.1f %%  %7.1f %%  %7.1f %%  %8.1f %%  %14.1f %%\n", runs,
                    100 * same.anyRowFlagged, 100 * same.overallFlagged, 100 * found[0], 100 * found[1],
                    100 * found[2], 100 * same.overallCovered);
    }

    std::printf("\nConditions, 5 runs a side (pairs in an A/B session)\n");
    std::printf("%-58s %9s %9s %9s %9s %9s %10s\n", "", "any row", "overall", "scene", "covered", "gate", "mean diff");
    std::printf("%-58s %9s %9s %9s %9s %9s %10s\n", "", "flagged", "right", "right", "", "fails", "printed");
    // The one setup is reused: s = {} resets every field before a new group, while rows without a
    // reset keep the fields before them, e.g. the ABBA row after the drift row keeps its drift and
    // noise and only adds interleaving.
    SimulationSetup s;
    row("identical", s, 1);
    s.truePercent = 10.0;
    row("B 10 % faster", s, 2);
    s = {};
    s.driftPercentPerRun = 1.0;
    s.runNoisePercent = 1.0;
    s.sceneNoisePercent = 0.5;
    row("identical, 1 %/run drift, 1 % noise, A then B", s, 3);
    s.interleaved = true;
    row("identical, 1 %/run drift, 1 % noise, A/B session (ABBA)", s, 4);
    s = {};
    s.driftPercentPerRun = 1.0;
    row("identical, 1 %/run drift, 4 % noise, A then B", s, 5);
    s.interleaved = true;
    row("identical, 1 %/run drift, 4 % noise, A/B session (ABBA)", s, 6);
    // Back to A then B, keeping the 1 % drift, now with B 3 % faster.
    s.interleaved = false;
    s.truePercent = 3.0;
    row("B 3 % faster, 1 %/run drift, 4 % noise, A then B", s, 7);
    s.interleaved = true;
    row("B 3 % faster, 1 %/run drift, 4 % noise, A/B session", s, 8);
    s = {};
    s.interleaved = true;
    row("identical, A/B session, no drift", s, 9);
    s.truePercent = 10.0;
    row("B 10 % faster, A/B session, no drift", s, 10);
    s = {};
    s.stalledRun = 3;
    row("identical, one run of A at half speed", s, 11);
    s.truePercent = -5.0;
    row("B 5 % slower, one run of A at half speed", s, 12);
    // Six rows, scenes 1, 4 and 9 each at 3 and 5 runs a side, only that scene 20 % slower; the
    // seed 20 + scene * 10 + runs gives, e.g., 63 for scene 4 at 3 runs.
    for (int scene : {1, 4, 9}) {
        for (int runs : {3, 5}) {
            s = {};
            s.changedScene = scene;
            s.truePercent = -20.0;
            s.runsPerSide = runs;
            const std::string name = "scene " + std::to_string(scene) + " alone 20 % slower, " + std::to_string(runs) +
                                     " runs a side";
            row(name.c_str(), s, 20 + uint64_t(scene * 10 + runs));
        }
    }

    std::printf("\n--fail-if-slower PCT, 5 runs a side\n");
    // Each entry: the gate percent, the true percent (negative is slower) and the changed scene, 0
    // when the change is not given to one scene.
    const struct {
        double gate, truth;
        int scene;
    } gates[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, -1, 0}, {3, -2, 0}, {3, -5, 0}, {3, -10, 0}, {0, -10, 0},
                 {3, -20, 4}};
    for (const auto& g : gates) {
        s = {};
        s.gatePercent = g.gate;
        s.truePercent = g.truth;
        s.changedScene = g.scene;
        char name[100];
        // %g prints 3 as "3"; %%%s prints a literal percent sign and then the scene suffix when
        // scene is non-zero.
        std::snprintf(name, sizeof name, "PCT %g, B %g %%%s", g.gate, g.truth, g.scene ? " in scene 4 alone" : "");
        // Seed 50 + gate * 10 - truth: gate 3 with B 10 % slower gives 50 + 30 + 10 = 90.
        row(name, s, 50 + uint64_t(g.gate * 10 - g.truth));
    }

    std::printf("\n--until-precise P on both sides, then compared (overall row alone)\n");
    std::printf("%-44s %10s %10s %10s %10s\n", "", "flagged", "covered", "precise", "runs");
    // Each entry: run noise, the precision P asked for, the true percent, and the most runs
    // allowed (the --repeat value in the label).
    const struct {
        double noise, percent, truth;
        int most;
    } precise[] = {{4, 2, 0, 30}, {4, 2, 5, 30}, {2, 1, 0, 30}, {4, 3, 0, 30}, {1, 0.5, 0, 30}, {4, 2, 0, 100}};
    // Every precise setup runs twice, first with planned false, then with planned true, under the
    // labels "old: until narrow" and "planned from 6".
    for (bool planned : {false, true}) {
        for (const auto& p : precise) {
            PreciseSetup setup;
            setup.runNoisePercent = p.noise;
            setup.precisePercent = p.percent;
            setup.truePercent = p.truth;
            setup.mostRuns = p.most;
            setup.planned = planned;
            setup.pairs = gPairs;
            // The sum is truncated when converted: noise 1, P 0.5 gives 90 + uint64_t(10.5) = 100.
            setup.seed = 90 + uint64_t(p.noise * 10 + p.percent + p.truth);
            const PreciseOutcome o = simulateUntilPrecise(setup);
            char name[120];
            std::snprintf(name, sizeof name, "%s, %g %% noise, P %g, B %+g %%, --repeat %d",
                          planned ? "planned from 6" : "old: until narrow", p.noise, p.percent, p.truth, p.most);
            std::printf("%-44s %8.1f %% %8.1f %% %8.1f %% %10.1f\n", name, 100 * o.overallFlagged,
                        100 * o.overallCovered, 100 * o.precise, o.meanRuns);
        }
    }

    // The truths are negative, B slower; the two 0.04 arguments are fractions, matching the 4 %
    // noise the line prints.
    std::printf("\nRuns a side the comparison's own estimate asks for, at 4 %% noise: 2 %%: %d, 5 %%: %d, 10 %%: %d\n",
                runsPerSideToFind(-2.0, 0.04, 0.04), runsPerSideToFind(-5.0, 0.04, 0.04),
                runsPerSideToFind(-10.0, 0.04, 0.04));
    return 0;
}
