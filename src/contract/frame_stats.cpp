/*
 * Derives frame-rate figures from frame stamps. frameTimesMs turns the stamps into frame
 * durations, starting from the run's start at 0. summarizeFrames folds those into per-scene and
 * whole-run figures: averages, median, percentile and time-share lows, slow-frame time and
 * hitches. frameRateSeries counts stamps in fixed time windows for a rate-over-time curve. The
 * percentile and time-share helpers expect values sorted ascending.
 */
#include "contract/frame_stats.h"

#include <algorithm>
#include <cmath>

// A time equal to a scene's end still belongs to that scene: with ends 18100 and 28400, 18100
// gives 1 and 18101 gives 2.
int sceneAt(long runMs) {
    for (int i = 0; i < kSceneCount; ++i)
        if (runMs <= kSceneEndMs[i]) return i + 1;
    return kSceneCount;
}

std::vector<double> frameTimesMs(const std::vector<FrameStamp>& frames) {
    std::vector<double> times;
    times.reserve(frames.size());
    long previous = 0;
    for (const FrameStamp& frame : frames) {
        times.push_back(double(frame.microseconds - previous) / 1000.0);
        previous = frame.microseconds;
    }
    return times;
}

double percentileOfSorted(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    // The small allowance keeps 99.9 % of 1000 at rank 999 despite rounding.
    const double rank = std::ceil(p / 100.0 * double(sorted.size()) - 1e-9);
    // The clamp keeps the index in range for tiny or oversized p. For p 99 over 250 values, the
    // rank is ceil(247.5) = 248, giving index 247.
    const size_t index = size_t(std::clamp(rank, 1.0, double(sorted.size()))) - 1;
    return sorted[index];
}

namespace {

double rateFor(double frameMs) { return frameMs > 0.0 ? 1000.0 / frameMs : 0.0; }

}  // namespace

double timeShareFrameMs(const std::vector<double>& sorted, double share) {
    double total = 0.0;
    for (double ms : sorted) total += ms;
    double filled = 0.0;
    // Walks from the longest frame down, adding times until they reach the share of the total.
    // With times 10, 10, 10, 70 and share 0.5 of 100, the 70 alone fills 50, so 70 is returned.
    for (size_t i = sorted.size(); i-- > 0;) {
        filled += sorted[i];
        if (filled >= share * total) return sorted[i];
    }
    return sorted.empty() ? 0.0 : sorted.front();
}

RunFigures summarizeFrames(const std::vector<FrameStamp>& frames) {
    RunFigures run;
    if (frames.empty()) return run;
    const std::vector<double> times = frameTimesMs(frames);
    std::vector<double> sceneTimes[kSceneCount];
    for (size_t i = 0; i < frames.size(); ++i) {
        // Stamps must hold scenes 1..9, since scene - 1 indexes the arrays directly.
        SceneFigures& scene = run.scenes[frames[i].scene - 1];
        ++scene.frames;
        scene.seconds += times[i] / 1000.0;
        scene.slowestFrameMs = std::max(scene.slowestFrameMs, times[i]);
        sceneTimes[frames[i].scene - 1].push_back(times[i]);
        if (times[i] > kSlowFrameMs) run.secondsInSlowFrames += times[i] / 1000.0;
    }
    // A slow scene's ordinary frames are no hitches: each frame is held against its scene.
    for (std::vector<double>& sorted : sceneTimes) {
        if (sorted.empty()) continue;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.size() % 2 == 1 ? sorted[sorted.size() / 2]
                                                     : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
        // upper_bound finds the first time above 1.5 × median, so a frame exactly at the bound is
        // no hitch. With a median of 16.7 ms, only frames over 25.05 ms count.
        run.hitches += long(sorted.end() - std::upper_bound(sorted.begin(), sorted.end(), kHitchFactor * median));
    }
    for (SceneFigures& scene : run.scenes)
        if (scene.seconds > 0.0) scene.averageFps = double(scene.frames) / scene.seconds;

    run.frames = long(frames.size());
    run.seconds = double(frames.back().microseconds) / 1e6;
    if (run.seconds > 0.0) run.averageFps = double(run.frames) / run.seconds;
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    run.medianFrameMs = sorted.size() % 2 == 1
                            ? sorted[sorted.size() / 2]
                            : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2.0;
    // A low rate inverts the slow end: a 99th-percentile frame time of 20 ms gives 50 fps.
    run.onePercentLowFps = rateFor(percentileOfSorted(sorted, 99.0));
    run.pointOnePercentLowFps = rateFor(percentileOfSorted(sorted, 99.9));
    run.onePercentTimeLowFps = rateFor(timeShareFrameMs(sorted, 0.01));
    run.pointOnePercentTimeLowFps = rateFor(timeShareFrameMs(sorted, 0.001));
    run.longestFrameMs = sorted.back();
    return run;
}

std::vector<std::pair<double, double>> frameRateSeries(const std::vector<FrameStamp>& frames, double windowSeconds) {
    std::vector<std::pair<double, double>> series;
    if (frames.empty() || !(windowSeconds > 0.0)) return series;
    // The +1 counts the window holding the last stamp. A last stamp at 2.3 s with 0.5 s windows
    // gives 5.6, which truncates to 5 windows.
    const double windowCount = double(frames.back().microseconds) / 1e6 / windowSeconds + 1.0;
    // Beyond a day's worth of half-second windows the stamps are no run's.
    if (!(windowCount <= 2e5)) return series;
    const size_t windows = size_t(windowCount);
    std::vector<long> counts(windows, 0);
    for (const FrameStamp& frame : frames)
        ++counts[std::min(windows - 1, size_t(double(frame.microseconds) / 1e6 / windowSeconds))];
    // A last window shorter than half a window joins the one before: a few frames over a
    // sliver of time would show as a spike.
    const double end = double(frames.back().microseconds) / 1e6;
    size_t used = windows;
    // With a last stamp at 2.1 s, there are 5 windows. The last one spans only 0.1 s, under 0.25,
    // so it merges into window 3, which then spans 1.5 to 2.1 s.
    if (windows > 1 && end - double(windows - 1) * windowSeconds < windowSeconds / 2) {
        counts[windows - 2] += counts[windows - 1];
        used = windows - 1;
    }
    for (size_t i = 0; i < used; ++i) {
        // The last window ends at the last frame, not at its full width.
        const double start = double(i) * windowSeconds;
        const double span = i + 1 < used ? windowSeconds : end - start;
        // A zero span, as when every stamp is 0, yields no point.
        if (span > 0.0) series.emplace_back(start + span / 2.0, double(counts[i]) / span);
    }
    return series;
}
