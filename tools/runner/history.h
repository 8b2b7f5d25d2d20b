#pragma once
// A series of stored results over time and the changes found in it, overall and per scene.
#include <string>
#include <vector>

#include "change_points.h"
#include "store.h"

struct SeriesChange {
    size_t index = 0;          // into the series' points: the first result after the change
    long long firstResultId = 0;
    std::string firstMeasuredAt;
    double medianBefore = 0.0, medianAfter = 0.0;  // frames/s, over the segments either side
    double differencePercent = 0.0;                // after against before (ratio of geometric means)
    double lowPercent = 0.0, highPercent = 0.0;    // its 95 % interval
    double pValue = 1.0;
};

struct Series {
    std::string name;                 // "overall" or "scene 3"
    std::vector<size_t> points;       // indexes into the history's points that have this figure
    std::vector<double> fps;          // one per entry of points
    std::vector<SeriesChange> changes;
};

struct History {
    std::vector<StoredPoint> points;
    std::vector<Series> series;  // overall first, then scenes 1..9
};

History analyzeHistory(std::vector<StoredPoint> points, const ChangePointSettings& settings = {});

// The table of results and the changes, as --history prints them.
std::string formatHistory(const History& history);
