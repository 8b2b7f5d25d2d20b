#pragma once
// The statistics behind --compare and --until-precise: Welch's t-test on the logarithms of
// frame rates (so the difference is a ratio, in %), Holm's correction for several rows, the
// smallest difference a set of runs can find, and a distribution-free interval for a median.
#include <vector>

// Two-sided 95 %.
constexpr double kSignificance = 0.05;
// The share of repeated comparisons that should find a given difference.
constexpr double kPower = 0.8;

// Quantile of Student's t at fractional degrees of freedom (p in (0, 1), df > 0).
double studentsTQuantile(double p, double degreesOfFreedom);
// The value |t| must exceed for a two-sided test at level alpha.
double criticalT(double degreesOfFreedom, double alpha = kSignificance);

// B against A, on the natural logarithms of positive rates.
struct RatioTest {
    bool tested = false;             // at least 2 values a side, all positive and finite
    double logDifference = 0.0;      // mean log B - mean log A
    double standardError = 0.0;      // of logDifference
    double degreesOfFreedom = 0.0;   // Welch-Satterthwaite
    double pValue = 1.0;             // two-sided
    double differencePercent = 0.0;  // 100 (exp(logDifference) - 1): the ratio of geometric means
    double lowPercent = 0.0, highPercent = 0.0;  // its 95 % interval
    double spreadA = 0.0, spreadB = 0.0;         // sample standard deviations of the logs
};
RatioTest welchOnLogs(const std::vector<double>& a, const std::vector<double>& b);

// Which of these p-values are rejected by Holm's step-down method at family level alpha.
std::vector<bool> holmRejections(const std::vector<double>& pValues, double alpha = kSignificance);

// The smallest difference (%, either way) that a test with this standard error and these
// degrees of freedom finds in kPower of comparisons (from the noncentral t distribution).
double detectablePercent(double standardError, double degreesOfFreedom);

// Runs a side (at least 3) that would find a difference of percent in kPower of comparisons,
// for noise of these log standard deviations, counting on the fewest degrees of freedom
// Welch's test can have (n - 1); 0 when more than mostRuns would be needed.
int runsPerSideToFind(double percent, double spreadA, double spreadB, int mostRuns = 1000);

// A 95 % interval of the median from two order statistics (the smallest and largest value
// for 6 values, which cover the median with 96.9 %); valid is false below 6 values.
struct MedianInterval {
    bool valid = false;
    double median = 0.0, low = 0.0, high = 0.0;
    double coverage = 0.0;       // the exact binomial coverage, >= 0.95
    double halfWidthPercent = 0.0;  // the larger side of the interval, % of the median
};
MedianInterval medianInterval(std::vector<double> values);

double medianOf(std::vector<double> values);
