/*
 * Summarizes the scores of repeated runs: the count, the mean, the median from a sorted copy, the
 * sample standard deviation and that deviation as a percent of the mean.
 */
#include "stats.h"

#include <algorithm>
#include <cmath>

ScoreStatistics summarizeScores(const std::vector<long>& scores) {
    ScoreStatistics s;
    s.count = int(scores.size());
    // An empty list returns count 0 and every figure 0.
    if (scores.empty()) return s;

    double sum = 0.0;
    for (long score : scores) sum += double(score);
    s.mean = sum / double(s.count);

    // Sorting a copy leaves the caller's run order untouched.
    std::vector<long> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    s.median = sorted.size() % 2 == 1 ? double(sorted[middle])
                                      : (double(sorted[middle - 1]) + double(sorted[middle])) / 2.0;

    if (s.count > 1) {
        double squares = 0.0;
        for (long score : scores) squares += (double(score) - s.mean) * (double(score) - s.mean);
        s.standardDeviation = std::sqrt(squares / double(s.count - 1));
    }
    if (s.mean != 0.0) s.relativeStandardDeviation = 100.0 * s.standardDeviation / s.mean;
    return s;
}
