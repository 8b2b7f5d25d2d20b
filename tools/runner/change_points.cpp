#include "change_points.h"

#include <algorithm>
#include <cmath>
#include <random>

BestSplit bestSplit(const std::vector<double>& values, size_t begin, size_t end, int minimumSegment) {
    BestSplit best{begin, 0.0};
    const size_t n = end - begin;
    const size_t least = size_t(std::max(minimumSegment, 2));
    if (n < 2 * least) return best;
    const double* x = values.data() + begin;
    // Sums of |x_i - x_j| over pairs within the left part, within the right part, and across.
    double total = 0.0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j) total += std::fabs(x[i] - x[j]);
    double left = 0.0, right = total, across = 0.0;
    // Moving x[t] from the right part to the left one, t = 0, 1, ...
    for (size_t t = 0; t + least < n; ++t) {
        double toLeft = 0.0, toRight = 0.0;
        for (size_t i = 0; i < t; ++i) toLeft += std::fabs(x[i] - x[t]);
        for (size_t j = t + 1; j < n; ++j) toRight += std::fabs(x[t] - x[j]);
        left += toLeft;
        right -= toRight;
        across += toRight - toLeft;
        const double m = double(t + 1), k = double(n - t - 1);
        if (t + 1 < least) continue;
        const double energy = 2.0 * across / (m * k) - 2.0 * left / (m * (m - 1.0)) - 2.0 * right / (k * (k - 1.0));
        const double statistic = m * k / (m + k) * energy;
        if (statistic > best.statistic) best = {begin + t + 1, statistic};
    }
    return best;
}

namespace {

void divide(const std::vector<double>& series, size_t begin, size_t end, const ChangePointSettings& settings,
            std::mt19937_64& random, std::vector<ChangePoint>& found) {
    const BestSplit split = bestSplit(series, begin, end, settings.minimumSegment);
    if (split.index == begin || !(split.statistic > 0.0)) return;
    std::vector<double> shuffled(series.begin() + long(begin), series.begin() + long(end));
    int asLarge = 0;
    for (int p = 0; p < settings.permutations; ++p) {
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        if (bestSplit(shuffled, 0, shuffled.size(), settings.minimumSegment).statistic >= split.statistic) ++asLarge;
    }
    const double pValue = double(asLarge + 1) / double(settings.permutations + 1);
    if (pValue > settings.alpha) return;
    found.push_back({split.index, pValue});
    divide(series, begin, split.index, settings, random, found);
    divide(series, split.index, end, settings, random, found);
}

}  // namespace

std::vector<ChangePoint> findChangePoints(const std::vector<double>& series, const ChangePointSettings& settings) {
    std::vector<ChangePoint> found;
    std::mt19937_64 random(settings.seed);
    divide(series, 0, series.size(), settings, random, found);
    std::sort(found.begin(), found.end(), [](const ChangePoint& a, const ChangePoint& b) { return a.index < b.index; });
    return found;
}
