#include "compare_simulation.h"

#include <cmath>

#include "compare.h"

namespace {

// splitmix64: small, fast and the same everywhere.
class Generator {
public:
    explicit Generator(uint64_t seed) : state_(seed) {}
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
constexpr double kOverallFps = 32.0;

ResultSet makeSet(Generator& random, const SimulationSetup& setup, double factor) {
    ResultSet set;
    set.resolution = "800x600";
    set.renderer = "simulated";
    for (int run = 0; run < setup.runsPerSide; ++run) {
        const double runShift = setup.runNoisePercent / 100.0 * random.normal();
        set.overallFps.push_back(kOverallFps * factor * std::exp(runShift));
        for (int s = 0; s < kSceneCount; ++s)
            set.sceneFps[s].push_back(kSceneFps[s] * factor *
                                      std::exp(runShift + setup.sceneNoisePercent / 100.0 * random.normal()));
    }
    return set;
}

bool flagged(Verdict v) { return v == Verdict::Faster || v == Verdict::Slower; }

}  // namespace

SimulationOutcome simulateComparisons(const SimulationSetup& setup) {
    Generator random(setup.seed);
    int any = 0, overall = 0, rightWay = 0;
    const Verdict truth = setup.truePercent >= 0.0 ? Verdict::Faster : Verdict::Slower;
    for (int pair = 0; pair < setup.pairs; ++pair) {
        const ResultSet a = makeSet(random, setup, 1.0);
        const ResultSet b = makeSet(random, setup, 1.0 + setup.truePercent / 100.0);
        const ComparisonTable table = compareSets(a, b);
        bool anyRow = flagged(table.overall.verdict);
        for (const Comparison& scene : table.scenes) anyRow = anyRow || flagged(scene.verdict);
        any += anyRow;
        overall += flagged(table.overall.verdict);
        rightWay += table.overall.verdict == truth;
    }
    const double n = double(setup.pairs);
    return {any / n, overall / n, rightWay / n};
}
