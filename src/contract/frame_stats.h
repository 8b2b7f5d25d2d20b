#pragma once
// Figures of one run from its frame stamps. A frame's time is the span from the previous
// frame's presentation (the run's start for the first) to its own; it belongs to the scene
// of the frame that ends it.
#include <utility>
#include <vector>

#include "contract/film_length.h"
#include "contract/frame_log_file.h"


// The scene playing at this run time (1..9; 9 past the end).
int sceneAt(long runMs);

struct SceneFigures {
    long frames = 0;
    double seconds = 0.0;         // sum of the scene's frame times
    double averageFps = 0.0;      // frames / seconds
    double slowestFrameMs = 0.0;
};

struct RunFigures {
    long frames = 0;
    double seconds = 0.0;               // start to the last frame
    double averageFps = 0.0;            // frames / seconds
    double medianFrameMs = 0.0;
    double onePercentLowFps = 0.0;      // 1000 / 99th percentile frame time
    double pointOnePercentLowFps = 0.0; // 1000 / 99.9th percentile frame time
    // The frame rate below which the run spent 1 % (0.1 %) of its time: the slowest frames,
    // taken longest first until they fill that share of the time, end at this rate.
    double onePercentTimeLowFps = 0.0;
    double pointOnePercentTimeLowFps = 0.0;
    double secondsInSlowFrames = 0.0;   // time spent in frames over kSlowFrameMs
    double longestFrameMs = 0.0;
    long hitches = 0;                   // frames over kHitchFactor times their own scene's median frame time
    SceneFigures scenes[kSceneCount];   // scene 1 at index 0
};

// A frame that missed one refresh lasts two refresh periods where its scene's lasted one: the
// middle between them marks a hitch.
constexpr double kHitchFactor = 1.5;

// A frame this long (ms) is one a person sees as a stop: under 20 frames/s.
constexpr double kSlowFrameMs = 50.0;

// Frame times in ms, one per stamp.
std::vector<double> frameTimesMs(const std::vector<FrameStamp>& frames);

// Nearest-rank percentile (0 < p <= 100) of values sorted ascending: the smallest value
// with at least p % of the values at or below it. 0 for no values.
double percentileOfSorted(const std::vector<double>& sorted, double p);

// The frame time at which the slowest frames, longest first, fill share (0..1] of the total
// time of these frame times sorted ascending. 0 for no values.
double timeShareFrameMs(const std::vector<double>& sorted, double share);

RunFigures summarizeFrames(const std::vector<FrameStamp>& frames);

// Frame rate over the run in windows of windowSeconds: (middle of the window in s, frames
// presented in it / its length); the last window ends at the last frame, and one shorter
// than half a window is merged into the one before.
std::vector<std::pair<double, double>> frameRateSeries(const std::vector<FrameStamp>& frames, double windowSeconds);
