/*
 * Splits stored results into series, one for the overall rate and one per scene. A point without a
 * positive rate is left out of that series, while its index into the points is kept. Change points
 * found in a series' rates are described by the results where they start, the medians on either
 * side, and a Welch interval on the log rates. formatHistory prints the stored results, then every
 * change of every series.
 */
#include "history.h"

#include <cstdio>

#include "contract/film_length.h"
#include "significance.h"

namespace {

// Each change compares only its neighbouring segments: with changes at 4 and 9 in 12 rates, the
// first compares [0,4) with [4,9) and the second [4,9) with [9,12). The p-value comes from the
// change-point search, and the interval from the Welch test.
std::vector<SeriesChange> describeChanges(const Series& series, const std::vector<StoredPoint>& points,
                                          const std::vector<ChangePoint>& found) {
    std::vector<SeriesChange> changes;
    for (size_t c = 0; c < found.size(); ++c) {
        const size_t begin = c == 0 ? 0 : found[c - 1].index;
        const size_t end = c + 1 < found.size() ? found[c + 1].index : series.fps.size();
        const std::vector<double> before(series.fps.begin() + long(begin), series.fps.begin() + long(found[c].index));
        const std::vector<double> after(series.fps.begin() + long(found[c].index), series.fps.begin() + long(end));
        SeriesChange change;
        change.index = found[c].index;
        // A change's index counts within the series' rates, so series.points maps it back to the
        // stored result for its id and time.
        const StoredPoint& first = points[series.points[found[c].index]];
        change.firstResultId = first.id;
        change.firstMeasuredAt = first.measuredAt;
        change.medianBefore = medianOf(before);
        change.medianAfter = medianOf(after);
        const RatioTest test = welchOnLogs(before, after);
        change.differencePercent = test.differencePercent;
        change.lowPercent = test.lowPercent;
        change.highPercent = test.highPercent;
        change.pValue = found[c].pValue;
        changes.push_back(change);
    }
    return changes;
}

}  // namespace

History analyzeHistory(std::vector<StoredPoint> points, const ChangePointSettings& settings) {
    History history;
    history.points = std::move(points);
    for (int s = -1; s < kSceneCount; ++s) {
        Series series;
        series.name = s < 0 ? "overall" : "scene " + std::to_string(s + 1);
        for (size_t i = 0; i < history.points.size(); ++i) {
            const StoredPoint& p = history.points[i];
            const double fps = s < 0 ? p.overallFps : p.sceneFps[size_t(s)];
            // Written as a negation, so NaN is dropped too.
            if (!(fps > 0.0)) continue;
            series.points.push_back(i);
            series.fps.push_back(fps);
        }
        series.changes = describeChanges(series, history.points, findChangePoints(series.fps, settings));
        history.series.push_back(std::move(series));
    }
    return history;
}

std::string formatHistory(const History& history) {
    std::string out;
    // snprintf cuts any line longer than the buffer instead of overflowing it.
    char line[400];
    std::snprintf(line, sizeof line, "%zu stored result(s)\n", history.points.size());
    out += line;
    if (history.points.empty()) return out;
    out += "    Id  Measured at                Resolution  Runs  Overall FPS  Renderer\n";
    for (const StoredPoint& p : history.points) {
        std::snprintf(line, sizeof line, "%6lld  %-25s  %-10s  %4d  %11.2f  %s\n", p.id, p.measuredAt.c_str(),
                      p.resolution.c_str(), p.runs, p.overallFps, p.renderer.c_str());
        out += line;
    }
    int changes = 0;
    for (const Series& series : history.series) {
        for (const SeriesChange& c : series.changes) {
            // The changes' header is printed only before the first change, and the count then
            // chooses the closing line.
            if (changes++ == 0) out += "Changes (E-Divisive with means, permutation test):\n";
            std::snprintf(line, sizeof line,
                          "  %-8s from result %lld (%s): %.2f -> %.2f FPS, %+.2f %% (95 %% interval %+.2f to "
                          "%+.2f %%), p = %.3f\n",
                          series.name.c_str(), c.firstResultId, c.firstMeasuredAt.c_str(), c.medianBefore,
                          c.medianAfter, c.differencePercent, c.lowPercent, c.highPercent, c.pValue);
            out += line;
        }
    }
    if (changes == 0) out += "No change found, overall or in any scene\n";
    return out;
}
