/*
 * Turns the runs of one invocation into text: the table printed after a run, its warnings, the CSV
 * and JSON result files, and the summary printed after --repeat. Pilot runs are left out of every
 * score figure. The mean, median and relative standard deviation still count runs with an invalid
 * reason, but the median interval and the --until-precise plan drop them. Frame-log figures appear
 * only for runs that have a frame log; otherwise CSV fields are left empty and JSON fields are
 * null. The plan works in two steps: plannedRuns sizes it from the valid pilot runs, and
 * planReached compares the valid later runs against that size.
 */
#include "results.h"

#include <cstdio>

#include "significance.h"
#include "stats.h"

namespace {

// snprintf cuts anything past 63 characters, so the patterns used here are kept to short numbers.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Drops pilot runs but keeps invalid ones; this feeds the mean, median and deviation, unlike
// medianScoreInterval.
std::vector<long> scoresOf(const std::vector<RunResult>& runs) {
    std::vector<long> scores;
    for (const RunResult& run : runs)
        if (!run.pilot) scores.push_back(run.record.score);
    return scores;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Quoted when it holds a comma, a quote or a line break.
std::string csvField(const std::string& text) {
    // Plain text is returned untouched; otherwise inner quotes are doubled, so say "hi" becomes
    // "say ""hi""" in quotes.
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The renderer facts come from the first run that has a frame log.
const RunResult* firstLogged(const std::vector<RunResult>& runs) {
    for (const RunResult& run : runs)
        if (run.hasFrameLog) return &run;
    return nullptr;
}

// Keeps a figure from a run without a frame log out of the JSON as a number: it is written as
// null.
std::string jsonNumberOrNull(bool present, const char* pattern, double value) {
    return present ? format(pattern, value) : "null";
}

}  // namespace

double measuredSeconds(const RunResult& run) {
    // The log counts microseconds: 107600000 gives 107.6 s. It is 0 without a log, which
    // measuredFps and the CSV and JSON writers treat as absent.
    return run.hasFrameLog ? double(run.frameLog.lengthMicroseconds) / 1e6 : 0.0;
}

double measuredFps(const RunResult& run) {
    const double seconds = measuredSeconds(run);
    // A zero length gives 0 rather than a division by zero. A score of 10760 frames over 107.6 s
    // gives 100 FPS.
    return seconds > 0.0 ? double(run.record.score) / seconds : 0.0;
}

std::vector<std::string> runWarnings(const RunResult& run, bool ownXvfb) {
    std::vector<std::string> warnings;
    // Every later check reads the frame log, so a run without one gets only this warning.
    if (!run.hasFrameLog) {
        warnings.push_back("the program wrote no frame log: renderer and frame times unknown");
        return warnings;
    }
    const FrameLogFile& log = run.frameLog;
    if (isSoftwareRenderer(log.renderer))
        warnings.push_back("the renderer '" + log.renderer +
                           "' is a software rasterizer: this measured the CPU, not a graphics driver");
    // On the runner's own Xvfb no warning is given. The wording depends on whether a swap-control
    // extension existed ("none") or refused interval 0.
    if (!log.intervalZeroSet && !ownXvfb)
        warnings.push_back(log.swapControl == "none"
                               ? "vertical sync could not be switched off (no swap-control extension): the frame "
                                 "rate may be capped at the display's refresh rate"
                               : "vertical sync could not be switched off (" + log.swapControl +
                                     " refused interval 0): the frame rate may be capped at the display's refresh rate");
    if (log.status == "overflow")
        warnings.push_back("the frame log ran out of room; its figures cover only the start of the run");
    // Compared only for a complete log; an overflowed log already has its own warning and is
    // expected to hold fewer frames.
    if (long(log.frames.size()) != run.record.score && log.status == "complete")
        warnings.push_back("the frame log holds " + std::to_string(log.frames.size()) + " frames but the score is " +
                           std::to_string(run.record.score));
    return warnings;
}

std::string formatRunReport(const RunResult& run) {
    std::string out;
    // Without a frame log there is nothing to show, and the empty string is returned.
    if (run.hasFrameLog) {
        const RunFigures& f = run.figures;
        // Each line is formatted into this buffer, and snprintf cuts one that runs past 199
        // characters.
        char line[200];
        out += "Scene   Frames  Average FPS  Slowest frame ms\n";
        for (int i = 0; i < kSceneCount; ++i) {
            const SceneFigures& s = f.scenes[i];
            std::snprintf(line, sizeof line, "%5d %8ld %12.1f %17.2f\n", i + 1, s.frames, s.averageFps,
                          s.slowestFrameMs);
            out += line;
        }
        std::snprintf(line, sizeof line,
                      "Whole run: %ld frames, average %.1f FPS, 1 %% low %.1f FPS, 0.1 %% low %.1f FPS\n", f.frames,
                      f.averageFps, f.onePercentLowFps, f.pointOnePercentLowFps);
        out += line;
        std::snprintf(line, sizeof line,
                      "By time: 1 %% of the run below %.1f FPS, 0.1 %% below %.1f FPS; %.2f s in frames over %.0f ms\n",
                      f.onePercentTimeLowFps, f.pointOnePercentTimeLowFps, f.secondsInSlowFrames, kSlowFrameMs);
        out += line;
        std::snprintf(line, sizeof line,
                      "Longest frame %.2f ms; %ld hitches (frames over 1.5 times their scene's median); median frame %.2f ms\n",
                      f.longestFrameMs, f.hitches, f.medianFrameMs);
        out += line;
        // Shows both frame rates: the measured one over the logged length, and the record's own,
        // which divides by the nominal film length.
        std::snprintf(line, sizeof line,
                      "Measured run length %.3f s: %.1f FPS over it (the record divides by %.1f s: %s FPS)\n",
                      measuredSeconds(run), measuredFps(run), kFilmLengthMs / 1000.0, run.record.averageFps.c_str());
        out += line;
        out += "Renderer: " + run.frameLog.renderer + ", OpenGL " + run.frameLog.glVersion + ", " +
               run.frameLog.vendor + "\n";
    }
    return out;
}

std::string formatCsv(const ResultsContext& context, const std::vector<RunResult>& runs) {
    // The header's column order must match the order in which each row is built below; the scene
    // columns are numbered 1 to kSceneCount.
    std::string out =
        "run,date,width,height,average_fps,score,seconds,started_at,measured_seconds,measured_fps,frames_logged,"
        "median_frame_ms,one_percent_low_fps,point_one_percent_low_fps,one_percent_time_low_fps,"
        "point_one_percent_time_low_fps,seconds_in_slow_frames,longest_frame_ms,hitches";
    for (int scene = 1; scene <= kSceneCount; ++scene) out += ",scene" + std::to_string(scene) + "_fps";
    out += ",invalid_reason,renderer,vendor,gl_version,swap_interval_0,cpu_model,cpu_cores,kernel,display,own_xvfb,schema_version\n";
    int n = 0;
    for (const RunResult& run : runs) {
        const ScoreRecord& r = run.record;
        const RunFigures& f = run.figures;
        const bool logged = run.hasFrameLog;
        // Gives an empty field for a run without a frame log, so every row keeps the header's
        // number of columns.
        auto figure = [logged](const char* pattern, double value) { return logged ? format(pattern, value) : ""; };
        out += std::to_string(++n) + "," + r.date + "," + std::to_string(r.width) + "," + std::to_string(r.height) +
               "," + r.averageFps + "," + std::to_string(r.score) + "," + format("%.2f", run.seconds) + "," +
               run.startedAt + "," + figure("%.3f", measuredSeconds(run)) + "," + figure("%.2f", measuredFps(run)) +
               "," + (logged ? std::to_string(f.frames) : "") + "," + figure("%.3f", f.medianFrameMs) + "," +
               figure("%.2f", f.onePercentLowFps) + "," + figure("%.2f", f.pointOnePercentLowFps) + "," +
               figure("%.2f", f.onePercentTimeLowFps) + "," + figure("%.2f", f.pointOnePercentTimeLowFps) + "," +
               figure("%.3f", f.secondsInSlowFrames) + "," + figure("%.3f", f.longestFrameMs) + "," +
               (logged ? std::to_string(f.hitches) : "");
        // One field per entry of f.scenes. It lines up with the sceneN_fps columns when f.scenes
        // holds kSceneCount entries.
        for (const SceneFigures& s : f.scenes) out += "," + figure("%.2f", s.averageFps);
        // Free text goes through csvField. The machine and display fields are the same on every
        // row, since they come from the shared context.
        out += "," + csvField(run.invalidReason) + "," + csvField(run.frameLog.renderer) + "," +
               csvField(run.frameLog.vendor) + "," +
               csvField(run.frameLog.glVersion) + "," + (logged ? (run.frameLog.intervalZeroSet ? "yes" : "no") : "") +
               "," + csvField(context.machine.cpuModel) + "," + std::to_string(context.machine.cpuCores) + "," +
               csvField(context.machine.kernel) + "," + csvField(context.display) + "," +
               (context.ownXvfb ? "yes" : "no") + "," + std::to_string(kResultsSchemaVersion) + "\n";
    }
    return out;
}

std::string formatJson(const ResultsContext& context, const std::vector<RunResult>& runs) {
    // Over non-pilot scores only, invalid runs included; the median interval below is computed
    // separately.
    const ScoreStatistics s = summarizeScores(scoresOf(runs));
    // The machine's renderer facts come from the first logged run, or read "unknown" when no run
    // has a log. swap_interval_0 is then false.
    const RunResult* logged = firstLogged(runs);
    const MachineInfo& m = context.machine;
    std::string out = "{\n  \"schema_version\": " + std::to_string(kResultsSchemaVersion) + ",\n";
    out += "  \"resolution\": " + jsonString(context.resolution) + ",\n";
    // The A/B block is written only when a session id is set, and the seed only for the "random"
    // order.
    if (!context.abSessionId.empty())
        out += "  \"ab_session\": {\"id\": " + jsonString(context.abSessionId) + ", \"side\": " +
               jsonString(context.abSide) + ", \"order\": " + jsonString(context.abOrder) +
               (context.abOrder == "random" ? ", \"seed\": " + std::to_string(context.abSeed) : std::string()) + "},\n";
    out += "  \"machine\": {\"renderer\": " + jsonString(logged ? logged->frameLog.renderer : "unknown") +
           ", \"vendor\": " + jsonString(logged ? logged->frameLog.vendor : "unknown") +
           ", \"gl_version\": " + jsonString(logged ? logged->frameLog.glVersion : "unknown") +
           ", \"swap_control\": " + jsonString(logged ? logged->frameLog.swapControl : "unknown") +
           ", \"swap_interval_0\": " + (logged && logged->frameLog.intervalZeroSet ? "true" : "false") +
           ", \"cpu_model\": " + jsonString(m.cpuModel) + ", \"cpu_cores\": " + std::to_string(m.cpuCores) +
           ", \"kernel\": " + jsonString(m.kernel) + ", \"display\": " + jsonString(context.display) +
           ", \"own_xvfb\": " + (context.ownXvfb ? "true" : "false") + "},\n";
    out += "  \"runs\": [";
    int n = 0;
    for (const RunResult& run : runs) {
        const ScoreRecord& r = run.record;
        const RunFigures& f = run.figures;
        const bool has = run.hasFrameLog;
        // The first run opens on a new line and each later one starts with a comma, so the array
        // has no trailing comma.
        out += n == 0 ? "\n" : ",\n";
        out += "    {\"run\": " + std::to_string(++n) +
               (run.pair > 0 ? ", \"pair\": " + std::to_string(run.pair) : std::string()) +
               (run.pilot ? ", \"pilot\": true" : "") +
               ", \"started_at\": " + jsonString(run.startedAt) +
               ", \"date\": " + jsonString(r.date) + ", \"width\": " + std::to_string(r.width) +
               ", \"height\": " + std::to_string(r.height) + ", \"average_fps\": " + (r.averageFps.empty() ? "null" : r.averageFps) +
               ", \"score\": " + std::to_string(r.score) + ", \"seconds\": " + format("%.2f", run.seconds) +
               ",\n     \"measured_seconds\": " + jsonNumberOrNull(has, "%.6f", measuredSeconds(run)) +
               ", \"measured_fps\": " + jsonNumberOrNull(has, "%.3f", measuredFps(run)) +
               ", \"renderer\": " + jsonString(has ? run.frameLog.renderer : "unknown") +
               ", \"frame_log\": " + (has ? jsonString(run.frameLog.status) : "null") +
               ", \"invalid_reason\": " + (run.invalidReason.empty() ? "null" : jsonString(run.invalidReason));
        // The whole-run and per-scene figures are written only when the frame log exists;
        // otherwise the object has no such keys.
        if (has) {
            out += ",\n     \"frames\": " + std::to_string(f.frames) + ", \"average_frame_fps\": " +
                   format("%.3f", f.averageFps) + ", \"median_frame_ms\": " + format("%.4f", f.medianFrameMs) +
                   ", \"one_percent_low_fps\": " + format("%.3f", f.onePercentLowFps) +
                   ", \"point_one_percent_low_fps\": " + format("%.3f", f.pointOnePercentLowFps) +
                   ",\n     \"one_percent_time_low_fps\": " + format("%.3f", f.onePercentTimeLowFps) +
                   ", \"point_one_percent_time_low_fps\": " + format("%.3f", f.pointOnePercentTimeLowFps) +
                   ", \"seconds_in_slow_frames\": " + format("%.4f", f.secondsInSlowFrames) +
                   ", \"longest_frame_ms\": " + format("%.4f", f.longestFrameMs) +
                   ", \"hitches\": " + std::to_string(f.hitches) + ",\n     \"scenes\": [";
            for (int i = 0; i < kSceneCount; ++i) {
                const SceneFigures& sc = f.scenes[i];
                out += std::string(i == 0 ? "" : ", ") + "{\"scene\": " + std::to_string(i + 1) +
                       ", \"frames\": " + std::to_string(sc.frames) + ", \"seconds\": " + format("%.6f", sc.seconds) +
                       ", \"average_fps\": " + format("%.3f", sc.averageFps) +
                       ", \"slowest_frame_ms\": " + format("%.4f", sc.slowestFrameMs) + "}";
            }
            out += "]";
        }
        out += ",\n     \"warnings\": [";
        // The warnings are worked out again here with the context's ownXvfb, so the vsync warning
        // matches how the runs were displayed.
        const std::vector<std::string> warnings = runWarnings(run, context.ownXvfb);
        for (size_t i = 0; i < warnings.size(); ++i) out += (i == 0 ? "" : ", ") + jsonString(warnings[i]);
        out += "]}";
    }
    out += "\n  ],\n";
    out += "  \"mean\": " + format("%.1f", s.mean) + ",\n";
    out += "  \"median\": " + format("%.1f", s.median) + ",\n";
    // When the interval is not valid, the key is kept with a null value instead of being dropped.
    const MedianInterval interval = medianScoreInterval(runs);
    out += "  \"median_interval_95\": " +
           (interval.valid ? "{\"low\": " + format("%.1f", interval.low) + ", \"high\": " + format("%.1f", interval.high) +
                                 ", \"coverage\": " + format("%.4f", interval.coverage) + "}"
                           : std::string("null")) +
           ",\n";
    out += "  \"relative_standard_deviation_percent\": " + format("%.2f", s.relativeStandardDeviation) + "\n}\n";
    return out;
}

// Only valid, non-pilot runs count here. An invalid run can therefore shift the mean and median in
// the summary but never this interval.
MedianInterval medianScoreInterval(const std::vector<RunResult>& runs) {
    std::vector<double> scores;
    for (const RunResult& run : runs)
        if (run.invalidReason.empty() && !run.pilot) scores.push_back(double(run.record.score));
    return medianInterval(scores);
}

bool isPrecise(const std::vector<RunResult>& runs, double percent) {
    const MedianInterval interval = medianScoreInterval(runs);
    // An invalid interval is never precise. A half-width of 1.8 % against percent 2 passes; 2.3 %
    // does not.
    return interval.valid && interval.halfWidthPercent <= percent;
}

namespace {

// The pilot flag selects one side: the valid pilot runs or the valid later runs, never both.
std::vector<double> validScores(const std::vector<RunResult>& runs, bool pilot) {
    std::vector<double> scores;
    for (const RunResult& run : runs)
        if (run.invalidReason.empty() && run.pilot == pilot) scores.push_back(double(run.record.score));
    return scores;
}

}  // namespace

int plannedRuns(const std::vector<RunResult>& runs, double percent) {
    // Passes the valid pilot scores to the plannedRuns overload that takes a vector of doubles.
    return plannedRuns(validScores(runs, true), percent);
}

bool planReached(const std::vector<RunResult>& runs, double percent) {
    const int planned = plannedRuns(runs, percent);
    // A plan of 0 means the pilot is unfinished, so the plan is not reached. With a plan of 12, it
    // is reached once 12 valid non-pilot runs exist.
    return planned > 0 && validScores(runs, false).size() >= size_t(planned);
}

// An invalid pilot run does not count here, so the pilot goes on until kPilotRuns valid ones
// exist.
bool inPilot(const std::vector<RunResult>& runs) { return validScores(runs, true).size() < size_t(kPilotRuns); }

std::string formatSummary(const std::vector<RunResult>& runs, double untilPrecisePercent) {
    const ScoreStatistics s = summarizeScores(scoresOf(runs));
    std::string out;
    // The pilot line is shown only when the first run is a pilot, which is how an --until-precise
    // invocation starts.
    if (!runs.empty() && runs.front().pilot) {
        out = "Pilot runs (they plan the number of runs, and count in no figure):";
        for (const RunResult& run : runs)
            if (run.pilot) out += " " + std::to_string(run.record.score);
        out += "\n";
    }
    out += "Scores:";
    for (const RunResult& run : runs)
        if (!run.pilot) out += " " + std::to_string(run.record.score);
    // These figures come from the statistics above, so they include invalid non-pilot runs.
    out += "\nMean: " + format("%.1f", s.mean) + "\nMedian: " + format("%.1f", s.median) +
           "\nRelative standard deviation: " + format("%.2f", s.relativeStandardDeviation) + " %\n";
    const MedianInterval interval = medianScoreInterval(runs);
    if (interval.valid) {
        char line[200];
        std::snprintf(line, sizeof line, "95 %% interval of the median score: %.0f to %.0f (within +-%.2f %%)\n",
                      interval.low, interval.high, interval.halfWidthPercent);
        out += line;
    } else {
        // Plain text, not an snprintf pattern, so a single % is written as it is.
        out += "95 % interval of the median score: needs 6 valid runs\n";
    }
    // Three outcomes: no plan yet (too few valid pilot runs), the plan reached, or --repeat too
    // small for it.
    if (untilPrecisePercent > 0.0) {
        char line[300];
        const int planned = plannedRuns(runs, untilPrecisePercent);
        if (planned == 0)
            std::snprintf(line, sizeof line,
                          "Not precise enough: the plan for +-%g %% needs %d valid pilot runs to start from (raise --repeat)\n",
                          untilPrecisePercent, kPilotRuns);
        else if (planReached(runs, untilPrecisePercent))
            std::snprintf(line, sizeof line,
                          "Planned %d valid runs for +-%g %% from the spread of %d pilot runs, and took them: the "
                          "interval is within +-%.2f %%\n",
                          planned, untilPrecisePercent, kPilotRuns, interval.halfWidthPercent);
        else
            std::snprintf(line, sizeof line,
                          "Not precise enough: +-%g %% needs about %d valid runs after %d pilot runs, and --repeat "
                          "allowed %zu in all (raise --repeat)\n",
                          untilPrecisePercent, planned, kPilotRuns, runs.size());
        out += line;
    }
    return out;
}
