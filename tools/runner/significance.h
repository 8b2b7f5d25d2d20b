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

// The least run-to-run noise a comparison assumes (standard deviation of a rate's logarithm):
// runs that agree to the frame (a vsync cap) do not make a difference of one frame certain.
constexpr double kLeastNoise = 0.001;

// B against A, on the natural logarithms of positive rates.
struct RatioTest {
    bool tested = false;             // at least 2 values a side (pairs), all positive and finite
    bool paired = false;             // on the differences of pairs rather than two samples
    double logDifference = 0.0;      // mean log B - mean log A (mean of the pairs' differences)
    double standardError = 0.0;      // of logDifference
    double degreesOfFreedom = 0.0;   // Welch-Satterthwaite (pairs - 1 when paired)
    double pValue = 1.0;             // two-sided
    double differencePercent = 0.0;  // 100 (exp(logDifference) - 1): the ratio of geometric means
    double lowPercent = 0.0, highPercent = 0.0;  // its 95 % interval
    double spreadA = 0.0, spreadB = 0.0;         // standard deviations of the logs (of the pairs' differences: spreadA)
    int countA = 0, countB = 0;                  // values a side (pairs: both)
};
// leastSpread floors each side's spread (at least kLeastNoise).
RatioTest welchOnLogs(const std::vector<double>& a, const std::vector<double>& b, double leastSpread = kLeastNoise);
// a[i] and b[i] are one pair, run next to each other.
RatioTest pairedOnLogs(const std::vector<double>& a, const std::vector<double>& b, double leastSpread = kLeastNoise);

// The two-sided interval of test at level alpha, in % (B against A).
void intervalAt(const RatioTest& test, double alpha, double& lowPercent, double& highPercent);

// One-sided p-value of "B is slower than A by more than percent" (small: it is).
double slowerThanPValue(const RatioTest& test, double percent);

// Holm's step-down method with weights (summing to 1): at each step every hypothesis left
// is tested at alpha times its weight over the weights left. rejected[i], and level[i]: the
// level hypothesis i was last tested at (the one it was rejected at, or the one it held at).
struct HolmOutcome {
    std::vector<bool> rejected;
    std::vector<double> level;
};
HolmOutcome weightedHolm(const std::vector<double>& pValues, const std::vector<double>& weights,
                         double alpha = kSignificance);

// Which of these p-values are rejected by Holm's step-down method at family level alpha.
std::vector<bool> holmRejections(const std::vector<double>& pValues, double alpha = kSignificance);

// The smallest difference that a test with this standard error and these degrees of freedom
// finds in kPower of comparisons (noncentral t, two-sided at alpha), as a slowdown (negative
// %) or a speed-up (positive %).
double detectablePercent(double standardError, double degreesOfFreedom, bool slowdown,
                         double alpha = kSignificance);

// Runs a side (at least 3) that would find a difference of percent (negative: a slowdown) in
// kPower of comparisons (two-sided at alpha), for noise of these log standard deviations, at
// the degrees of freedom Welch's test has for them; 0 when more than mostRuns would be needed.
int runsPerSideToFind(double percent, double spreadA, double spreadB, int mostRuns = 1000,
                      double alpha = kSignificance);

// The same for pairs run next to each other, with this spread of the pairs' log differences.
int pairsToFind(double percent, double spreadOfDifferences, int mostPairs = 1000, double alpha = kSignificance);

// A range for a sample variance's true value: the factors (low <= 1 <= high) that an 80 %
// interval multiplies it by, from the chi-square distribution at these degrees of freedom.
void varianceRange(double degreesOfFreedom, double& lowFactor, double& highFactor);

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

// --until-precise plans its runs from a pilot of this many, then takes that many more and
// counts only those: stopping on the runs' own spread, or counting the pilot that chose the
// number, keeps the samples that happen to be narrow, and a comparison of them finds
// differences that are not there.
constexpr int kPilotRuns = 6;
// The runs after the pilot (at least 6, for the median's interval) whose median interval lies
// within +-percent for the spread of these pilot values (the first kPilotRuns are used), or 0
// before there are that many.
int plannedRuns(const std::vector<double>& pilot, double percent);
