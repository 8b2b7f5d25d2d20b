/*
 * Builds pairs of result sets from a known truth and runs them through the real comparison. Each
 * pair is drawn from one generator, A then B, so a seed fixes every number. A run's scenes share
 * one log-normal run shift, plus drift and an optional stall, and each scene adds noise of its
 * own. simulateComparisons tallies the verdicts, the overall interval's coverage and the gate over
 * the full table. simulateUntilPrecise draws only overall rates under either stopping rule and
 * compares the overall row alone. Every tally is divided by the number of pairs at the end.
 */
#include "compare_simulation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "compare.h"

namespace {

// splitmix64: small, fast and the same everywhere.
class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed) {}
    // Keeps the top 53 bits and adds a half, so the result is never 0 or 1 and log(uniform()) in
    // normal() stays finite.
    double uniform() {  // (0, 1)
        return (double(next() >> 11) + 0.5) / 9007199254740992.0;
    }
    double normal() {  // Box-Muller, one deviate per call
        return std::sqrt(-2.0 * std::log(uniform())) * std::cos(2.0 * M_PI * uniform());
    }

private:
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t state_;
};

// Scene frame rates of a plain setup: the slow cloud scenes and the fast land.
constexpr double kSceneFps[kSceneCount] = {58, 120, 25, 40, 35, 30, 28, 24, 16};

// A scene lasts from the previous scene's end to its own, and the first from 0.
double sceneSeconds(int s) { return (kSceneEndMs[s] - (s > 0 ? kSceneEndMs[s - 1] : 0)) / 1000.0; }

// The scene rates of B against A's.
void sceneFactors(const SimulationSetup& setup, double factors[kSceneCount]) {
    // With truePercent 5 and changedScene 3, factors[2] is 1.05 and the others 1.0; with
    // changedScene 0, all are 1.05.
    for (int s = 0; s < kSceneCount; ++s)
        factors[s] = setup.changedScene == 0 || setup.changedScene == s + 1 ? 1.0 + setup.truePercent / 100.0 : 1.0;
}

// The overall rate: the scenes' frames over the film.
double overallOf(const double scenes[kSceneCount]) {
    // Each scene adds rate times length in frames, and the sum is divided by the film's seconds,
    // so the result is a time-weighted mean and long scenes weigh more.
    double frames = 0.0;
    for (int s = 0; s < kSceneCount; ++s) frames += scenes[s] * sceneSeconds(s);
    return frames * 1000.0 / kFilmLengthMs;
}

// overallOf is linear, so a change in every scene gives exactly truePercent overall; a change in
// one scene is diluted by that scene's share of the film's frames.
double trueOverallPercent(const SimulationSetup& setup) {
    double factors[kSceneCount], b[kSceneCount];
    sceneFactors(setup, factors);
    for (int s = 0; s < kSceneCount; ++s) b[s] = kSceneFps[s] * factors[s];
    return 100.0 * (overallOf(b) / overallOf(kSceneFps) - 1.0);
}

// The place of run k (from 0) of a side in the session's order: all of A then all of B, or
// ABBA blocks (A B, B A, A B, ...).
int slotOf(const SimulationSetup& setup, bool isB, int k) {
    // Interleaved, run k of both sides takes slots 2k and 2k+1: k=0 gives A 0 and B 1, k=1 gives B
    // 2 and A 3, which is ABBA. Otherwise, with 5 runs a side, B's first run is slot 5.
    if (!setup.interleaved) return isB ? setup.runsPerSide + k : k;
    const bool aFirst = k % 2 == 0;
    return 2 * k + (isB == aFirst ? 1 : 0);
}

// Both sides get the same resolution and renderer; only interleaved sets get a session id, which
// marks them as one A/B session.
ResultSet makeSet(Generator& random, const SimulationSetup& setup, bool isB) {
    ResultSet set;
    set.resolution = "800x600";
    set.renderer = "simulated";
    if (setup.interleaved) {
        set.sessionId = "simulated";
        set.sessionSide = isB ? "B" : "A";
    }
    double factors[kSceneCount];
    sceneFactors(setup, factors);
    // Run k of either side gets pair number k+1, so A's and B's k-th runs match when the sets form
    // a session.
    for (int k = 0; k < setup.runsPerSide; ++k) {
        // The drift grows with the slot, not with k: at 1 % a run and slot 3, the shift is -0.03,
        // so rates are about 3 % lower.
        const double drift = -setup.driftPercentPerRun / 100.0 * slotOf(setup, isB, k);
        // Only side A stalls; log(0.5) halves every scene rate of that run.
        const double stall = !isB && setup.stalledRun == k + 1 ? std::log(0.5) : 0.0;
        // The run shift is shared by all scenes of the run, and each scene then adds its own
        // deviate.
        const double runShift = setup.runNoisePercent / 100.0 * random.normal() + drift + stall;
        double scenes[kSceneCount];
        for (int s = 0; s < kSceneCount; ++s)
            scenes[s] = kSceneFps[s] * (isB ? factors[s] : 1.0) *
                        std::exp(runShift + setup.sceneNoisePercent / 100.0 * random.normal());
        // Scores are whole frames.
        addRun(set, std::round(overallOf(scenes) * kFilmLengthMs / 1000.0) * 1000.0 / kFilmLengthMs, scenes, k + 1);
    }
    return set;
}

bool flagged(Verdict v) { return v == Verdict::Faster || v == Verdict::Slower; }

Verdict trueVerdict(double percent) {
    return percent > 0.0 ? Verdict::Faster : percent < 0.0 ? Verdict::Slower : Verdict::NoClearDifference;
}

}  // namespace

// One generator serves all pairs, so a result depends on both the seed and the number of pairs.
SimulationOutcome simulateComparisons(const SimulationSetup& setup) {
    Generator random(setup.seed);
    SimulationOutcome out;
    const double truth = trueOverallPercent(setup);
    for (int pair = 0; pair < setup.pairs; ++pair) {
        const ResultSet a = makeSet(random, setup, false);
        const ResultSet b = makeSet(random, setup, true);
        const ComparisonTable table = compareSets(a, b);
        bool anyRow = flagged(table.overall.verdict);
        // Scene rows that could not be tested keep NeedsMoreRuns and so never count as flagged.
        for (const Comparison& scene : table.scenes) anyRow = anyRow || flagged(scene.verdict);
        out.anyRowFlagged += anyRow;
        out.overallFlagged += flagged(table.overall.verdict);
        out.overallRightWay += table.overall.verdict == trueVerdict(truth);
        if (setup.changedScene > 0)
            out.sceneRightWay += table.scenes[setup.changedScene - 1].verdict == trueVerdict(setup.truePercent);
        // Coverage is checked against the overall truth from trueOverallPercent, not against
        // truePercent, because a single changed scene moves the overall rate less.
        out.overallCovered += table.overall.lowPercent <= truth && truth <= table.overall.highPercent;
        if (setup.gatePercent >= 0.0) out.gateFailed += judgeGate(table, setup.gatePercent).failed();
        out.meanDifference += table.overall.differencePercent;
    }
    // The counts become shares and the summed difference becomes a mean.
    const double n = double(setup.pairs);
    for (double* share : {&out.anyRowFlagged, &out.overallFlagged, &out.overallRightWay, &out.sceneRightWay,
                          &out.overallCovered, &out.gateFailed, &out.meanDifference})
        *share /= n;
    return out;
}

namespace {

// Draws are 1000 times the side's factor with log-normal noise. Planned: the pilot's runs choose
// how many more to take, capped so pilot and planned together stay within mostRuns, and only the
// runs after the pilot are returned. Otherwise the median's interval is checked before each draw,
// and drawing stops once it is valid and within P, or at mostRuns.
std::vector<double> preciseSide(Generator& random, const PreciseSetup& setup, double factor) {
    auto draw = [&] { return 1000.0 * factor * std::exp(setup.runNoisePercent / 100.0 * random.normal()); };
    std::vector<double> values;
    if (setup.planned) {
        // The pilot plans and is left out.
        std::vector<double> pilot;
        for (int k = 0; k < kPilotRuns; ++k) pilot.push_back(draw());
        const int planned = std::min(plannedRuns(pilot, setup.precisePercent), setup.mostRuns - kPilotRuns);
        for (int k = 0; k < planned; ++k) values.push_back(draw());
        return values;
    }
    while (int(values.size()) < setup.mostRuns) {
        {
            const MedianInterval m = medianInterval(values);
            if (m.valid && m.halfWidthPercent <= setup.precisePercent) break;
        }
        values.push_back(draw());
    }
    return values;
}

}  // namespace

// These sets carry no scene rates, so only the overall row is compared, and its truth is
// truePercent itself.
PreciseOutcome simulateUntilPrecise(const PreciseSetup& setup) {
    Generator random(setup.seed);
    PreciseOutcome out;
    for (int pair = 0; pair < setup.pairs; ++pair) {
        ResultSet sets[2];
        for (int side = 0; side < 2; ++side) {
            const std::vector<double> values = preciseSide(random, setup, side ? 1.0 + setup.truePercent / 100.0 : 1.0);
            for (double v : values) addRun(sets[side], v);
            const MedianInterval m = medianInterval(values);
            // Each pair holds two sides, so halving each side's count makes precise and meanRuns
            // shares and means per side.
            out.precise += (m.valid && m.halfWidthPercent <= setup.precisePercent) / 2.0;
            out.meanRuns += double(values.size() + (setup.planned ? kPilotRuns : 0)) / 2.0;
        }
        const Comparison overall = compareSets(sets[0], sets[1]).overall;
        out.overallFlagged += flagged(overall.verdict);
        out.overallCovered += overall.lowPercent <= setup.truePercent && setup.truePercent <= overall.highPercent;
    }
    const double n = double(setup.pairs);
    for (double* share : {&out.overallFlagged, &out.overallCovered, &out.precise, &out.meanRuns}) *share /= n;
    return out;
}
