// Change points in result histories: where E-Divisive with the permutation test puts them,
// and what the history says of each.
#include <gtest/gtest.h>

#include <random>

#include "change_points.h"
#include "contract/film_length.h"
#include "history.h"

namespace {

// Frame rates around 100 with relative noise, and steps (index, percent) from there on.
std::vector<double> series(size_t n, double noisePercent, std::vector<std::pair<size_t, double>> steps, uint64_t seed) {
    // A seeded engine makes each call with the same seed give the same series. The expected
    // indexes and the repeatability check below depend on that.
    std::mt19937_64 random(seed);
    std::normal_distribution<double> noise(0.0, noisePercent / 100.0);
    std::vector<double> values;
    for (size_t i = 0; i < n; ++i) {
        double level = 100.0;
        // Steps compound. With steps {30, -4} and {60, 6}, the level is 100 before 30, 96 from 30,
        // and 96 * 1.06 = 101.76 from 60.
        for (const auto& [at, percent] : steps)
            if (i >= at) level *= 1.0 + percent / 100.0;
        // The noise is relative to the level: 2 % noise on a level of 96 has a standard deviation
        // of 1.92.
        values.push_back(level * (1.0 + noise(random)));
    }
    return values;
}

// Only each change point's index is kept, so found and expected lists can be compared element by
// element.
std::vector<size_t> indexes(const std::vector<ChangePoint>& found) {
    std::vector<size_t> out;
    for (const ChangePoint& c : found) out.push_back(c.index);
    return out;
}

TEST(ChangePoints, FoundWhereTheSeriesStepsAndNowhereElse) {
    const struct {
        const char* name;
        std::vector<double> values;
        std::vector<size_t> expected;  // true places; found within 5 results, as the bench counts
    } cases[] = {
        {"flat, 2 % noise", series(60, 2.0, {}, 11), {}},
        {"constant", std::vector<double>(40, 100.0), {}},
        {"too short to split", {100, 100, 100, 100, 120, 120, 120, 120}, {}},
        {"one step of -5 %", series(60, 2.0, {{35, -5.0}}, 2), {35}},
        {"two steps", series(90, 1.0, {{30, -4.0}, {60, 6.0}}, 3), {30, 60}},
        {"a step of +3 % near the end", series(60, 1.0, {{52, 3.0}}, 4), {52}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<size_t> found = indexes(findChangePoints(c.values));
        // ASSERT stops the test at the first count mismatch and prints what was found. The loop
        // below pairs found and expected by position, so the found indexes must come in the
        // ascending order the expected ones have.
        ASSERT_EQ(found.size(), c.expected.size()) << ::testing::PrintToString(found);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_LE(std::abs(long(found[i]) - long(c.expected[i])), 5) << found[i] << " for " << c.expected[i];
    }
    // The same series, the same answer.
    const std::vector<double> values = series(60, 2.0, {{35, -5.0}}, 2);
    // Two calls on the same values must give the same indexes, so any random permutations in the
    // test must be reproducible.
    EXPECT_EQ(indexes(findChangePoints(values)), indexes(findChangePoints(values)));
}

TEST(ChangePoints, TheBestSplitOfAStepIsTheStep) {
    const std::vector<double> values = {1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5};
    // The last argument 3 matches the direct loop below, in which each side of a split keeps at
    // least 3 values.
    const BestSplit split = bestSplit(values, 0, values.size(), 3);
    // Index 6 is the first value of the second part, the first 5.
    EXPECT_EQ(split.index, 6u);
    // m k / (m + k) times the energy distance 2 E|x - y| = 8: 3 * 8.
    EXPECT_NEAR(split.statistic, 24.0, 1e-9);
    // Within a part of the values, an index into the whole.
    EXPECT_EQ(bestSplit(values, 2, 12, 3).index, 6u);

    // Against the statistic written out pair by pair, on noisy values with ties.
    std::vector<double> noisy = series(23, 3.0, {{9, 4.0}}, 6);
    // Three equal values add pairs at distance 0, so ties are handled the same way by both
    // computations.
    noisy[4] = noisy[15] = noisy[7];
    const size_t n = noisy.size();
    BestSplit direct{0, 0.0};
    // t is the first index of the right part; t + 3 <= n keeps at least 3 values on each side.
    for (size_t t = 3; t + 3 <= n; ++t) {
        double across = 0, left = 0, right = 0;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j) (j < t ? left : i >= t ? right : across) += std::fabs(noisy[i] - noisy[j]);
        const double m = double(t), k = double(n - t);
        // The statistic is m k / (m + k) times twice the mean distance across, minus the mean
        // distance within each side. For the step above, m = k = 6, the mean across is 4 and the
        // means within are 0, so 36 / 12 * 8 = 24.
        const double q = m * k / (m + k) * (2 * across / (m * k) - left / (m * (m - 1) / 2) - right / (k * (k - 1) / 2));
        // A strict > keeps the earliest t among equal maxima, and the fast version must break ties
        // the same way for the index check to hold.
        if (q > direct.statistic) direct = {t, q};
    }
    const BestSplit fast = bestSplit(noisy, 0, n, 3);
    EXPECT_EQ(fast.index, direct.index);
    // The tolerance is relative to the statistic, since its size depends on the values.
    EXPECT_NEAR(fast.statistic, direct.statistic, 1e-9 * direct.statistic);
}

TEST(History, EachChangeWithItsSizeIntervalAndFirstResult) {
    const std::vector<double> overall = series(40, 1.0, {{25, -10.0}}, 5);
    std::vector<StoredPoint> points;
    for (size_t i = 0; i < overall.size(); ++i) {
        StoredPoint p;
        // Ids start at 100, so the result at index 25, where the step is, has id 125.
        p.id = 100 + long(i);
        // The day comes from i / 24 and the hour from i % 24, which gives each result its own
        // stamp.
        p.measuredAt = "2026-12-" + std::to_string(1 + i / 24) + "T" + std::to_string(i % 24) + ":00:00+00:00";
        p.overallFps = overall[i];
        p.runs = 1;
        // Scene 2 only from result 110 on, flat; scene 5 steps up where the whole run slows.
        p.sceneFps.assign(kSceneCount, 0.0);
        if (i >= 10) p.sceneFps[1] = 50.0 + double(i % 3) * 0.1;
        p.sceneFps[4] = i >= 25 ? 80.0 + double(i % 2) : 60.0 + double(i % 2);
        points.push_back(p);
    }
    const History history = analyzeHistory(points);
    // series[0] is the overall row, and series[s] is scene s.
    ASSERT_EQ(history.series.size(), size_t(kSceneCount + 1));
    const Series& whole = history.series[0];
    EXPECT_EQ(whole.name, "overall");
    ASSERT_EQ(whole.changes.size(), 1u);
    const SeriesChange& c = whole.changes[0];
    EXPECT_EQ(c.firstResultId, 125);
    EXPECT_EQ(c.firstMeasuredAt, points[25].measuredAt);
    EXPECT_NEAR(c.differencePercent, -10.0, 1.5);
    EXPECT_LT(c.lowPercent, c.differencePercent);
    EXPECT_GT(c.highPercent, c.differencePercent);
    // The whole interval lies below -7 %, so it leaves out zero as well as the 10 % step's small
    // neighbours.
    EXPECT_LT(c.highPercent, -7.0);
    EXPECT_LE(c.pValue, 0.01);

    EXPECT_EQ(history.series[2].fps.size(), 30u);
    EXPECT_TRUE(history.series[2].changes.empty());
    ASSERT_EQ(history.series[5].changes.size(), 1u);
    EXPECT_EQ(history.series[5].changes[0].firstResultId, 125);
    EXPECT_GT(history.series[5].changes[0].differencePercent, 25.0);

    const std::string text = formatHistory(history);
    for (const char* part : {"40 stored result(s)", "overall  from result 125", "scene 5  from result 125"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

}  // namespace
