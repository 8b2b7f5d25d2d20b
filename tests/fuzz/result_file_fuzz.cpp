// Any text as a result file for --compare: it is read or refused, never a crash, a hang or
// an exception; what is read holds only positive finite rates (0 for a scene without
// frames), and compares with itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "compare.h"

namespace {

bool sound(const std::vector<double>& rates, bool zeroAllowed = false) {
    for (double r : rates)
        if (!std::isfinite(r) || !(r > 0.0 || (zeroAllowed && r == 0.0))) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ResultSet set;
    std::string error;
    if (!parseResultSet(text, set, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (!sound(set.overallFps)) __builtin_trap();
    for (const std::vector<double>& scene : set.sceneFps)
        // 0 where a run drew no frames in the scene: one rate per run.
        if (!sound(scene, true) || scene.size() != set.overallFps.size()) __builtin_trap();
    // A set against itself: no row may be faster or slower.
    const ComparisonTable table = compareSets(set, set);
    if (table.overall.verdict == Verdict::Faster || table.overall.verdict == Verdict::Slower) __builtin_trap();
    std::string report;
    if (!formatComparison(set, set, false, report) || report.empty()) __builtin_trap();
    if (formatJunit(set, set, 0.0).find("failures=\"0\"") == std::string::npos) __builtin_trap();
    return 0;
}
