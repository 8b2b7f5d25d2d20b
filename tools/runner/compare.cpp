/*
 * Reads result files written by --json into a ResultSet, compares two such sets row by row (the
 * overall rate and each scene) and renders the outcome as a text report or as JUnit XML.
 * parseResultSet goes through readSession, readRun and readScenes, which append to the set's
 * parallel vectors, so that index i of overallFps, runNumber, pair and every sceneFps row
 * describes the same kept run. compareSets turns each row into two Sides and drops runs far
 * outside their side through farOutside. It then runs a Welch or paired test on the logarithms and
 * judges all rows together with one weighted Holm family that sets each row's level, interval and
 * verdict. judgeGate repeats that family one-sided against a failing slowdown, and
 * formatComparison and formatJunit only read the table these two build.
 */
#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/xml_text.h"
#include "json_reader.h"

namespace {

// The overall row's share of the family's 5 % (the scene rows share the rest): the scores
// are the primary verdict, and a change in one scene alone is still found.
constexpr double kVerdictOverallWeight = 0.8;

// A score above this is no run of a 107.5 s film.
constexpr double kMostScore = 1e12;

// Whole within [least, most]; a NaN fails every comparison, so it is never whole.
bool isWhole(const JsonValue& v, double least, double most) {
    return v.isNumber() && v.number >= least && v.number <= most && v.number == std::floor(v.number);
}

// Only the Null type counts as absent here, so every other type, empty texts included, goes
// through the caller's own checks.
bool isNullOrMissing(const JsonValue& v) { return v.type == JsonValue::Type::Null; }

bool isRate(const JsonValue& v) { return v.isNumber() && v.number > 0.0; }  // finite by the reader

// "%g" keeps the figure short in error texts: 1e10 prints as "1e+10" and 2.5 as "2.5".
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// One run's scenes into set; false with the reason.
bool readScenes(const JsonValue& run, const std::string& name, ResultSet& set, std::string& error) {
    // Scene rates go to set.sceneFps only at the end, after every check has passed, so a failed
    // run never leaves one scene row longer than the others.
    const JsonValue& scenes = run["scenes"];
    if (isNullOrMissing(scenes)) {
        // A run without scene rows has none of them: 0 keeps one rate per run in each scene.
        for (std::vector<double>& scene : set.sceneFps) scene.push_back(0.0);
        return true;
    }
    if (scenes.type != JsonValue::Type::Array || scenes.items.size() > size_t(kSceneCount)) {
        error = name + "'s scenes are not a list of at most " + std::to_string(kSceneCount);
        return false;
    }
    // A scene not listed keeps the rate 0 in rates; sideOf later drops non-positive rates, so with
    // scenes 1 and 3 listed, scene 2 simply has no rate for this run.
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
        // Frames may be absent; only an explicit 0 makes the scene empty and lets its rate be 0 as
        // well.
        const bool empty = frames.isNumber() && frames.number == 0.0;
        // A scene without frames (the log ran out of room before it) has a rate of 0.
        if (!(isRate(fps) || (empty && fps.isNumber() && fps.number == 0.0))) {
            error = name + "'s scene " + std::to_string(index + 1) + " has no positive average_fps";
            return false;
        }
        framesSum += frames.isNumber() ? frames.number : 0.0;
        rates[index] = fps.number;
    }
    // An absent frames count skips this check; a present one must equal the listed scenes' frames
    // exactly, e.g. 3000 and 3450 must total 6450.
    const JsonValue& frames = run["frames"];
    if (!isNullOrMissing(frames) && (!isWhole(frames, 0, kMostScore) || frames.number != framesSum)) {
        error = name + "'s frames (" + (frames.isNumber() ? formatNumber(frames.number) : "not a count") +
                ") are not the sum of its scenes' frames (" + formatNumber(framesSum) + ")";
        return false;
    }
    for (int i = 0; i < kSceneCount; ++i) set.sceneFps[i].push_back(rates[i]);
    return true;
}

// Runs are checked in a fixed order: a pilot run is counted as pilot before its invalid_reason is
// read, and every check in this function comes before readScenes, which is the only step that
// appends.
bool readRun(const JsonValue& run, int number, ResultSet& set, std::string& error) {
    const std::string name = "run " + std::to_string(number);
    if (run.type != JsonValue::Type::Object) {
        error = name + " is not an object";
        return false;
    }
    const JsonValue& pilot = run["pilot"];
    if (!isNullOrMissing(pilot) && pilot.type != JsonValue::Type::Bool) {
        error = name + "'s pilot is neither true nor false";
        return false;
    }
    if (pilot.type == JsonValue::Type::Bool && pilot.boolean) {
        // --until-precise chose the number of runs from it: counting it would favour narrow sets.
        ++set.pilotRuns;
        return true;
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
    // Example: if kFilmLengthMs is 107500, a score of 6450 gives 6450 * 1000 / 107500 = 60 frames
    // a second.
    const double fps = score.number * 1000.0 / kFilmLengthMs;
    const JsonValue& average = run["average_fps"];
    // The record's figure is the score over 107.5 s to one decimal.
    if (!isNullOrMissing(average) && !(isRate(average) && std::fabs(average.number - fps) <= 0.051)) {
        error = name + "'s average_fps " + (average.isNumber() ? formatNumber(average.number) : "(not a number)") +
                " does not agree with its score " + formatNumber(score.number);
        return false;
    }
    // measured_fps is only validated; it is not stored in the set.
    const JsonValue& measured = run["measured_fps"];
    if (!isNullOrMissing(measured) && !isRate(measured)) {
        error = name + "'s measured_fps is not a positive frame rate";
        return false;
    }
    // A run without a pair number gets pair 0.
    const JsonValue& pair = run["pair"];
    if (!isNullOrMissing(pair) && !isWhole(pair, 1, 1e9)) {
        error = name + "'s pair is not a whole number from 1";
        return false;
    }
    if (!readScenes(run, name, set, error)) return false;
    set.overallFps.push_back(fps);
    set.runNumber.push_back(number);
    set.pair.push_back(pair.isNumber() ? int(pair.number) : 0);
    return true;
}

// The A/B session a file belongs to, if any.
bool readSession(const JsonValue& root, ResultSet& set, std::string& error) {
    // The session is optional; when present, its id must be a non-empty text and its side exactly
    // "A" or "B", which sameSession relies on.
    const JsonValue& session = root["ab_session"];
    if (isNullOrMissing(session)) return true;
    const JsonValue& id = session["id"];
    const JsonValue& side = session["side"];
    if (id.type != JsonValue::Type::String || id.text.empty() || side.type != JsonValue::Type::String ||
        (side.text != "A" && side.text != "B")) {
        error = "its ab_session has no id or no side A or B";
        return false;
    }
    set.sessionId = id.text;
    set.sessionSide = side.text;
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
    return formatPercent(c.lowPercent) + " to " + formatPercent(c.highPercent) + " %";
}

// A positive logDifference gives Faster; verdicts are phrased as B against A.
Verdict verdictFor(const RatioTest& test, bool rejected) {
    if (!rejected) return Verdict::NoClearDifference;
    return test.logDifference > 0.0 ? Verdict::Faster : Verdict::Slower;
}

std::string sceneName(int index) { return "scene " + std::to_string(index + 1); }

}  // namespace

// Errors are phrased to follow the file's name ("it holds no runs"). Every run is appended to set,
// which is not cleared first, and the first bad run stops parsing.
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
    // A renderer that is Null or missing is stored as "unknown", so two such sets compare as the
    // same renderer.
    set.renderer = renderer.text.empty() ? "unknown" : renderer.text;
    if (!readSession(root, set, error)) return false;
    for (size_t i = 0; i < runs.items.size(); ++i)
        if (!readRun(runs.items[i], int(i) + 1, set, error)) return false;
    return true;
}

// The run number is the run's 1-based position after the push; a null sceneFps gives 0 in every
// scene, which sideOf later leaves out.
void addRun(ResultSet& set, double overallFps, const double* sceneFps, int pair) {
    set.overallFps.push_back(overallFps);
    for (int i = 0; i < kSceneCount; ++i) set.sceneFps[i].push_back(sceneFps ? sceneFps[i] : 0.0);
    set.runNumber.push_back(int(set.overallFps.size()));
    set.pair.push_back(pair);
}

// Marks runs far from the side's median on a log scale. Example with five rates 60, 61, 59, 60,
// 40: the median is 60, the distances are 0, 0.0165, 0.0168, 0 and 0.405, their median is 0.0165,
// so the limit is max(kStallLeastLogDistance, 5 * 1.4826 * 0.0165 = 0.122), and only the 40 is
// marked unless that constant exceeds 0.405.
std::vector<bool> farOutside(const std::vector<double>& rates) {
    std::vector<bool> far(rates.size(), false);
    // Too few rates for a median to mean anything: nothing is marked.
    if (rates.size() < size_t(kMinimumRunsPerSide)) return far;
    const double median = medianOf(rates);
    std::vector<double> distances;
    for (double r : rates) distances.push_back(std::fabs(std::log(r / median)));
    // 1.4826 median absolute deviations: one standard deviation of normal noise.
    const double robustSpread = 1.4826 * medianOf(distances);
    const double limit = std::max(kStallLeastLogDistance, 5.0 * robustSpread);
    std::vector<size_t> order(rates.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return distances[x] > distances[y]; });
    // The furthest first, and never half of the side: then no one side is the rest.
    for (size_t k = 0; k < (rates.size() - 1) / 2 && distances[order[k]] > limit; ++k) far[order[k]] = true;
    return far;
}

namespace {

// Works on logarithms, so every value must be positive: 50 and 72 give exp((ln 50 + ln 72) / 2) =
// 60. An empty list gives 0.
double geometricMean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += std::log(v);
    return std::exp(sum / double(values.size()));
}

// One side's runs in a row: rates, their run numbers and pairs.
struct Side {
    // Parallel vectors: entry i of rates, runs and pairs is the same run.
    std::vector<double> rates;
    std::vector<int> runs, pairs;
};

// Leaves out the side's runs far outside the rest, noting them in leftOut.
Side withoutStalls(const Side& side, char name, std::vector<LeftOutRun>& leftOut) {
    const std::vector<bool> far = farOutside(side.rates);
    const double median = medianOf(side.rates);
    Side kept;
    for (size_t i = 0; i < side.rates.size(); ++i) {
        if (far[i]) {
            // The offset is against the median of all the side's rates, the marked ones included:
            // 40 against a median of 60 is -33.3 %, shown as "33 % below".
            leftOut.push_back({name, side.runs[i], 100.0 * (side.rates[i] / median - 1.0)});
            continue;
        }
        kept.rates.push_back(side.rates[i]);
        kept.runs.push_back(side.runs[i]);
        kept.pairs.push_back(side.pairs[i]);
    }
    return kept;
}

// The row from two sides' kept runs; paired matches runs by their pair.
Comparison compareRow(Side a, Side b, bool paired, double leastSpread) {
    Comparison c;
    a = withoutStalls(a, 'A', c.leftOut);
    b = withoutStalls(b, 'B', c.leftOut);
    // Keeps only runs whose pair number appears on both sides, lining them up so entry i of pa and
    // pb is one pair; a run whose partner was left out drops with it.
    if (paired) {
        Side pa, pb;
        for (size_t i = 0; i < a.rates.size(); ++i)
            for (size_t j = 0; j < b.rates.size(); ++j)
                if (a.pairs[i] == b.pairs[j]) {
                    pa.rates.push_back(a.rates[i]);
                    pb.rates.push_back(b.rates[j]);
                }
        a = pa;
        b = pb;
    }
    c.meanA = geometricMean(a.rates);
    c.meanB = geometricMean(b.rates);
    c.test = paired ? pairedOnLogs(a.rates, b.rates, leastSpread) : welchOnLogs(a.rates, b.rates, leastSpread);
    // Example: meanA 60 and meanB 63 give 100 * (63 / 60 - 1) = +5 %.
    c.differencePercent = c.meanA > 0.0 ? 100.0 * (c.meanB / c.meanA - 1.0) : 0.0;
    c.lowPercent = c.test.lowPercent;
    c.highPercent = c.test.highPercent;
    // Returns before any verdict is set, so an untested row or one with too few kept runs keeps
    // the verdict a default Comparison has.
    if (!c.test.tested || a.rates.size() < size_t(kMinimumRunsPerSide) || b.rates.size() < size_t(kMinimumRunsPerSide))
        return c;
    // A verdict at the unadjusted kSignificance; compareSets overwrites it with the Holm family's,
    // while compareSamples returns it as is.
    c.verdict = verdictFor(c.test, c.test.pValue < kSignificance);
    return c;
}

// Loose samples: a non-positive or NaN rate is skipped, run numbers count positions from 1, and no
// run is paired.
Side sideOf(const std::vector<double>& rates) {
    Side side;
    for (size_t i = 0; i < rates.size(); ++i) {
        if (!(rates[i] > 0.0)) continue;
        side.rates.push_back(rates[i]);
        side.runs.push_back(int(i) + 1);
        side.pairs.push_back(0);
    }
    return side;
}

// The set's runs in one row (overall: scene < 0), but for the runs left out of every row.
Side sideOf(const ResultSet& set, int scene, const std::vector<LeftOutRun>& leftOut, char name) {
    Side side;
    for (size_t i = 0; i < set.overallFps.size(); ++i) {
        // A scene row shorter than overallFps reads the missing rates as 0, which the next lines
        // treat as absent.
        const double rate = scene < 0 ? set.overallFps[i] : i < set.sceneFps[scene].size() ? set.sceneFps[scene][i] : 0.0;
        const int run = i < set.runNumber.size() ? set.runNumber[i] : int(i) + 1;
        bool out = !(rate > 0.0);
        // A left-out run is matched by side letter and run number, so A's run 5 and B's run 5 are
        // told apart.
        for (const LeftOutRun& left : leftOut) out = out || (left.side == name && left.run == run);
        if (out) continue;
        side.rates.push_back(rate);
        side.runs.push_back(run);
        side.pairs.push_back(i < set.pair.size() ? set.pair[i] : 0);
    }
    return side;
}

// The least spread of the scores: 0.1 %, or one frame of the smallest score where larger.
double leastScoreSpread(const ResultSet& a, const ResultSet& b) {
    // The floor is the larger of kLeastNoise and one frame of the smallest score, 1000 / (fps *
    // kFilmLengthMs) being 1 / score. With 107.5 s, 60 fps is 6450 frames, 1/6450 = 0.016 %, below
    // 0.1 %; 5 fps is 537.5 frames, 0.19 %, which wins.
    double least = kLeastNoise;
    for (const ResultSet* set : {&a, &b})
        for (double fps : set->overallFps) least = std::max(least, 1000.0 / (fps * kFilmLengthMs));
    return least;
}

bool sameSession(const ResultSet& a, const ResultSet& b) {
    // Needs the same non-empty session id; readSession only admits "A" and "B", so differing sides
    // means one of each.
    return !a.sessionId.empty() && a.sessionId == b.sessionId && a.sessionSide != b.sessionSide;
}

}  // namespace

// Compares two loose lists of rates, unpaired, with the unadjusted verdict compareRow sets.
Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b) {
    return compareRow(sideOf(a), sideOf(b), false, kLeastNoise);
}

ComparisonTable compareSets(const ResultSet& a, const ResultSet& b) {
    ComparisonTable table;
    table.paired = sameSession(a, b);
    // A stall in the scores leaves its run out of every row.
    table.overall = compareRow(sideOf(a, -1, {}, 'A'), sideOf(b, -1, {}, 'B'), table.paired, leastScoreSpread(a, b));
    table.leftOut = table.overall.leftOut;
    table.overall.leftOut.clear();
    std::vector<Comparison*> rows;
    if (table.overall.verdict != Verdict::NeedsMoreRuns) rows.push_back(&table.overall);
    int sceneRows = 0;
    for (int i = 0; i < kSceneCount; ++i) {
        const Side sideA = sideOf(a, i, table.leftOut, 'A'), sideB = sideOf(b, i, table.leftOut, 'B');
        // A scene becomes a row only when both sides have at least one positive rate for it.
        table.hasScene[i] = !sideA.rates.empty() && !sideB.rates.empty();
        if (!table.hasScene[i]) continue;
        Comparison& scene = table.scenes[i] = compareRow(sideA, sideB, table.paired, kLeastNoise);
        // Without an overall verdict no scene gets one either, and the family then has no rows.
        if (table.overall.verdict == Verdict::NeedsMoreRuns) scene.verdict = Verdict::NeedsMoreRuns;
        if (scene.verdict == Verdict::NeedsMoreRuns) continue;
        rows.push_back(&scene);
        ++sceneRows;
    }
    // One family: the overall row weighs as much as the scenes together.
    std::vector<double> pValues, weights;
    for (const Comparison* row : rows) {
        pValues.push_back(row->test.pValue);
        // With three scene rows the overall row weighs 0.8 and each scene (1 - 0.8) / 3 = 0.067;
        // with none it weighs 1.
        weights.push_back(row == &table.overall ? (sceneRows > 0 ? kVerdictOverallWeight : 1.0)
                                                : (1.0 - kVerdictOverallWeight) / sceneRows);
    }
    const HolmOutcome holm = weightedHolm(pValues, weights);
    for (size_t k = 0; k < rows.size(); ++k) {
        Comparison& row = *rows[k];
        row.level = holm.level[k];
        // Each row's interval is recomputed at the level Holm tested it at, so the interval leaves
        // out 0 exactly when the row is rejected.
        intervalAt(row.test, row.level, row.lowPercent, row.highPercent);
        row.verdict = verdictFor(row.test, holm.rejected[k]);
    }
    return table;
}

// True when the overall row or any scene row failed the gate.
bool GateOutcome::failed() const {
    bool any = overall.failed;
    for (const GateRow& row : scenes) any = any || row.failed;
    return any;
}

// Without an overall verdict the gate cannot judge and every row stays unjudged. Otherwise rows[0]
// is the overall row and out[k] receives rows[k]'s outcome, with scenes following in order.
GateOutcome judgeGate(const ComparisonTable& table, double failPercent) {
    GateOutcome gate;
    gate.canJudge = table.overall.verdict != Verdict::NeedsMoreRuns;
    if (!gate.canJudge) return gate;
    std::vector<const Comparison*> rows = {&table.overall};
    std::vector<GateRow*> out = {&gate.overall};
    for (int i = 0; i < kSceneCount; ++i) {
        if (!table.hasScene[i] || table.scenes[i].verdict == Verdict::NeedsMoreRuns) continue;
        rows.push_back(&table.scenes[i]);
        out.push_back(&gate.scenes[i]);
    }
    std::vector<double> pValues, weights;
    const double sceneRows = double(rows.size() - 1);
    for (size_t k = 0; k < rows.size(); ++k) {
        // Each p-value tests whether B is slower than A by more than failPercent, so a rejection
        // is a failure of the gate.
        pValues.push_back(slowerThanPValue(rows[k]->test, failPercent));
        weights.push_back(k == 0 ? (sceneRows > 0 ? kGateOverallWeight : 1.0) : (1.0 - kGateOverallWeight) / sceneRows);
    }
    // One-sided: the two-sided level is twice it.
    const HolmOutcome holm = weightedHolm(pValues, weights);
    for (size_t k = 0; k < rows.size(); ++k) {
        GateRow& row = *out[k];
        row.judged = true;
        row.failed = holm.rejected[k];
        row.level = holm.level[k];
        double low = 0.0, high = 0.0;
        intervalAt(rows[k]->test, 2.0 * row.level, low, high);
        // The upper end of the interval, negated, is the slowdown B has at least: an upper end of
        // -3.1 % reads as at least 3.1 % slower.
        row.boundPercent = -high;
    }
    return gate;
}

// NeedsMoreRuns breaks out of the switch, so the closing return covers it and any value outside
// the enum.
const char* verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Faster: return "faster";
        case Verdict::Slower: return "slower";
        case Verdict::NoClearDifference: return "no clear difference";
        case Verdict::NeedsMoreRuns: break;
    }
    return "needs more runs";
}

namespace {

// Joins entries with ", ", e.g. "A run 5 (33 % below its side's median), B run 2 (12 % above its
// side's median)".
std::string leftOutText(const std::vector<LeftOutRun>& runs) {
    std::string text;
    for (const LeftOutRun& run : runs) {
        char one[120];
        std::snprintf(one, sizeof one, "%s%c run %d (%.0f %% %s its side's median)", text.empty() ? "" : ", ", run.side,
                      run.run, std::fabs(run.offPercent), run.offPercent < 0.0 ? "below" : "above");
        text += one;
    }
    return text;
}

// "99.5 %" for a two-sided level of 0.005.
std::string confidenceText(double level) {
    char text[32];
    // "%.4g" keeps four significant digits, so 0.00625 prints as "99.38 %".
    std::snprintf(text, sizeof text, "%.4g %%", 100.0 * (1.0 - level));
    return text;
}

// What the runs could have found, and what would find 2 %, when the overall row found nothing.
std::string powerLine(const Comparison& o, bool paired) {
    const RatioTest& t = o.test;
    // The smallest slowdown and speed-up the overall test would detect at its own level, from its
    // standard error and degrees of freedom.
    const double slower = detectablePercent(t.standardError, t.degreesOfFreedom, true, o.level);
    const double faster = detectablePercent(t.standardError, t.degreesOfFreedom, false, o.level);
    // The noise is itself estimated: an 80 % range of its variance gives a range of runs.
    double lowFactor = 1.0, highFactor = 1.0;
    varianceRange(t.degreesOfFreedom, lowFactor, highFactor);
    auto runsFor = [&](double factor) {
        // The variance factors scale a variance, so the spreads, which are standard deviations,
        // take their square roots.
        const double f = std::sqrt(factor);
        return paired ? pairsToFind(-2.0, t.spreadA * f, 1000, o.level)
                      : runsPerSideToFind(-2.0, t.spreadA * f, t.spreadB * f, 1000, o.level);
    };
    // A count of 0 is read as none within 1000 runs; fewest and most use the low and high variance
    // factors, so they bound the estimate in runs.
    const int runs = runsFor(1.0), fewest = runsFor(lowFactor), most = runsFor(highFactor);
    const char* unit = paired ? "pairs" : "runs a side";
    std::string needed;
    if (runs == 0) {
        needed = std::string("more than 1000 ") + unit + " would be needed to find a 2 % slowdown";
    } else {
        needed = "about " + std::to_string(runs) + " " + unit + " (" + std::to_string(fewest) + " to " +
                 (most > 0 ? std::to_string(most) : std::string("over 1000")) +
                 " for the noise's own uncertainty) would find a 2 % slowdown";
    }
    char line[400];
    if (paired)
        std::snprintf(line, sizeof line,
                      "No clear difference overall: these pairs find a slowdown of %.2f %% or a speed-up of %.2f %% "
                      "4 times in 5; %s at the noise observed (%.2f %% between the two runs of a pair).\n",
                      -slower, faster, needed.c_str(), 100.0 * t.spreadA);
    else
        std::snprintf(line, sizeof line,
                      "No clear difference overall: these runs find a slowdown of %.2f %% or a speed-up of %.2f %% "
                      "4 times in 5; %s at the noise observed (%.2f %% and %.2f %% from run to run).\n",
                      -slower, faster, needed.c_str(), 100.0 * t.spreadA, 100.0 * t.spreadB);
    return line;
}

}  // namespace

bool formatComparison(const ResultSet& a, const ResultSet& b, bool force, std::string& report) {
    report.clear();
    if (a.resolution != b.resolution) {
        report = "the two were taken at different resolutions (" + a.resolution + " and " + b.resolution +
                 "); their frame rates do not compare. Give --force to compare them anyway.\n";
        // Without --force the report holds only the reason and false is returned; with it the same
        // text stays as a warning and the comparison goes on.
        if (!force) return false;
        report = "Warning: " + report;
    }
    if (a.renderer != b.renderer)
        report += "Warning: the renderers differ: A ran on '" + a.renderer + "', B on '" + b.renderer + "'\n";
    auto side = [](const char* name, const ResultSet& set) {
        std::string line = std::string(name) + ": " + set.path + " (" + std::to_string(set.overallFps.size()) + " runs";
        if (set.invalidRuns > 0) line += ", " + std::to_string(set.invalidRuns) + " invalid left out";
        if (set.pilotRuns > 0) line += ", " + std::to_string(set.pilotRuns) + " pilot runs of --until-precise left out";
        return line + ", " + set.renderer + ")\n";
    };
    report += side("A", a);
    report += side("B", b);
    const ComparisonTable table = compareSets(a, b);
    if (table.paired)
        report += "One A/B session (" + a.sessionId + "): compared pair by pair, each run against the other side's "
                  "run next to it.\n";
    // The count here is of all parsed runs, before any stall is left out; a row can still need
    // more runs after leaving some out.
    if (a.overallFps.size() < size_t(kMinimumRunsPerSide) || b.overallFps.size() < size_t(kMinimumRunsPerSide))
        report += "The comparison needs more runs: at least " + std::to_string(kMinimumRunsPerSide) +
                  " on each side (--repeat " + std::to_string(kMinimumRunsPerSide) + " or more) for a verdict.\n";
    if (!table.leftOut.empty())
        report += "Left out of every row, far outside the rest of its side (a stall or a throttled run): " +
                  leftOutText(table.leftOut) + (table.paired ? ", each with the other run of its pair" : "") + ".\n";
    report += "            A mean FPS    B mean FPS  Difference  Interval (family 95 %)  Verdict (B against A)\n";
    std::string notes;
    auto row = [&report, &notes](const std::string& name, const Comparison& c) {
        char line[200];
        std::snprintf(line, sizeof line, "%-10s %13.2f %13.2f %+9.2f %%  %22s  %s\n", name.c_str(), c.meanA, c.meanB,
                      c.differencePercent, intervalText(c).c_str(), verdictText(c.verdict));
        report += line;
        if (!c.leftOut.empty()) notes += "Left out of " + name + " alone: " + leftOutText(c.leftOut) + ".\n";
    };
    // Scenes come first and the overall row last; scene notes collected by row are added below the
    // table.
    for (int i = 0; i < kSceneCount; ++i)
        if (table.hasScene[i]) row(sceneName(i), table.scenes[i]);
    row("overall", table.overall);
    report += notes;
    report += "Mean FPS is the geometric mean of the runs' rates and the difference is B's mean over A's, minus 1. "
              "Every row is ";
    report += table.paired ? "the t-test on the logarithms of the pairs' ratios" : "Welch's t-test on the logarithms";
    report += ", and all rows are one family, judged together by Holm's method (the overall row with 80 % of the "
              "5 %, the scenes sharing the rest), so that identical setups show any faster or slower row in at most 5 % of comparisons; each "
              "interval is at the level its row was tested at";
    if (table.overall.verdict != Verdict::NeedsMoreRuns)
        report += " (" + confidenceText(table.overall.level) + " for the overall row)";
    report += ", so a row is faster or slower exactly when its interval leaves out 0.\n";
    const Comparison& o = table.overall;
    // The power line is added only when the overall row was tested and found nothing, so its level
    // and spreads are the family's.
    if (o.verdict == Verdict::NoClearDifference && o.test.tested) report += powerLine(o, table.paired);
    return true;
}

// Each row becomes one testcase: overall first, then each scene that has a row. The testsuite's
// counts are gathered in the lambda as the cases are built.
std::string formatJunit(const ResultSet& a, const ResultSet& b, double failPercent) {
    const ComparisonTable table = compareSets(a, b);
    const GateOutcome gate = judgeGate(table, failPercent);
    std::string cases;
    int failures = 0, skipped = 0, errors = 0, count = 0;
    auto add = [&](const std::string& name, const Comparison& c, const GateRow& g, bool isOverall) {
        ++count;
        char detail[300];
        std::snprintf(detail, sizeof detail, "mean %.2f against %.2f FPS, %+.2f %% (%s): %s", c.meanB, c.meanA,
                      c.differencePercent, intervalText(c).empty() ? "no interval" : intervalText(c).c_str(),
                      verdictText(c.verdict));
        std::string message = detail;
        if (g.failed) {
            char more[160];
            std::snprintf(more, sizeof more, "; slower by more than %g %%: at least %.2f %% at one-sided %s", failPercent,
                          g.boundPercent, confidenceText(g.level).c_str());
            message += more;
        }
        cases += "    <testcase classname=\"dozar-run.compare\" name=\"" + xmlText(name) + "\">";
        // Only the overall case can be an error: when the gate cannot judge, the scene cases that
        // follow are skipped through their NeedsMoreRuns verdicts instead.
        if (isOverall && !gate.canJudge) {
            ++errors;
            cases += "<error message=\"" + xmlText("cannot judge: " + message) + "\"/>";
        } else if (c.verdict == Verdict::NeedsMoreRuns) {
            ++skipped;
            cases += "<skipped message=\"" + xmlText(message) + "\"/>";
        } else if (g.failed) {
            ++failures;
            cases += "<failure message=\"" + xmlText(message) + "\"/>";
        } else {
            cases += "<system-out>" + xmlText(message) + "</system-out>";
        }
        cases += "</testcase>\n";
    };
    add("overall", table.overall, gate.overall, true);
    for (int i = 0; i < kSceneCount; ++i)
        if (table.hasScene[i]) add(sceneName(i), table.scenes[i], gate.scenes[i], false);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"" +
           xmlText(b.path + " against " + a.path) + "\" tests=\"" + std::to_string(count) + "\" failures=\"" +
           std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" skipped=\"" +
           std::to_string(skipped) + "\">\n" + cases + "  </testsuite>\n</testsuites>\n";
}
