#include "change_points.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Counts and sums of the values added so far, by rank (Fenwick tree).
class RankSums {
public:
    explicit RankSums(size_t n) : count_(n + 1, 0), sum_(n + 1, 0.0) {}
    void add(size_t rank, double value) {
        for (size_t i = rank + 1; i < count_.size(); i += i & (~i + 1)) ++count_[i], sum_[i] += value;
    }
    // Of the values with a rank below this one.
    void below(size_t rank, long& count, double& sum) const {
        count = 0;
        sum = 0.0;
        for (size_t i = rank; i > 0; i -= i & (~i + 1)) count += count_[i], sum += sum_[i];
    }

private:
    std::vector<long> count_;
    std::vector<double> sum_;
};

}  // namespace

// Sums of |x_i - x_j| within the left part, within the right part and across, kept as x[t]
// moves from the right to the left, t = 0, 1, ...; each distance sum from x[t] to a set comes
// from the counts and sums of the set's values below and above it: O(n log n) in all.
BestSplit bestSplit(const std::vector<double>& values, size_t begin, size_t end, int minimumSegment) {
    BestSplit best{begin, 0.0};
    const size_t n = end - begin;
    const size_t least = size_t(std::max(minimumSegment, 2));
    if (n < 2 * least) return best;
    const double* x = values.data() + begin;
    std::vector<size_t> order(n), rank(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [x](size_t a, size_t b) { return x[a] < x[b] || (x[a] == x[b] && a < b); });
    std::vector<double> sortedSums(n + 1, 0.0);  // of the k smallest
    double total = 0.0;
    for (size_t k = 0; k < n; ++k) {
        rank[order[k]] = k;
        sortedSums[k + 1] = sortedSums[k] + x[order[k]];
        total += x[order[k]] * double(k) - sortedSums[k];
    }
    RankSums left(n);
    long leftCount = 0;
    double leftSum = 0.0, inLeft = 0.0, inRight = total, across = 0.0;
    for (size_t t = 0; t + least < n; ++t) {
        const double v = x[t];
        const size_t r = rank[t];
        long lowCount = 0;
        double lowSum = 0.0;
        left.below(r, lowCount, lowSum);
        const double toLeft = v * double(lowCount) - lowSum + (leftSum - lowSum) - v * double(leftCount - lowCount);
        const double toAll = v * double(r) - sortedSums[r] + (sortedSums[n] - sortedSums[r + 1]) - v * double(n - r - 1);
        const double toRight = toAll - toLeft;
        inLeft += toLeft;
        inRight -= toRight;
        across += toRight - toLeft;
        left.add(r, v);
        ++leftCount;
        leftSum += v;
        const double m = double(t + 1), k = double(n - t - 1);
        if (t + 1 < least) continue;
        const double energy = 2.0 * across / (m * k) - 2.0 * inLeft / (m * (m - 1.0)) - 2.0 * inRight / (k * (k - 1.0));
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
