#pragma once
// Change points in a series of results over time: E-Divisive with means (hierarchical
// divisive estimation on the energy distance with exponent 1), each split kept only when a
// permutation test finds it at the level asked for, so that a flat series shows a change in
// about that share of cases.
#include <cstddef>
#include <cstdint>
#include <vector>

struct ChangePointSettings {
    double alpha = 0.01;       // a split's permutation p-value must be at or below this
    int permutations = 199;    // p-values in steps of 1/200
    int minimumSegment = 5;    // results on either side of a change, at least
    uint64_t seed = 20261213;  // the same series gives the same answer
};

struct ChangePoint {
    size_t index = 0;     // the first value after the change
    double pValue = 1.0;  // of the permutation test that kept it
};

// Sorted by index.
std::vector<ChangePoint> findChangePoints(const std::vector<double>& series, const ChangePointSettings& settings = {});

// The divergence statistic's best split of values[begin, end): its index (begin when none is
// allowed) and value.
struct BestSplit {
    size_t index = 0;
    double statistic = 0.0;
};
BestSplit bestSplit(const std::vector<double>& values, size_t begin, size_t end, int minimumSegment);
