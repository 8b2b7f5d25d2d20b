/*
 * Computes the statistics for comparing frame rates. The two-sample and paired tests work on
 * natural logarithms, so a difference of mean logs is a ratio, reported in percent through expm1.
 * Both tests fill a RatioTest and pass it to finishTest, which derives the p-value and the 95 %
 * interval through intervalAt and criticalT. powerAt and shiftForPower use the noncentral t and
 * serve detectablePercent, runsPerSideToFind and pairsToFind. Holm's corrections, a binomial
 * interval for the median, and plannedRuns's pilot-based run count make up the rest; every Boost
 * distribution here returns NaN or infinity on an error instead of throwing.
 */
#include "significance.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace {

// Errors become values (NaN or infinity), never exceptions: the callers check their inputs.
using Policy = boost::math::policies::policy<boost::math::policies::domain_error<boost::math::policies::ignore_error>,
                                             boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
                                             boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;
using StudentsT = boost::math::students_t_distribution<double, Policy>;
using Binomial = boost::math::binomial_distribution<double, Policy>;
using NoncentralT = boost::math::non_central_t_distribution<double, Policy>;
using ChiSquared = boost::math::chi_squared_distribution<double, Policy>;

// The share of two-sided tests at alpha that find a true difference of shift standard errors.
double powerAt(double shift, double degreesOfFreedom, double alpha = kSignificance) {
    // A noncentral t with noncentrality shift is the distribution of the t statistic when the true
    // difference is shift standard errors.
    const NoncentralT t(degreesOfFreedom, shift);
    const double critical = criticalT(degreesOfFreedom, alpha);
    // Power counts rejections in both tails, above +critical and below -critical; for a positive
    // shift the lower tail is tiny but is still included.
    return boost::math::cdf(boost::math::complement(t, critical)) + boost::math::cdf(t, -critical);
}

// The shift (in standard errors) found with kPower, by bisection: power grows with it.
double shiftForPower(double degreesOfFreedom, double alpha = kSignificance) {
    // Bisection on [0, 64] standard errors; 60 halvings narrow the bracket to 64 / 2^60, and
    // returning high keeps the answer on the side where power reaches kPower.
    double low = 0.0, high = 64.0;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2.0;
        (powerAt(middle, degreesOfFreedom, alpha) >= kPower ? high : low) = middle;
    }
    return high;
}

void meanAndSpread(const std::vector<double>& values, double& mean, double& spread) {
    // Every caller checks first that there are at least 2 values (usable, or pairs of usable
    // sides), so the n - 1 below is never zero.
    mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    double squares = 0.0;
    for (double v : values) squares += (v - mean) * (v - mean);
    spread = std::sqrt(squares / double(values.size() - 1));
}

bool usable(const std::vector<double>& values) {
    // Logarithms need positive values; !(v > 0.0) also rejects NaN.
    if (values.size() < 2) return false;
    for (double v : values)
        if (!std::isfinite(v) || !(v > 0.0)) return false;
    return true;
}

std::vector<double> logsOf(const std::vector<double>& values) {
    std::vector<double> logs;
    logs.reserve(values.size());
    for (double v : values) logs.push_back(std::log(v));
    return logs;
}

// expm1 keeps precision for small ratios: a logRatio of 0.01 gives about 1.005 %.
double percentOf(double logRatio) { return 100.0 * std::expm1(logRatio); }

// Welch-Satterthwaite degrees of freedom for two variance shares of the standard error.
double welchDegrees(double shareA, double nA, double shareB, double nB) {
    // The shares are variance / n for each side, and each squared share is divided by that side's
    // n - 1.
    const double denominator = shareA * shareA / (nA - 1.0) + shareB * shareB / (nB - 1.0);
    // The denominator is zero only when both shares are zero; the pooled nA + nB - 2 then stands
    // in.
    return denominator > 0.0 ? (shareA + shareB) * (shareA + shareB) / denominator : nA + nB - 2.0;
}

}  // namespace

double studentsTQuantile(double p, double degreesOfFreedom) {
    return boost::math::quantile(StudentsT(degreesOfFreedom), p);
}

// The upper 1 - alpha / 2 quantile; at alpha 0.05 and many degrees of freedom it is about 1.96.
double criticalT(double degreesOfFreedom, double alpha) { return studentsTQuantile(1.0 - alpha / 2.0, degreesOfFreedom); }

namespace {

// p-value and 95 % interval of a test whose difference, standard error and df are set.
void finishTest(RatioTest& r) {
    r.differencePercent = percentOf(r.logDifference);
    // With zero standard error no t can be formed: p is 1 for no difference and 0 for any
    // difference, and the interval collapses to the point.
    if (r.standardError == 0.0) {
        r.pValue = r.logDifference == 0.0 ? 1.0 : 0.0;
        r.lowPercent = r.highPercent = r.differencePercent;
        return;
    }
    const double t = r.logDifference / r.standardError;
    // Two-sided: twice the upper tail beyond |t|.
    r.pValue = 2.0 * boost::math::cdf(boost::math::complement(StudentsT(r.degreesOfFreedom), std::fabs(t)));
    intervalAt(r, kSignificance, r.lowPercent, r.highPercent);
}

}  // namespace

RatioTest welchOnLogs(const std::vector<double>& a, const std::vector<double>& b, double leastSpread) {
    RatioTest r;
    // An untested result keeps the defaults: tested false, pValue 1, differences 0.
    if (!usable(a) || !usable(b)) return r;
    double meanA = 0, meanB = 0;
    meanAndSpread(logsOf(a), meanA, r.spreadA);
    meanAndSpread(logsOf(b), meanB, r.spreadB);
    // The floor is applied before the shares are formed, so the standard error and the degrees of
    // freedom both use the floored spreads.
    r.spreadA = std::max(r.spreadA, leastSpread);
    r.spreadB = std::max(r.spreadB, leastSpread);
    const double nA = double(a.size()), nB = double(b.size());
    const double shareA = r.spreadA * r.spreadA / nA, shareB = r.spreadB * r.spreadB / nB;
    r.tested = true;
    r.countA = int(a.size());
    r.countB = int(b.size());
    // Positive when B's mean log rate is higher, that is when B is faster.
    r.logDifference = meanB - meanA;
    r.standardError = std::sqrt(shareA + shareB);
    r.degreesOfFreedom = welchDegrees(shareA, nA, shareB, nB);
    finishTest(r);
    return r;
}

RatioTest pairedOnLogs(const std::vector<double>& a, const std::vector<double>& b, double leastSpread) {
    RatioTest r;
    // Pairs need equal sizes; a mismatch returns an untested result.
    if (!usable(a) || !usable(b) || a.size() != b.size()) return r;
    std::vector<double> differences;
    for (size_t i = 0; i < a.size(); ++i) differences.push_back(std::log(b[i]) - std::log(a[i]));
    double mean = 0.0, spread = 0.0;
    meanAndSpread(differences, mean, spread);
    // A difference of two runs carries the noise of both.
    r.spreadA = r.spreadB = std::max(spread, std::sqrt(2.0) * leastSpread);
    r.tested = r.paired = true;
    r.countA = r.countB = int(a.size());
    r.logDifference = mean;
    // The standard error of a mean of n differences is their spread / sqrt(n), with n - 1 degrees
    // of freedom.
    r.standardError = r.spreadA / std::sqrt(double(a.size()));
    r.degreesOfFreedom = double(a.size()) - 1.0;
    finishTest(r);
    return r;
}

void intervalAt(const RatioTest& test, double alpha, double& lowPercent, double& highPercent) {
    const double half = test.standardError > 0.0 ? criticalT(test.degreesOfFreedom, alpha) * test.standardError : 0.0;
    // The bounds are taken in log space and converted afterwards, so they are asymmetric in
    // percent: a logDifference of 0 with half 0.1 gives -9.52 % to +10.52 %.
    lowPercent = percentOf(test.logDifference - half);
    highPercent = percentOf(test.logDifference + half);
}

double slowerThanPValue(const RatioTest& test, double percent) {
    // The bound is log(1 - percent / 100): 5 % gives log 0.95, about -0.0513. Capping percent at
    // 99.999 keeps the logarithm finite.
    const double bound = std::log1p(-std::min(percent, 99.999) / 100.0);
    if (test.standardError == 0.0) return test.logDifference < bound ? 0.0 : 1.0;
    // The lower tail of (difference - bound) / standard error is small only when the difference
    // lies well below the bound, i.e. B is clearly slower than allowed.
    return boost::math::cdf(StudentsT(test.degreesOfFreedom), (test.logDifference - bound) / test.standardError);
}

HolmOutcome weightedHolm(const std::vector<double>& pValues, const std::vector<double>& weights, double alpha) {
    const size_t m = pValues.size();
    HolmOutcome out{std::vector<bool>(m, false), std::vector<double>(m, 0.0)};
    double weightLeft = 0.0;
    for (double w : weights) weightLeft += w;
    // Each step rejects every hypothesis under its share; the rest get the freed weight.
    while (weightLeft > 0.0) {
        std::vector<size_t> now;
        for (size_t i = 0; i < m; ++i) {
            if (out.rejected[i]) continue;
            // Levels are recomputed every round against the weight not yet rejected, so each
            // rejection raises the levels of the rest.
            out.level[i] = alpha * weights[i] / weightLeft;
            if (pValues[i] <= out.level[i]) now.push_back(i);
        }
        // A round that rejects nothing ends the procedure; level then holds each remaining
        // hypothesis's last level.
        if (now.empty()) break;
        for (size_t i : now) {
            out.rejected[i] = true;
            weightLeft -= weights[i];
        }
    }
    return out;
}

std::vector<bool> holmRejections(const std::vector<double>& pValues, double alpha) {
    std::vector<size_t> order(pValues.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // The stable sort keeps equal p-values in their input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return pValues[x] < pValues[y]; });
    std::vector<bool> rejected(pValues.size(), false);
    // The smallest p against alpha / m, the next against alpha / (m - 1), ... until one holds.
    for (size_t step = 0; step < order.size(); ++step) {
        // With m = 3 and alpha 0.05 the thresholds are 0.0167, 0.025 and 0.05; the negated test
        // also stops on a NaN p-value.
        if (!(pValues[order[step]] <= alpha / double(order.size() - step))) break;
        rejected[order[step]] = true;
    }
    return rejected;
}

double detectablePercent(double standardError, double degreesOfFreedom, bool slowdown, double alpha) {
    // The shift in standard errors times the standard error is a log difference, negated for a
    // slowdown before conversion to percent.
    const double shift = shiftForPower(degreesOfFreedom, alpha) * standardError;
    return percentOf(slowdown ? -shift : shift);
}

int runsPerSideToFind(double percent, double spreadA, double spreadB, int mostRuns, double alpha) {
    // Only the magnitude counts, because the test is two-sided.
    const double target = std::fabs(std::log1p(percent / 100.0));
    const double varianceSum = spreadA * spreadA + spreadB * spreadB;
    // Without noise any difference is found, so the minimum of 3 is returned.
    if (varianceSum == 0.0) return 3;
    for (int n = 3; n <= mostRuns; ++n) {
        const double shareA = spreadA * spreadA / n, shareB = spreadB * spreadB / n;
        const double df = welchDegrees(shareA, n, shareB, n);
        // Both sides take n runs, so the standard error is sqrt(varianceSum / n).
        if (powerAt(target / std::sqrt(varianceSum / n), df, alpha) >= kPower) return n;
    }
    return 0;
}

int pairsToFind(double percent, double spreadOfDifferences, int mostPairs, double alpha) {
    const double target = std::fabs(std::log1p(percent / 100.0));
    if (spreadOfDifferences == 0.0) return 3;
    for (int n = 3; n <= mostPairs; ++n)
        if (powerAt(target / (spreadOfDifferences / std::sqrt(double(n))), n - 1.0, alpha) >= kPower) return n;
    return 0;
}

void varianceRange(double degreesOfFreedom, double& lowFactor, double& highFactor) {
    const ChiSquared chi(degreesOfFreedom);
    // The 0.9 and 0.1 quantiles bound an 80 % two-sided range; df over the upper quantile gives
    // the factor below 1, df over the lower one the factor above 1.
    lowFactor = degreesOfFreedom / boost::math::quantile(chi, 0.9);
    highFactor = degreesOfFreedom / boost::math::quantile(chi, 0.1);
}

double medianOf(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // An even count averages the two middle values.
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

MedianInterval medianInterval(std::vector<double> values) {
    MedianInterval m;
    m.median = medianOf(values);
    const size_t n = values.size();
    // Below 6 values no pair of order statistics reaches 95 %: for 5 values [min, max] covers only
    // 1 - 2 / 32 = 93.75 %.
    if (n < 6) return m;
    std::sort(values.begin(), values.end());
    // [x(k), x(n+1-k)] misses the median when at most k - 1 values lie below it, or above.
    const Binomial below(double(n), 0.5);
    size_t k = 1;
    while (k + 1 <= n / 2 && 1.0 - 2.0 * boost::math::cdf(below, double(k)) >= 0.95) ++k;
    m.valid = true;
    m.low = values[k - 1];
    // Zero-based indices: x(k) is values[k - 1] and x(n + 1 - k) is values[n - k].
    m.high = values[n - k];
    m.coverage = 1.0 - 2.0 * boost::math::cdf(below, double(k - 1));
    if (m.median > 0.0) m.halfWidthPercent = 100.0 * std::max(m.median - m.low, m.high - m.median) / m.median;
    return m;
}

int plannedRuns(const std::vector<double>& values, double percent) {
    if (values.size() < size_t(kPilotRuns)) return 0;
    // Only the first kPilotRuns values are used, however many are given.
    const std::vector<double> pilot(values.begin(), values.begin() + kPilotRuns);
    if (!usable(pilot)) return 0;
    double mean = 0.0, spread = 0.0;
    meanAndSpread(logsOf(pilot), mean, spread);
    // The pilot's spread is itself uncertain: planned on its 80 % upper bound, fewer runs
    // than needed are rare.
    double lowFactor = 1.0, highFactor = 1.0;
    varianceRange(kPilotRuns - 1.0, lowFactor, highFactor);
    // The spread is inflated by the square root of the upper variance factor for kPilotRuns - 1
    // degrees of freedom, then floored at kLeastNoise.
    const double sigma = std::max(spread * std::sqrt(highFactor), kLeastNoise);
    // The median's interval is about 1.96 sqrt(pi / 2) standard errors each way for normal noise.
    const double target = std::log1p(percent / 100.0);
    // Solving the half-width for n: with sigma 0.02 and percent 1, target is about 0.00995, and
    // (2.4565 × 0.02 / 0.00995)^2 is about 24.4, so 25 runs.
    const double runs = std::pow(1.96 * std::sqrt(M_PI / 2.0) * sigma / target, 2.0);
    // The plan is clamped to between 6 and one million runs.
    return int(std::min(1e6, std::max(6.0, std::ceil(runs))));
}
