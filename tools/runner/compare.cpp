#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/xml_text.h"
#include "json_reader.h"

namespace {

// A score above this is no run of a 107.5 s film.
constexpr double kMostScore = 1e12;

bool isWhole(const JsonValue& v, double least, double most) {
    return v.isNumber() && v.number >= least && v.number <= most && v.number == std::floor(v.number);
}

bool isNullOrMissing(const JsonValue& v) { return v.type == JsonValue::Type::Null; }

bool isRate(const JsonValue& v) { return v.isNumber() && v.number > 0.0; }  // finite by the reader

std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// One run's scenes into set; false with the reason.
bool readScenes(const JsonValue& run, const std::string& name, ResultSet& set, std::string& error) {
    const JsonValue& scenes = run["scenes"];
    if (isNullOrMissing(scenes)) return true;
    if (scenes.type != JsonValue::Type::Array || scenes.items.size() > size_t(kSceneCount)) {
        error = name + "'s scenes are not a list of at most " + std::to_string(kSceneCount);
        return false;
    }
    bool seen[kSceneCount] = {};
    double rates[kSceneCount] = {};
    double framesSum = 0.0;
    for (const JsonValue& scene : scenes.items) {
        const JsonValue& number = scene["scene"];
        // Checked before it becomes an int: 1e10 or a fraction is no scene.
        if (!isWhole(number, 1, kSceneCount) || seen[int(number.number) - 1]) {
            error = name + " has a scene numbered " + (number.isNumber() ? formatNumber(number.number) : "wrongly") +
                    " (scenes are 1 to " + std::to_string(kSceneCount) + ", each once)";
            return false;
        }
        const int index = int(number.number) - 1;
        seen[index] = true;
        const JsonValue& frames = scene["frames"];
        const JsonValue& fps = scene["average_fps"];
        if (!isNullOrMissing(frames) && !isWhole(frames, 0, kMostScore)) {
            error = name + "'s scene " + std::to_string(index + 1) + " has a frame count that is not a count";
            return false;
        }
        const bool empty = frames.isNumber() && frames.number == 0.0;
        // A scene without frames (the log ran out of room before it) has a rate of 0.
        if (!(isRate(fps) || (empty && fps.isNumber() && fps.number == 0.0))) {
            error = name + "'s scene " + std::to_string(index + 1) + " has no positive average_fps";
            return false;
        }
        framesSum += frames.isNumber() ? frames.number : 0.0;
        rates[index] = fps.number;
    }
    const JsonValue& frames = run["frames"];
    if (!isNullOrMissing(frames) && (!isWhole(frames, 0, kMostScore) || frames.number != framesSum)) {
        error = name + "'s frames (" + (frames.isNumber() ? formatNumber(frames.number) : "not a count") +
                ") are not the sum of its scenes' frames (" + formatNumber(framesSum) + ")";
        return false;
    }
    for (int i = 0; i < kSceneCount; ++i)
        if (rates[i] > 0.0) set.sceneFps[i].push_back(rates[i]);
    return true;
}

bool readRun(const JsonValue& run, const std::string& name, ResultSet& set, std::string& error) {
    if (run.type != JsonValue::Type::Object) {
        error = name + " is not an object";
        return false;
    }
    const JsonValue& invalid = run["invalid_reason"];
    if (invalid.type == JsonValue::Type::String) {
        // A hidden window or a stalled run measured something else than the film.
        ++set.invalidRuns;
        return true;
    }
    if (!isNullOrMissing(invalid)) {
        error = name + "'s invalid_reason is neither a text nor null";
        return false;
    }
    const JsonValue& score = run["score"];
    if (!isWhole(score, 1, kMostScore)) {
        error = name + " has no positive whole score";
        return false;
    }
    const double fps = score.number * 1000.0 / kFilmLengthMs;
    const JsonValue& average = run["average_fps"];
    // The record's figure is the score over 107.5 s to one decimal.
    if (!isNullOrMissing(average) && !(isRate(average) && std::fabs(average.number - fps) <= 0.051)) {
        error = name + "'s average_fps " + (average.isNumber() ? formatNumber(average.number) : "(not a number)") +
                " does not agree with its score " + formatNumber(score.number);
        return false;
    }
    const JsonValue& measured = run["measured_fps"];
    if (!isNullOrMissing(measured) && !isRate(measured)) {
        error = name + "'s measured_fps is not a positive frame rate";
        return false;
    }
    if (!readScenes(run, name, set, error)) return false;
    set.overallFps.push_back(fps);
    return true;
}

std::string formatPercent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", value);
    return text;
}

// "+1.20 to +7.50 %", or "" without a test.
std::string intervalText(const Comparison& c) {
    if (!c.test.tested || c.verdict == Verdict::NeedsMoreRuns) return "";
    return formatPercent(c.test.lowPercent) + " to " + formatPercent(c.test.highPercent) + " %";
}

bool decided(Verdict v) { return v == Verdict::Faster || v == Verdict::Slower; }

Verdict verdictFor(const RatioTest& test, bool rejected) {
    if (!rejected) return Verdict::NoClearDifference;
    return test.logDifference > 0.0 ? Verdict::Faster : Verdict::Slower;
}

std::string sceneName(int index) { return "scene " + std::to_string(index + 1); }

}  // namespace

bool parseResultSet(const std::string& text, ResultSet& set, std::string& error) {
    JsonValue root;
    if (!parseJson(text, root, error)) return false;
    const JsonValue& runs = root["runs"];
    if (root.type != JsonValue::Type::Object || runs.type != JsonValue::Type::Array) {
        error = "it holds no runs: not a file written by --json";
        return false;
    }
    const JsonValue& schema = root["schema_version"];
    if (!isWhole(schema, 1, 1e9)) {
        error = "it has no schema_version: not a file written by --json";
        return false;
    }
    set.schemaVersion = int(schema.number);
    if (set.schemaVersion > kNewestReadableSchema) {
        error = "it was written by a newer dozar-run (schema_version " + std::to_string(set.schemaVersion) +
                "); this one reads up to " + std::to_string(kNewestReadableSchema);
        return false;
    }
    const JsonValue& resolution = root["resolution"];
    const JsonValue& renderer = root["machine"]["renderer"];
    if (resolution.type != JsonValue::Type::String ||
        !(isNullOrMissing(renderer) || renderer.type == JsonValue::Type::String)) {
        error = "its resolution or renderer is not a text";
        return false;
    }
    if (runs.items.empty()) {
        error = "its list of runs is empty: nothing to compare";
        return false;
    }
    set.resolution = resolution.text;
    set.renderer = renderer.text.empty() ? "unknown" : renderer.text;
    for (size_t i = 0; i < runs.items.size(); ++i)
        if (!readRun(runs.items[i], "run " + std::to_string(i + 1), set, error)) return false;
    return true;
}

Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b) {
    Comparison c;
    c.medianA = medianOf(a);
    c.medianB = medianOf(b);
    c.test = welchOnLogs(a, b);
    if (c.test.tested) {
        c.differencePercent = c.test.differencePercent;
    } else if (!a.empty() && !b.empty()) {
        double logA = 0.0, logB = 0.0;
        for (double v : a) logA += std::log(v);
        for (double v : b) logB += std::log(v);
        c.differencePercent = 100.0 * std::expm1(logB / double(b.size()) - logA / double(a.size()));
    }
    if (!c.test.tested || a.size() < size_t(kMinimumRunsPerSide) || b.size() < size_t(kMinimumRunsPerSide)) return c;
    c.verdict = verdictFor(c.test, c.test.pValue < kSignificance);
    return c;
}

ComparisonTable compareSets(const ResultSet& a, const ResultSet& b) {
    ComparisonTable table;
    table.overall = compareSamples(a.overallFps, b.overallFps);
    table.scenesJudged = decided(table.overall.verdict);
    std::vector<double> pValues;
    std::vector<int> tested;
    for (int i = 0; i < kSceneCount; ++i) {
        table.hasScene[i] = !a.sceneFps[i].empty() && !b.sceneFps[i].empty();
        if (!table.hasScene[i]) continue;
        Comparison& scene = table.scenes[i] = compareSamples(a.sceneFps[i], b.sceneFps[i]);
        if (table.overall.verdict == Verdict::NeedsMoreRuns) scene.verdict = Verdict::NeedsMoreRuns;
        if (scene.verdict == Verdict::NeedsMoreRuns) continue;
        pValues.push_back(scene.test.pValue);
        tested.push_back(i);
    }
    // The scenes are looked at only once the overall row found a difference; then together.
    const std::vector<bool> rejected = holmRejections(pValues);
    for (size_t k = 0; k < tested.size(); ++k) {
        Comparison& scene = table.scenes[tested[k]];
        scene.verdict = verdictFor(scene.test, table.scenesJudged && rejected[k]);
    }
    return table;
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
    const ComparisonTable table = compareSets(a, b);
    report += "            A median FPS  B median FPS  Difference      95 % interval  Verdict (B against A)\n";
    auto row = [&report](const std::string& name, const Comparison& c) {
        char line[200];
        std::snprintf(line, sizeof line, "%-10s %13.2f %13.2f %+10.2f %%  %18s  %s\n", name.c_str(), c.medianA,
                      c.medianB, c.differencePercent, intervalText(c).c_str(), verdictText(c.verdict));
        report += line;
    };
    for (int i = 0; i < kSceneCount; ++i)
        if (table.hasScene[i]) row(sceneName(i), table.scenes[i]);
    row("overall", table.overall);
    report += "The overall row (the scores) decides, by Welch's t-test on the logarithms, two-sided at 95 %; the "
              "scene rows are judged only when it finds a difference, then together by Holm's method, so that "
              "identical setups show any faster or slower row in at most 5 % of comparisons.\n";
    const Comparison& o = table.overall;
    if (o.verdict == Verdict::NoClearDifference && o.test.tested) {
        char line[300];
        const int runs = runsPerSideToFind(2.0, o.test.spreadA, o.test.spreadB);
        const std::string needed = runs > 0 ? "about " + std::to_string(runs) + " runs a side would find a 2 % difference"
                                            : "more than 1000 runs a side would be needed to find a 2 % difference";
        std::snprintf(line, sizeof line,
                      "No clear difference overall: these runs find a difference of %.2f %% or more 4 times in 5; %s "
                      "at the noise observed (%.2f %% and %.2f %% from run to run).\n",
                      detectablePercent(o.test.standardError,
                                        double(std::min(a.overallFps.size(), b.overallFps.size()) - 1)),
                      needed.c_str(),
                      100.0 * o.test.spreadA, 100.0 * o.test.spreadB);
        report += line;
    }
    return true;
}

std::string formatJunit(const ResultSet& a, const ResultSet& b, double failPercent) {
    const ComparisonTable table = compareSets(a, b);
    std::string cases;
    int failures = 0, skipped = 0, count = 0;
    auto add = [&](const std::string& name, const Comparison& c) {
        ++count;
        char detail[200];
        std::snprintf(detail, sizeof detail, "median %.2f against %.2f FPS, %+.2f %% (%s): %s", c.medianB, c.medianA,
                      c.differencePercent, intervalText(c).empty() ? "no interval" : intervalText(c).c_str(),
                      verdictText(c.verdict));
        cases += "    <testcase classname=\"dozar-run.compare\" name=\"" + xmlText(name) + "\">";
        if (c.verdict == Verdict::NeedsMoreRuns) {
            ++skipped;
            cases += "<skipped message=\"" + xmlText(detail) + "\"/>";
        } else if (c.verdict == Verdict::Slower && c.differencePercent < -failPercent) {
            ++failures;
            cases += "<failure message=\"" + xmlText(detail) + "\"/>";
        } else {
            cases += "<system-out>" + xmlText(detail) + "</system-out>";
        }
        cases += "</testcase>\n";
    };
    add("overall", table.overall);
    for (int i = 0; i < kSceneCount; ++i)
        if (table.hasScene[i]) add(sceneName(i), table.scenes[i]);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"" +
           xmlText(b.path + " against " + a.path) + "\" tests=\"" + std::to_string(count) + "\" failures=\"" +
           std::to_string(failures) + "\" errors=\"0\" skipped=\"" + std::to_string(skipped) + "\">\n" + cases +
           "  </testsuite>\n</testsuites>\n";
}
