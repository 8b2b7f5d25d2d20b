#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "json_reader.h"

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

void meanAndVariance(const std::vector<double>& values, double& mean, double& variance) {
    mean = 0.0;
    for (double v : values) mean += v;
    mean /= double(values.size());
    variance = 0.0;
    for (double v : values) variance += (v - mean) * (v - mean);
    variance /= double(values.size() - 1);
}

}  // namespace

bool parseResultSet(const std::string& text, ResultSet& set, std::string& error) {
    JsonValue root;
    if (!parseJson(text, root, error)) return false;
    const JsonValue& runs = root["runs"];
    if (root.type != JsonValue::Type::Object || runs.type != JsonValue::Type::Array) {
        error = "it holds no runs: not a file written by --json";
        return false;
    }
    set.resolution = root["resolution"].text;
    set.renderer = root["machine"]["renderer"].text;
    if (set.renderer.empty()) set.renderer = "unknown";
    for (const JsonValue& run : runs.items) {
        // A hidden window or a stalled run measured something else than the film.
        if (run["invalid_reason"].type == JsonValue::Type::String) {
            ++set.invalidRuns;
            continue;
        }
        const JsonValue& fps = run["average_fps"];
        if (!fps.isNumber()) {
            error = "run " + std::to_string(set.overallFps.size() + 1) + " has no average_fps";
            return false;
        }
        set.overallFps.push_back(fps.number);
        const JsonValue& scenes = run["scenes"];
        if (scenes.type != JsonValue::Type::Array) continue;
        for (const JsonValue& scene : scenes.items) {
            const int n = int(scene["scene"].number);
            if (n >= 1 && n <= kSceneCount && scene["average_fps"].isNumber())
                set.sceneFps[n - 1].push_back(scene["average_fps"].number);
        }
    }
    return true;
}

double criticalT95(double degreesOfFreedom) {
    static const double kByDegree[31] = {0,     12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262, 2.228,
                                         2.201, 2.179,  2.160, 2.145, 2.131, 2.120, 2.110, 2.101, 2.093, 2.086, 2.080,
                                         2.074, 2.069,  2.064, 2.060, 2.056, 2.052, 2.048, 2.045, 2.042};
    const double df = std::floor(degreesOfFreedom);
    if (df < 1.0) return kByDegree[1];
    if (df <= 30.0) return kByDegree[int(df)];
    if (df < 40.0) return 2.021;
    if (df < 60.0) return 2.000;
    if (df < 120.0) return 1.980;
    return 1.960;
}

Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b) {
    Comparison c;
    c.medianA = median(a);
    c.medianB = median(b);
    if (c.medianA != 0.0) c.differencePercent = 100.0 * (c.medianB - c.medianA) / c.medianA;
    if (a.size() < size_t(kMinimumRunsPerSide) || b.size() < size_t(kMinimumRunsPerSide)) return c;
    double meanA = 0, varA = 0, meanB = 0, varB = 0;
    meanAndVariance(a, meanA, varA);
    meanAndVariance(b, meanB, varB);
    const double shareA = varA / double(a.size()), shareB = varB / double(b.size());
    const double spread = shareA + shareB;
    if (spread == 0.0) {
        // Identical runs on each side: any gap between them is certain.
        c.verdict = meanB > meanA ? Verdict::Faster : meanB < meanA ? Verdict::Slower : Verdict::NoClearDifference;
        return c;
    }
    const double t = (meanB - meanA) / std::sqrt(spread);
    // Welch-Satterthwaite degrees of freedom.
    const double df = spread * spread / (shareA * shareA / double(a.size() - 1) + shareB * shareB / double(b.size() - 1));
    if (std::fabs(t) <= criticalT95(df))
        c.verdict = Verdict::NoClearDifference;
    else
        c.verdict = t > 0 ? Verdict::Faster : Verdict::Slower;
    return c;
}

const char* verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Faster: return "faster";
        case Verdict::Slower: return "slower";
        case Verdict::NoClearDifference: return "no clear difference";
        case Verdict::NeedsMoreRuns: break;
    }
    return "needs more runs";
}

bool formatComparison(const ResultSet& a, const ResultSet& b, bool force, std::string& report) {
    report.clear();
    if (a.resolution != b.resolution) {
        report = "the two were taken at different resolutions (" + a.resolution + " and " + b.resolution +
                 "); their frame rates do not compare. Give --force to compare them anyway.\n";
        if (!force) return false;
        report = "Warning: " + report;
    }
    if (a.renderer != b.renderer)
        report += "Warning: the renderers differ: A ran on '" + a.renderer + "', B on '" + b.renderer + "'\n";
    auto side = [](const char* name, const ResultSet& set) {
        std::string line = std::string(name) + ": " + set.path + " (" + std::to_string(set.overallFps.size()) + " runs";
        if (set.invalidRuns > 0) line += ", " + std::to_string(set.invalidRuns) + " invalid left out";
        return line + ", " + set.renderer + ")\n";
    };
    report += side("A", a);
    report += side("B", b);
    if (a.overallFps.size() < size_t(kMinimumRunsPerSide) || b.overallFps.size() < size_t(kMinimumRunsPerSide))
        report += "The comparison needs more runs: at least " + std::to_string(kMinimumRunsPerSide) +
                  " on each side (--repeat " + std::to_string(kMinimumRunsPerSide) + " or more) for a verdict.\n";
    report += "            A median FPS  B median FPS  Difference  Verdict (B against A)\n";
    auto row = [&report](const std::string& name, const std::vector<double>& x, const std::vector<double>& y) {
        const Comparison c = compareSamples(x, y);
        char line[160];
        std::snprintf(line, sizeof line, "%-10s %13.1f %13.1f %+10.2f %%  %s\n", name.c_str(), c.medianA, c.medianB,
                      c.differencePercent, verdictText(c.verdict));
        report += line;
    };
    for (int i = 0; i < kSceneCount; ++i) {
        if (a.sceneFps[i].empty() || b.sceneFps[i].empty()) continue;
        row("scene " + std::to_string(i + 1), a.sceneFps[i], b.sceneFps[i]);
    }
    row("overall", a.overallFps, b.overallFps);
    report += "Verdicts from Welch's t-test over the runs, two-sided at 95 %.\n";
    return true;
}
