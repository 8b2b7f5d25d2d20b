// Figures, not tests: how often the history's change points are false on flat series and
// how often a real step is found near its place, on synthetic series of 100 results, through
// the runner's own change-point code.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "change_points.h"

namespace {

// Builds n values around 100: each is 100, times (1 + stepPercent/100) from index stepAt on, times
// (1 + a Gaussian draw with standard deviation noisePercent/100). For example, n 100, stepAt 40
// and stepPercent -3 give values near 100 up to index 39 and near 97 from 40; stepAt n gives a
// flat series.
std::vector<double> series(size_t n, double noisePercent, size_t stepAt, double stepPercent, std::mt19937_64& random) {
    std::normal_distribution<double> noise(0.0, noisePercent / 100.0);
    std::vector<double> values;
    for (size_t i = 0; i < n; ++i)
        values.push_back(100.0 * (i >= stepAt ? 1.0 + stepPercent / 100.0 : 1.0) * (1.0 + noise(random)));
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    // Series per row, 1000 by default; each of the 9 rows below draws this many series.
    const int kSeries = argc > 1 ? std::atoi(argv[1]) : 1000;
    const size_t kLength = 100;
    // Fixed seed, so the figures repeat from run to run; the one generator feeds the series'
    // noise, the step places and every settings seed, so reordering these calls changes every
    // figure.
    std::mt19937_64 random(31);
    std::printf("%d series of %zu results each, Gaussian noise; E-Divisive with means, %d permutations, "
                "a change kept at p <= %.2f, at least %d results a side\n\n",
                kSeries, kLength, ChangePointSettings{}.permutations, ChangePointSettings{}.alpha,
                ChangePointSettings{}.minimumSegment);
    const auto start = std::chrono::steady_clock::now();
    for (double noise : {1.0, 2.0, 3.0}) {
        int falseSeries = 0;
        for (int s = 0; s < kSeries; ++s) {
            ChangePointSettings settings;
            // The settings' seed is drawn from the shared generator before the series itself, so
            // each series gets its own seed.
            settings.seed = random();
            // stepAt equal to kLength puts the step past the end, so the series is flat and any
            // change found is a false one.
            if (!findChangePoints(series(kLength, noise, kLength, 0.0, random), settings).empty()) ++falseSeries;
        }
        std::printf("flat, %.0f %% noise: %5.1f %% of series show a change\n", noise, 100.0 * falseSeries / kSeries);
    }
    std::printf("\n");
    for (double step : {2.0, 3.0, 5.0}) {
        for (double noise : {1.0, 2.0}) {
            int within5 = 0, found = 0, extra = 0;
            std::uniform_int_distribution<size_t> place(10, kLength - 10);
            for (int s = 0; s < kSeries; ++s) {
                const size_t at = place(random);
                ChangePointSettings settings;
                settings.seed = random();
                // The step is negated: a step of 2 % drops the values to about 98 from index at
                // on.
                const std::vector<ChangePoint> changes = findChangePoints(series(kLength, noise, at, -step, random), settings);
                bool near = false;
                // A change is near if its index lies within 5 either side of the step, e.g. at 40
                // accepts 35 to 45; the test adds to the index rather than subtracting from at.
                for (const ChangePoint& c : changes) near = near || (c.index + 5 >= at && c.index <= at + 5);
                found += changes.empty() ? 0 : 1;
                within5 += near ? 1 : 0;
                // Counts series with two or more changes, whether or not one of them is near.
                extra += changes.size() > 1 ? 1 : 0;
            }
            std::printf("a %.0f %% step at a random place (10..90), %.0f %% noise: found within 5 results in %5.1f %%, "
                        "any change in %5.1f %%, more than one change in %4.1f %%\n",
                        step, noise, 100.0 * within5 / kSeries, 100.0 * found / kSeries, 100.0 * extra / kSeries);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 9 rows of kSeries series each: 3 flat noise levels plus 3 steps times 2 noise levels.
    std::printf("\n%.1f s for %d series (%.1f ms a series)\n", seconds, 9 * kSeries, 1000.0 * seconds / (9 * kSeries));
    return 0;
}
