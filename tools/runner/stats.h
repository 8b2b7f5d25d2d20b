#pragma once
// Summary of the scores of repeated runs.
#include <vector>

struct ScoreStatistics {
    int count = 0;
    double mean = 0.0;
    double median = 0.0;
    // Sample standard deviation (n - 1 in the denominator); 0 for a single run.
    double standardDeviation = 0.0;
    // Standard deviation over the mean, in percent; 0 when the mean is 0.
    double relativeStandardDeviation = 0.0;
};

ScoreStatistics summarizeScores(const std::vector<long>& scores);
