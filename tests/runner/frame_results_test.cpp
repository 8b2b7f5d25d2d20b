// The runner's reading of the frame log, its statistics, result files, plot and comparison,
// on frame-time series and result files built here.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare.h"
#include "contract/frame_log_file.h"
#include "contract/frame_stats.h"
#include "failure.h"
#include "json_reader.h"
#include "machine.h"
#include "plot.h"
#include "results.h"
#include "session.h"
#include "significance.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Stamps for frames of these lengths (ms), each in the scene given beside it.
std::vector<FrameStamp> stampsOf(const std::vector<std::pair<double, int>>& frames) {
    // Stamps are cumulative frame end times in whole microseconds. Frames of 10, 12 and 9 ms give
    // 10000, 22000 and 31000. Rounding the running total, not each frame, keeps rounding errors
    // from adding up.
    std::vector<FrameStamp> stamps;
    double at = 0.0;
    for (const auto& [ms, scene] : frames) {
        at += ms;
        stamps.push_back({long(std::lround(at * 1000.0)), scene});
    }
    return stamps;
}

// A steady run: every scene's frames take frameMs, over the film's scene lengths.
std::vector<FrameStamp> steadyFilm(double frameMs, int stutterScene = 0, double stutterMs = 0.0) {
    // Walks scenes 1 through kSceneCount and adds frames until the running time reaches that
    // scene's end in kSceneEndMs. A scene's last frame can run past its end, and that overrun
    // counts against the next scene.
    std::vector<std::pair<double, int>> frames;
    double at = 0.0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        int n = 0;
        while (at < double(kSceneEndMs[scene - 1])) {
            // The stuttering scene has one long frame in every ten.
            const double ms = scene == stutterScene && ++n % 10 == 0 ? stutterMs : frameMs;
            frames.push_back({ms, scene});
            at += ms;
        }
    }
    return stampsOf(frames);
}

// Builds a version-1 frame log: the header lines in a fixed order, a frame count, then one
// "microseconds scene" line per stamp. The parsing tests edit this text by finding substrings, so
// those substrings come from here.
std::string logText(const std::vector<FrameStamp>& frames, const std::string& renderer = "Fast GPU",
                    const std::string& status = "complete") {
    std::string text = "dozar-frame-log 1\nvendor Maker\nrenderer " + renderer +
                       "\nversion 1.4 Test\nwindow 800 600\nswap-control GLX_EXT_swap_control\nswap-interval-0 yes\n"
                       "length 107512345\nstatus " + status + "\nframes " + std::to_string(frames.size()) + "\n";
    for (const FrameStamp& f : frames) text += std::to_string(f.microseconds) + " " + std::to_string(f.scene) + "\n";
    return text;
}

TEST(FrameLogParsing, ReadsTheHeaderAndEveryStamp) {
    FrameLogFile log;
    std::string error;
    ASSERT_TRUE(parseFrameLog(logText(stampsOf({{10, 1}, {12, 1}, {9, 2}})), log, error)) << error;
    EXPECT_EQ(log.vendor, "Maker");
    EXPECT_EQ(log.renderer, "Fast GPU");
    EXPECT_EQ(log.glVersion, "1.4 Test");
    EXPECT_EQ(log.width, 800);
    EXPECT_EQ(log.height, 600);
    EXPECT_EQ(log.swapControl, "GLX_EXT_swap_control");
    EXPECT_TRUE(log.intervalZeroSet);
    EXPECT_EQ(log.lengthMicroseconds, 107512345);
    EXPECT_EQ(log.status, "complete");
    ASSERT_EQ(log.frames.size(), 3u);
    // 31000 is 10 + 12 + 9 ms in microseconds.
    EXPECT_EQ(log.frames[2].microseconds, 31000);
    EXPECT_EQ(log.frames[2].scene, 2);
}

TEST(FrameLogParsing, RefusesWhatIsNotALogOfThisVersion) {
    const std::string good = logText(stampsOf({{10, 1}, {12, 2}}));
    // Only the first occurrence is replaced. A from string that is absent makes find return npos,
    // and std::string::replace throws out_of_range for that position, so every from must occur in
    // good.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "ends before"},
        {"other version", replaced("dozar-frame-log 1", "dozar-frame-log 2"), "version 2"},
        {"missing line", replaced("vendor Maker\n", ""), "where its 'vendor' line belongs"},
        {"bad window", replaced("window 800 600", "window big"), "window line"},
        {"bad interval", replaced("swap-interval-0 yes", "swap-interval-0 maybe"), "not yes or no"},
        {"bad status", replaced("status complete", "status fine"), "status 'fine'"},
        {"fewer frames than announced", replaced("frames 2", "frames 3"), "announces 3 frames and holds 2"},
        {"more frames than announced", replaced("frames 2", "frames 1"), "more than the 1 frames it announces"},
        // The count was once reserved as it stood: out of memory, or a length_error.
        {"a count the file cannot hold", replaced("frames 2", "frames 1000000000000000000"), "can hold"},
        {"a count past a long", replaced("frames 2", "frames 99999999999999999999"), "not a count"},
        {"a stamp of centuries", replaced("22000 2", "9000000000000000 2"), "frame 2"},
        {"a run of centuries", replaced("length 107512345", "length 9000000000000000"), "length"},
        {"a scene of 1e10", replaced("22000 2", "22000 1e10"), "frame 2"},
        {"scene out of range", replaced("22000 2", "22000 10"), "frame 2"},
        {"time goes back", replaced("22000 2", "5000 2"), "goes back"},
        {"scene goes back", logText({{10000, 2}, {20000, 1}}), "goes back"},
        {"trailing garbage", replaced("22000 2", "22000 2 x"), "frame 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameLogFile log;
        std::string error;
        EXPECT_FALSE(parseFrameLog(c.text, log, error));
        // Each case must be refused, and its error must name what was wrong.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(FrameStatistics, PercentilesByNearestRank) {
    const std::vector<double> hundred = [] {
        std::vector<double> v;
        for (int i = 1; i <= 100; ++i) v.push_back(i);
        return v;
    }();
    const struct {
        std::vector<double> sorted;
        double p, expected;
    } cases[] = {
        {hundred, 99.0, 99.0}, {hundred, 99.9, 100.0}, {hundred, 50.0, 50.0}, {hundred, 100.0, 100.0},
        {{5.0}, 99.0, 5.0},    {{1, 2, 3}, 50.0, 2.0}, {{}, 99.0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(percentileOfSorted(c.sorted, c.p), c.expected) << c.sorted.size() << " values, p " << c.p;
}

TEST(FrameStatistics, SmallSeriesGivesEveryFigure) {
    // 1000 frames: 990 of 10 ms, 9 of 20 ms and one of 50 ms, spread over scenes 1 and 2.
    std::vector<std::pair<double, int>> frames;
    // Frame 500 takes 50 ms. Frames whose index ends in 07, except 507, take 20 ms: 7, 107 and so
    // on up to 907, less 507, which makes 9. The first 600 frames are scene 1, so scene 2 gets
    // 707, 807 and 907.
    for (int i = 0; i < 1000; ++i) frames.push_back({i == 500 ? 50.0 : i % 100 == 7 && i != 507 ? 20.0 : 10.0, i < 600 ? 1 : 2});
    const RunFigures f = summarizeFrames(stampsOf(frames));
    EXPECT_EQ(f.frames, 1000);
    // 9900 + 180 + 50 = 10130 ms.
    EXPECT_NEAR(f.seconds, (990 * 10 + 9 * 20 + 50) / 1000.0, 1e-9);
    EXPECT_NEAR(f.averageFps, 1000 / f.seconds, 1e-9);
    EXPECT_DOUBLE_EQ(f.medianFrameMs, 10.0);
    // The 990th and 999th of the sorted times: 10 ms and 20 ms.
    EXPECT_NEAR(f.onePercentLowFps, 100.0, 1e-9);
    EXPECT_NEAR(f.pointOnePercentLowFps, 50.0, 1e-9);
    EXPECT_NEAR(f.longestFrameMs, 50.0, 1e-9);
    // Every scene's median is 10 ms, so both the 20 ms and the 50 ms frames count as hitches.
    EXPECT_EQ(f.hitches, 10) << "20 ms and 50 ms are over 1.5 times the scene's 10 ms";
    // 1 % of the 10.13 s is filled by the 50 ms frame and three of 20 ms; 0.1 % by the 50 ms.
    EXPECT_NEAR(f.onePercentTimeLowFps, 50.0, 1e-9);
    EXPECT_NEAR(f.pointOnePercentTimeLowFps, 20.0, 1e-9);
    // Slow frames are those strictly over 50 ms, so the one frame of exactly 50 ms adds nothing.
    EXPECT_EQ(f.secondsInSlowFrames, 0.0) << "50 ms is not over 50 ms";
    EXPECT_EQ(f.scenes[0].frames, 600);
    EXPECT_EQ(f.scenes[1].frames, 400);
    EXPECT_NEAR(f.scenes[0].slowestFrameMs, 50.0, 1e-9);
    EXPECT_NEAR(f.scenes[1].slowestFrameMs, 20.0, 1e-9);
    // A scene without frames reports 0 FPS rather than dividing by zero.
    EXPECT_EQ(f.scenes[2].frames, 0);
    EXPECT_EQ(f.scenes[2].averageFps, 0.0);
}

TEST(FrameStatistics, OneStutteringSceneShowsInItsRowAndTheLows) {
    const RunFigures steady = summarizeFrames(steadyFilm(10.0));
    const RunFigures stutter = summarizeFrames(steadyFilm(10.0, 4, 45.0));
    for (int i = 0; i < kSceneCount; ++i) {
        SCOPED_TRACE("scene " + std::to_string(i + 1));
        EXPECT_NEAR(steady.scenes[i].averageFps, 100.0, 0.5);
        EXPECT_NEAR(steady.scenes[i].slowestFrameMs, 10.0, 0.01);
        if (i == 3) {
            // Nine frames of 10 ms and one of 45 ms: 10 frames in 135 ms.
            EXPECT_NEAR(stutter.scenes[i].averageFps, 10 / 0.135, 1.0);
            EXPECT_NEAR(stutter.scenes[i].slowestFrameMs, 45.0, 0.01);
        } else {
            EXPECT_NEAR(stutter.scenes[i].averageFps, 100.0, 0.5);
        }
    }
    EXPECT_NEAR(steady.onePercentLowFps, 100.0, 0.5);
    EXPECT_EQ(steady.hitches, 0);
    // Scene 4 lasts 3 s: 22 of its 223 frames are long, two in a thousand of the run...
    EXPECT_EQ(stutter.hitches, 22);
    // 22 frames of 45 ms among roughly ten thousand fill the 0.1 % rank, so that low is 1000 / 45
    // = 22.2 FPS.
    EXPECT_NEAR(stutter.pointOnePercentLowFps, 1000.0 / 45.0, 0.01);
    // ...which the 1 % low does not see; the 0.1 % low and the longest frame do.
    EXPECT_NEAR(stutter.onePercentLowFps, 100.0, 0.5);
    EXPECT_NEAR(stutter.longestFrameMs, 45.0, 0.01);
}

// Frame-count lows miss what a person sees; the time-based figures and the hitches do not.
TEST(FrameStatistics, LowsThatCountTime) {
    const struct {
        // countLow is the 1 % low by frame count; timeLow and pointOneTimeLow are the rates below
        // which 1 % and 0.1 % of the run's time is spent; slowSeconds is the time in frames over
        // 50 ms.
        const char* name;
        std::vector<std::pair<double, int>> frames;
        double countLow, timeLow, pointOneTimeLow, slowSeconds;
        long hitches;
    } cases[] = {
        {"ten frames of 60-200 ms in a thousand",
         [] {
             // 990 frames of 10 ms and ten slow ones of 1380 ms in all make 11.28 s. 1 % of that,
             // 0.113 s, lies inside the 200 ms frame, so the time low is 5 FPS. The
             // 99th-percentile frame by count is still 10 ms, so the count low is 100 FPS.
             std::vector<std::pair<double, int>> f(990, {10.0, 1});
             for (double ms : {60, 80, 100, 120, 140, 150, 160, 180, 190, 200}) f.push_back({ms, 1});
             return f;
         }(),
         100.0, 5.0, 5.0, 1.38, 10},
        {"a 2 s freeze in a steady 100 FPS run",
         [] {
             // The 2 s freeze alone covers more than 1 % of the run's roughly 109.5 s, so both
             // time lows are 1000 / 2000 = 0.5 FPS.
             std::vector<std::pair<double, int>> f(10750, {10.0, 1});
             f[5000].first = 2000.0;
             return f;
         }(),
         100.0, 0.5, 0.5, 2.0, 1},
        // At 50 Hz a frame that missed one refresh lasts 40 ms, exactly twice the median: a hitch.
        {"three missed refreshes at 50 Hz",
         [] {
             // The three 40 ms frames fill 0.12 s, more than the 0.1 % share (0.06 s) of the 60.06
             // s run but less than the 1 % share (0.6 s). The 0.1 % time low is therefore 25 FPS,
             // and the 1 % time low falls on a 20 ms frame, 50 FPS.
             std::vector<std::pair<double, int>> f(3000, {20.0, 1});
             for (int i : {100, 1500, 2900}) f[i].first = 40.0;
             return f;
         }(),
         50.0, 50.0, 25.0, 0.0, 3},
        // The old count against the run's median took all of a slow scene's frames for hitches.
        {"a slow scene, steady in itself",
         [] {
             // Each scene's hitches are judged against that scene's own median, 10 ms and 30 ms,
             // so no frame counts. 500 frames of 30 ms take 15 s of the 35 s run, which puts every
             // low at 1000 / 30.
             std::vector<std::pair<double, int>> f(2000, {10.0, 1});
             f.insert(f.end(), 500, {30.0, 2});
             return f;
         }(),
         1000.0 / 30.0, 1000.0 / 30.0, 1000.0 / 30.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunFigures f = summarizeFrames(stampsOf(c.frames));
        EXPECT_NEAR(f.onePercentLowFps, c.countLow, 1e-6);
        EXPECT_NEAR(f.onePercentTimeLowFps, c.timeLow, 1e-6);
        EXPECT_NEAR(f.pointOnePercentTimeLowFps, c.pointOneTimeLow, 1e-6);
        EXPECT_NEAR(f.secondsInSlowFrames, c.slowSeconds, 1e-6);
        EXPECT_EQ(f.hitches, c.hitches);
    }
}

TEST(FrameStatistics, RateSeriesCountsFramesPerWindow) {
    // 100 frames per second for 1 s, then 50 for 1.25 s.
    std::vector<std::pair<double, int>> frames(100, {10.0, 1});
    frames.insert(frames.end(), 62, {20.0, 2});
    frames.push_back({10.0, 2});
    const auto series = frameRateSeries(stampsOf(frames), 0.5);
    ASSERT_EQ(series.size(), 5u);
    // Each point is placed at its window's centre: the first window spans 0 to 0.5 s.
    EXPECT_NEAR(series[0].first, 0.25, 1e-9);
    EXPECT_NEAR(series[0].second, 100.0, 2.1);
    EXPECT_NEAR(series[3].second, 50.0, 2.1);
    // The last window, 2.0 to 2.25 s, is divided by its own length.
    EXPECT_NEAR(series[4].first, 2.125, 1e-9);
    EXPECT_NEAR(series[4].second, 13 / 0.25, 4.1);

    // A last frame 5 ms into a new window joins the one before rather than making a spike:
    // the 14 frames from 2.0 s and it over 2.0 to 2.505 s.
    frames.push_back({255.0, 2});
    const auto merged = frameRateSeries(stampsOf(frames), 0.5);
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_NEAR(merged.back().first, 2.0 + 0.505 / 2, 1e-9);
    EXPECT_NEAR(merged.back().second, 15 / 0.505, 1e-6);

    // Stamps of centuries once asked for a window count past memory: no windows instead.
    EXPECT_TRUE(frameRateSeries({{10000, 1}, {9000000000000000L, 9}}, 0.5).empty());
}

// Builds a RunResult as a run would yield it. The score is the frame count, the record's average
// is the score over 107.5 s to one decimal, and the frame log is parsed from logText. hasFrameLog
// holds whether that parse succeeded.
RunResult loggedRun(long score, const std::vector<FrameStamp>& frames, const std::string& renderer = "Fast GPU") {
    RunResult run;
    run.record.date = "Sat Dec 05 17:30:05 2026";
    run.record.width = 800;
    run.record.height = 600;
    run.record.score = score;
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f", double(score) / 107.5);
    run.record.averageFps = fps;
    run.seconds = 107.9;
    run.startedAt = "2026-12-05T17:28:17+01:00";
    std::string error;
    run.hasFrameLog = parseFrameLog(logText(frames, renderer), run.frameLog, error);
    run.figures = summarizeFrames(run.frameLog.frames);
    return run;
}

TEST(RunReport, TableRendererHonestTimingAndWarnings) {
    const std::vector<FrameStamp> frames = steadyFilm(10.0, 4, 45.0);
    // The score equals the frame count, so the report has no warning about the two disagreeing.
    const RunResult run = loggedRun(long(frames.size()), frames);
    const std::string report = formatRunReport(run);
    for (const char* part : {"Scene   Frames  Average FPS  Slowest frame ms\n", "    4 ", "45.00\n", "1 % low 100.0 FPS",
                             "0.1 % low 22.2 FPS", "By time: 1 % of the run below 100.0 FPS, 0.1 % below 22.2 FPS; 0.00 s in frames over 50 ms",
                             "Longest frame 45.00 ms; 22 hitches (frames over 1.5 times their scene's median); median frame 10.00 ms",
                             "Measured run length 107.512 s", "Renderer: Fast GPU, OpenGL 1.4 Test, Maker\n"})
        EXPECT_NE(report.find(part), std::string::npos) << part << " in\n" << report;
    // A healthy run on a hardware renderer yields no warning in the report.
    EXPECT_EQ(report.find("Warning"), std::string::npos) << report;
    // The rate comes from the log's length line, 107.512345 s, not from run.seconds or the record.
    EXPECT_NEAR(measuredFps(run), double(frames.size()) / 107.512345, 1e-6);

    const struct {
        const char* name;
        RunResult run;
        const char* warning;
    } cases[] = {
        {"llvmpipe", loggedRun(10, stampsOf({{10, 1}}), "llvmpipe (LLVM 15.0.6, 256 bits)"), "software rasterizer"},
        {"softpipe", loggedRun(10, stampsOf({{10, 1}}), "softpipe"), "software rasterizer"},
        {"swrast", loggedRun(10, stampsOf({{10, 1}}), "Mesa swrast"), "software rasterizer"},
        {"count differs from score", loggedRun(10, stampsOf({{10, 1}})), "holds 1 frames but the score is 10"},
        {"no log", RunResult(), "wrote no frame log"},
    };
    // Joins all warnings with newlines so that one find can search them.
    const auto warningsOf = [](const RunResult& run, bool ownXvfb) {
        std::string all;
        for (const std::string& warning : runWarnings(run, ownXvfb)) all += warning + "\n";
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(warningsOf(c.run, false).find(c.warning), std::string::npos) << warningsOf(c.run, false);
        // Warnings belong to runWarnings only, and the report must not repeat them.
        EXPECT_EQ(formatRunReport(c.run).find(c.warning), std::string::npos) << "warnings go to standard error";
    }
    RunResult vsync = loggedRun(1, stampsOf({{10, 1}}));
    // With interval 0 not set, the warning names the extension from the log's swap-control line.
    vsync.frameLog.intervalZeroSet = false;
    EXPECT_NE(warningsOf(vsync, false).find("vertical sync could not be switched off (GLX_EXT_swap_control"),
              std::string::npos);
    // "none" as the swap control gives a different message from a failed switch.
    vsync.frameLog.swapControl = "none";
    EXPECT_NE(warningsOf(vsync, false).find("no swap-control extension"), std::string::npos);
    // The runner's own Xvfb has no refresh rate that could cap the frame rate.
    EXPECT_EQ(warningsOf(vsync, true).find("vertical sync"), std::string::npos) << warningsOf(vsync, true);
}

TEST(ResultFiles, JsonCarriesMachineRunsScenesAndReadsBack) {
    // The fields are resolution, display, whether the runner started its own Xvfb, and the
    // machine's CPU model, core count and kernel, as the assertions below read them back.
    ResultsContext context{"800x600", ":140", true, {"Some CPU @ 3.0GHz", 8, "Linux 6.1.0 x86_64"}};
    const std::vector<FrameStamp> frames = steadyFilm(10.0, 4, 45.0);
    RunResult unlogged = loggedRun(1000, {});
    // A run without a log that was also marked invalid; its reason must survive the round trip.
    unlogged.hasFrameLog = false;
    unlogged.invalidReason = "the window was hidden at 12.3 s";
    const std::vector<RunResult> runs = {loggedRun(long(frames.size()), frames), unlogged};
    const std::string json = formatJson(context, runs);
    JsonValue root;
    std::string error;
    ASSERT_TRUE(parseJson(json, root, error)) << error << "\n" << json;
    EXPECT_EQ(root["schema_version"].number, kResultsSchemaVersion);
    const JsonValue& machine = root["machine"];
    EXPECT_EQ(machine["renderer"].text, "Fast GPU");
    EXPECT_EQ(machine["vendor"].text, "Maker");
    EXPECT_EQ(machine["gl_version"].text, "1.4 Test");
    EXPECT_EQ(machine["cpu_model"].text, "Some CPU @ 3.0GHz");
    EXPECT_EQ(machine["cpu_cores"].number, 8);
    EXPECT_EQ(machine["kernel"].text, "Linux 6.1.0 x86_64");
    EXPECT_EQ(machine["display"].text, ":140");
    EXPECT_TRUE(machine["own_xvfb"].boolean);
    ASSERT_EQ(root["runs"].items.size(), 2u);
    const JsonValue& first = root["runs"].items[0];
    EXPECT_EQ(first["started_at"].text, "2026-12-05T17:28:17+01:00");
    EXPECT_NEAR(first["measured_seconds"].number, 107.512345, 1e-6);
    EXPECT_NEAR(first["point_one_percent_low_fps"].number, 1000.0 / 45.0, 0.01);
    EXPECT_EQ(first["hitches"].number, 22);
    EXPECT_NEAR(first["point_one_percent_time_low_fps"].number, 1000.0 / 45.0, 0.01);
    ASSERT_EQ(first["scenes"].items.size(), size_t(kSceneCount));
    EXPECT_NEAR(first["scenes"].items[3]["slowest_frame_ms"].number, 45.0, 1e-3);
    // The first run is logged and healthy, so it has no warning. The second has the single "wrote
    // no frame log" warning.
    EXPECT_EQ(first["warnings"].items.size(), 0u);
    // A run without a log says so rather than giving figures.
    const JsonValue& second = root["runs"].items[1];
    // Figures that need a log come out as JSON null rather than as zeros.
    EXPECT_EQ(second["measured_seconds"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["scenes"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["warnings"].items.size(), 1u);
    EXPECT_EQ(first["invalid_reason"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["invalid_reason"].text, "the window was hidden at 12.3 s");

    // Read back for a comparison, the invalid run is left out.
    ResultSet set;
    // Reading back keeps only valid runs: one overall rate, one rate in scene 4, and the invalid
    // run counted apart.
    ASSERT_TRUE(parseResultSet(json, set, error)) << error;
    EXPECT_EQ(set.resolution, "800x600");
    EXPECT_EQ(set.overallFps.size(), 1u);
    EXPECT_EQ(set.invalidRuns, 1);
    EXPECT_EQ(set.sceneFps[3].size(), 1u);
}

TEST(ResultFiles, CsvQuotesTextAndHasOneColumnPerHeader) {
    ResultsContext context{"800x600", ":0", false, {"CPU, with comma \"quoted\"", 4, "Linux"}};
    const std::vector<FrameStamp> frames = steadyFilm(10.0);
    const std::string csv = formatCsv(context, {loggedRun(long(frames.size()), frames)});
    // The CPU field holds a comma and quotes, so it is quoted with each inner quote doubled.
    // own_xvfb false appears as "no", and the schema version ends the row.
    EXPECT_NE(csv.find(",\"CPU, with comma \"\"quoted\"\"\",4,Linux,:0,no," + std::to_string(kResultsSchemaVersion) + "\n"),
              std::string::npos)
        << csv;
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    // Counts commas outside quotes. A doubled quote toggles the state twice and leaves it
    // unchanged, so escaped quotes do not confuse the count.
    auto columns = [](const std::string& line) {
        int count = 1;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) ++count;
        }
        return count;
    };
    EXPECT_EQ(columns(row), columns(header)) << header << "\n" << row;
}

TEST(Machine, CpuInfoAndIsoDates) {
    std::string model;
    int cores = 0;
    // Two processor blocks count as two cores, and the model comes from the "model name" line.
    parseCpuInfo("processor\t: 0\nmodel name\t: Test CPU 3000\nflags\t: fpu\n\nprocessor\t: 1\nmodel name\t: Test CPU 3000\n",
                 model, cores);
    EXPECT_EQ(model, "Test CPU 3000");
    EXPECT_EQ(cores, 2);
    // Empty input overwrites the earlier values with "unknown" and 0 instead of leaving them.
    parseCpuInfo("", model, cores);
    EXPECT_EQ(model, "unknown");
    EXPECT_EQ(cores, 0);

    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    // The offset is in seconds east: 3600 gives +01:00, and -(5 * 3600 + 30 * 60) = -19800 gives
    // -05:30.
    EXPECT_EQ(isoDate(t, 3600), "2026-12-05T07:03:09+01:00");
    EXPECT_EQ(isoDate(t, -(5 * 3600 + 30 * 60)), "2026-12-05T07:03:09-05:30");
    EXPECT_EQ(isoDate(t, 0), "2026-12-05T07:03:09+00:00");
}

// A result file of runs with these overall frame rates (as scores over 107.5 s) and scene n
// at n times the rate.
std::string resultFile(const std::string& resolution, const std::string& renderer, const std::vector<double>& fps,
                       int changedScene = 0, double sceneFactor = 1.0) {
    // Scores are lround(fps * 107.5) and the record's average is derived from the score, so the
    // two always agree. A rate of 100 gives score 10750, average 100.0, and scene 2 at 200.000000;
    // the bad-input cases below edit those very strings.
    std::string text = "{\"schema_version\": 3, \"resolution\": \"" + resolution + "\", \"machine\": {\"renderer\": \"" +
                       renderer + "\"}, \"runs\": [";
    for (size_t i = 0; i < fps.size(); ++i) {
        const long score = std::lround(fps[i] * 107.5);
        char average[32];
        std::snprintf(average, sizeof average, "%.1f", double(score) / 107.5);
        text += std::string(i ? "," : "") + "{\"score\": " + std::to_string(score) + ", \"average_fps\": " + average +
                ", \"scenes\": [";
        for (int s = 1; s <= kSceneCount; ++s)
            text += std::string(s > 1 ? "," : "") + "{\"scene\": " + std::to_string(s) +
                    ", \"average_fps\": " + std::to_string(fps[i] * s * (s == changedScene ? sceneFactor : 1.0)) + "}";
        text += "]}";
    }
    return text + "]}";
}

TEST(Compare, WelchVerdictsOnBuiltSamples) {
    const struct {
        const char* name;
        std::vector<double> a, b;
        Verdict verdict;
    } cases[] = {
        {"clearly faster", {100, 101, 99, 100, 100}, {110, 111, 109, 110, 110}, Verdict::Faster},
        {"clearly slower", {100, 101, 99, 100, 100}, {90, 91, 89, 90, 90}, Verdict::Slower},
        {"clearly the same", {100, 101, 99, 100, 100}, {100.2, 99.6, 100.9, 99.4, 100.1}, Verdict::NoClearDifference},
        {"a gap inside the noise", {100, 110, 90}, {104, 114, 94}, Verdict::NoClearDifference},
        {"too few runs on one side", {100, 101}, {110, 111, 112}, Verdict::NeedsMoreRuns},
        {"identical runs, a real gap", {100, 100, 100}, {101, 101, 101}, Verdict::Faster},
        {"identical runs, no gap", {100, 100, 100}, {100, 100, 100}, Verdict::NoClearDifference},
        // A vsync cap: runs that agree to the frame are not certain of a one-frame gap.
        {"one frame apart, no spread", {6450 / 107.5, 6450 / 107.5, 6450 / 107.5},
         {6449 / 107.5, 6449 / 107.5, 6449 / 107.5}, Verdict::NoClearDifference},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Comparison result = compareSamples(c.a, c.b);
        EXPECT_EQ(result.verdict, c.verdict);
        // The interval and the verdict come from one statistic: a verdict exactly when it leaves out 0.
        if (result.verdict != Verdict::NeedsMoreRuns) {
            EXPECT_EQ(result.verdict != Verdict::NoClearDifference,
                      result.test.lowPercent > 0.0 || result.test.highPercent < 0.0);
        }
        EXPECT_LE(result.test.lowPercent, result.differencePercent);
        EXPECT_GE(result.test.highPercent, result.differencePercent);
    }
    const Comparison c = compareSamples({100, 100, 100}, {110, 110, 110});
    EXPECT_NEAR(c.meanA, 100.0, 1e-9);
    EXPECT_NEAR(c.meanB, 110.0, 1e-9);
    EXPECT_NEAR(c.differencePercent, 10.0, 1e-9);
    // The difference is the ratio of the two means printed beside it, though B's median is higher.
    const Comparison mixed = compareSamples({100, 100, 100}, {99, 100.5, 100.5});
    // The mean is geometric: the cube root of the product. It falls below B's arithmetic mean of
    // 100 even though B's median, 100.5, is above A's 100, which is why the difference below is
    // negative.
    EXPECT_NEAR(mixed.meanB, std::cbrt(99 * 100.5 * 100.5), 1e-9);
    EXPECT_NEAR(mixed.differencePercent, 100.0 * (mixed.meanB / mixed.meanA - 1.0), 1e-12);
    EXPECT_LT(mixed.differencePercent, 0.0);
}

// Runs with and without scene rows in one file: one rate per run in every scene, 0 for none;
// a pilot run of --until-precise is left out.
TEST(Compare, RunsWithAndWithoutScenesKeepOneRatePerRun) {
    ResultSet set;
    std::string error;
    ASSERT_TRUE(parseResultSet("{\"schema_version\": 3, \"resolution\": \"800x600\", \"runs\": [{\"score\": 3440}, "
                               "{\"score\": 3450, \"scenes\": [{\"scene\": 2, \"average_fps\": 20.5}]}, {\"score\": 3460}, "
                               "{\"score\": 2000, \"pilot\": true}]}",
                               set, error))
        << error;
    // sceneFps[1] is scene 2: each of the three counted runs gets one entry, and a run without
    // that scene gets 0.
    EXPECT_EQ(set.sceneFps[1], (std::vector<double>{0.0, 20.5, 0.0}));
    EXPECT_EQ(set.pilotRuns, 1) << "--until-precise's pilot counts in no row";
    EXPECT_EQ(set.sceneFps[0], (std::vector<double>{0.0, 0.0, 0.0}));
    // Comparing a set with itself: overall, the three equal-in-kind runs show no difference. Scene
    // 2 has one positive rate per side, which is too few, and scene 1 has none at all, so it is no
    // row.
    const ComparisonTable table = compareSets(set, set);
    EXPECT_EQ(table.overall.verdict, Verdict::NoClearDifference);
    EXPECT_TRUE(table.hasScene[1]);
    EXPECT_FALSE(table.hasScene[0]);
    EXPECT_EQ(table.scenes[1].verdict, Verdict::NeedsMoreRuns);
}

// A run far outside its side is a stall: it is left out (never half a side), noise is not.
TEST(Compare, StallsAreFarOutsideTheirSide) {
    const struct {
        const char* name;
        std::vector<double> rates;
        std::vector<bool> far;
    } cases[] = {
        {"one run at half speed", {100, 101, 50, 99, 100}, {false, false, true, false, false}},
        {"one throttled run, 20 % down", {100, 101, 80, 99, 100}, {false, false, true, false, false}},
        {"4 % noise", {100, 104, 96, 101, 97}, {false, false, false, false, false}},
        {"two of three apart: no side is the rest", {100, 50, 200}, {false, false, false}},
        {"two stalls in five", {50, 100, 101, 99, 45}, {true, false, false, false, true}},
    };
    // The far flags are per run, in input order.
    for (const auto& c : cases) EXPECT_EQ(farOutside(c.rates), c.far) << c.name;
}

TEST(Compare, StudentsTAtFractionalDegrees) {
    const struct {
        double df, expected;
    } cases[] = {
        {1, 12.7062}, {2, 4.3027}, {7, 2.3646}, {8, 2.3060}, {45, 2.0141}, {100, 1.9840}, {1e6, 1.9600},
    };
    // These are two-sided 95 % critical values of Student's t; at 1e6 degrees of freedom the value
    // approaches the normal 1.96.
    for (const auto& c : cases) EXPECT_NEAR(criticalT(c.df), c.expected, 1e-4) << c.df;
    // Between whole degrees it lies between their values, not on the cautious one.
    EXPECT_LT(criticalT(7.5), criticalT(7.0));
    EXPECT_GT(criticalT(7.5), criticalT(8.0));
    // Scores whose records round to 10.0 and 10.1 FPS: Welch's test on them gives p = 0.13.
    const RatioTest t = welchOnLogs({1070, 1075, 1080}, {1081, 1082, 1083});
    EXPECT_NEAR(t.pValue, 0.13, 0.01);
}

TEST(Compare, HolmStepsDownUntilOneHolds) {
    const struct {
        std::vector<double> p;
        std::vector<bool> rejected;
    } cases[] = {
        {{0.01, 0.04, 0.03, 0.005}, {true, false, false, true}},
        {{0.012, 0.024}, {true, true}},  // 0.012 <= 0.05 / 2, then 0.024 <= 0.05
        {{0.03, 0.03, 0.03}, {false, false, false}},
        {{0.049}, {true}},
        {{}, {}},
    };
    // Holm sorts the p values, compares the i-th smallest of m with 0.05 / (m - i + 1) and stops
    // at the first that exceeds it. In case 1: 0.005 <= 0.0125 and 0.01 <= 0.0167, then 0.03 >
    // 0.025, so 0.03 and 0.04 stay.
    for (const auto& c : cases) EXPECT_EQ(holmRejections(c.p), c.rejected) << c.p.size() << " p-values";
}

TEST(Compare, MedianIntervalFromOrderStatistics) {
    // Even the widest interval from five values, their minimum to their maximum, covers the median
    // only with 1 - 2 / 32 = 0.9375.
    EXPECT_FALSE(medianInterval({1, 2, 3, 4, 5}).valid) << "no 95 % interval from five values";
    const MedianInterval six = medianInterval({106, 100, 101, 104, 102, 103});
    ASSERT_TRUE(six.valid);
    EXPECT_EQ(six.low, 100);
    EXPECT_EQ(six.high, 106);
    // With six values, minimum to maximum covers 1 - 2 / 64 = 0.969.
    EXPECT_NEAR(six.coverage, 1.0 - 2.0 / 64.0, 1e-12);
    // The half width is the larger distance from the median to a bound: the median of the six is
    // (102 + 103) / 2 = 102.5, and 106 lies 3.5 above it.
    EXPECT_NEAR(six.halfWidthPercent, 100.0 * 3.5 / 102.5, 1e-9);
    std::vector<double> twenty;
    // The values are given in descending order, so medianInterval must sort before choosing ranks.
    for (int i = 20; i >= 1; --i) twenty.push_back(i);
    const MedianInterval m = medianInterval(twenty);
    // The 6th and 15th of 20 cover the median with 95.9 %; the 7th and 14th only 88.5 %.
    EXPECT_EQ(m.low, 6);
    EXPECT_EQ(m.high, 15);
    EXPECT_GE(m.coverage, 0.95);
}

// The overall row and the scene rows are one family: a scene alone is found, weak evidence in
// nine scenes is not, and every interval agrees with its verdict.
TEST(Compare, AllRowsOneFamilyIntervalsAgreeWithVerdicts) {
    const std::vector<double> a = {100, 102, 98, 101, 99};
    std::vector<double> slightlyMore;
    for (double v : a) slightlyMore.push_back(v * 1.03);
    ASSERT_EQ(compareSamples(a, slightlyMore).verdict, Verdict::Faster) << "alone, each scene would be faster";
    ResultSet before, after;
    for (size_t i = 0; i < a.size(); ++i) {
        double sceneA[kSceneCount], sceneB[kSceneCount];
        for (int s = 0; s < kSceneCount; ++s) {
            sceneA[s] = a[i];
            sceneB[s] = slightlyMore[i];
        }
        addRun(before, a[i], sceneA);
        // The overall rate of B is 20 % higher, while each scene is only 3 % higher.
        addRun(after, a[i] * 1.2, sceneB);
    }
    auto agree = [](const Comparison& c) {
        const bool decided = c.verdict == Verdict::Faster || c.verdict == Verdict::Slower;
        EXPECT_EQ(decided, c.lowPercent > 0.0 || c.highPercent < 0.0) << verdictText(c.verdict);
        // Each row's level is at most the family's significance, because the rows are tested
        // together.
        EXPECT_LE(c.level, kSignificance);
    };
    ComparisonTable table = compareSets(before, after);
    EXPECT_EQ(table.overall.verdict, Verdict::Faster);
    for (int s = 0; s < kSceneCount; ++s) {
        EXPECT_EQ(table.scenes[s].verdict, Verdict::NoClearDifference) << s + 1;
        // The scene's own 95 % interval leaves out 0; the one printed, at its tested level, does not.
        EXPECT_GT(table.scenes[s].test.lowPercent, 0.0);
        agree(table.scenes[s]);
    }
    // One scene far faster is found among the nine, with the overall row unchanged too.
    for (double& v : after.sceneFps[2]) v *= 1.5;
    after.overallFps = before.overallFps;
    table = compareSets(before, after);
    EXPECT_EQ(table.overall.verdict, Verdict::NoClearDifference);
    EXPECT_EQ(table.scenes[2].verdict, Verdict::Faster);
    EXPECT_EQ(table.scenes[3].verdict, Verdict::NoClearDifference);
    agree(table.overall);
    for (const Comparison& scene : table.scenes) agree(scene);
}

// Runs of one A/B session go pair by pair: a drift shared by the two runs of each pair cancels.
TEST(Compare, PairsOfOneSessionCancelADrift) {
    ResultSet a, b;
    // The same session id with sides A and B, and the run numbers passed to addRun, are what let
    // compareSets pair the runs.
    a.sessionId = b.sessionId = "s1";
    a.sessionSide = "A";
    b.sessionSide = "B";
    // Each pair 3 % slower than the one before; B 1 % faster within each pair, give or take 0.1 %.
    const double jitter[] = {0.999, 1.001, 1.0, 0.9995, 1.0005, 1.0};
    for (int k = 0; k < 6; ++k) {
        // The level falls 3 % per pair, to 100, 97, 94.09 and so on.
        const double level = 100.0 * std::pow(0.97, k);
        addRun(a, level, nullptr, k + 1);
        addRun(b, level * 1.01 * jitter[k], nullptr, k + 1);
    }
    ComparisonTable table = compareSets(a, b);
    EXPECT_TRUE(table.paired);
    EXPECT_EQ(table.overall.verdict, Verdict::Faster);
    EXPECT_NEAR(table.overall.differencePercent, 1.0, 0.1);
    // Six pairs give 5 degrees of freedom, one less than the number of differences.
    EXPECT_EQ(table.overall.test.degreesOfFreedom, 5.0);
    // The same runs as two piles: the drift drowns the 1 %.
    b.sessionId = "another";
    table = compareSets(a, b);
    EXPECT_FALSE(table.paired);
    EXPECT_EQ(table.overall.verdict, Verdict::NoClearDifference);
}

// Files go to a fresh temporary directory per test. Both compare overloads clear out and err
// first, so each check sees only the latest call's output.
class CompareFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-compare-test");
    }
    void TearDown() override { finishTempDir(dir); }
    std::string file(const std::string& name, const std::string& text) {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is used.
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    }
    int compare(const std::string& a, const std::string& b, bool force = false) {
        RunnerOptions options;
        options.compare = {a, b};
        options.force = force;
        return compare(options);
    }
    int compare(const RunnerOptions& options) {
        out.clear();
        err.clear();
        return compareResultFiles(options, out, err);
    }
    std::string dir, out, err;
};

TEST_F(CompareFiles, VerdictsPerSceneAndOverallExitZero) {
    const std::string before = file("a.json", resultFile("800x600", "GPU", {100, 101, 99, 100}));
    const std::string faster = file("b.json", resultFile("800x600", "GPU", {120, 121, 119, 120}));
    const std::string same = file("c.json", resultFile("800x600", "GPU", {100.5, 99.5, 100.2, 100.1}));
    const std::string few = file("d.json", resultFile("800x600", "GPU", {130, 131}));

    EXPECT_EQ(compare(before, faster), 0) << err;
    EXPECT_NE(out.find("scene 4 "), std::string::npos) << out;
    // Means of 100 and 120 give +20 %, with the interval printed beside it and then the verdict.
    EXPECT_NE(out.find("overall           100.00        120.00    +20.00 %      +18.33 to +21.69 %  faster\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("in at most 5 % of comparisons"), std::string::npos) << out;
    EXPECT_EQ(compare(faster, before), 0);
    // Swapping the files gives 100 / 120 - 1 = -16.67 %, not -20 %.
    EXPECT_NE(out.find("overall           120.00        100.00    -16.67 %      -17.83 to -15.49 %  slower\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(compare(before, same), 0);
    EXPECT_NE(out.find("no clear difference\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  faster\n"), std::string::npos) << out;
    // What the runs could have found, and what would find 2 %.
    EXPECT_NE(out.find("No clear difference overall: these runs find a slowdown of 1.7"), std::string::npos) << out;
    EXPECT_NE(out.find("for the noise's own uncertainty) would find a 2 % slowdown at the noise observed"),
              std::string::npos)
        << out;
    // Two runs on one side are too few; that is reported, yet the exit status is still 0.
    EXPECT_EQ(compare(before, few), 0);
    EXPECT_NE(out.find("The comparison needs more runs: at least 3 on each side"), std::string::npos) << out;
    EXPECT_NE(out.find("needs more runs\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("  faster\n"), std::string::npos) << out;
}

// At 10 FPS the record's one decimal is a 1 % step: the scores decide, not the rounded rate.
TEST_F(CompareFiles, TheScoresDecideNotTheRoundedRecord) {
    // Builds result files of scores alone, each with a record average derived from its score and
    // no scene rows.
    auto scores = [](const std::vector<int>& s) {
        std::string text = "{\"schema_version\": 3, \"resolution\": \"800x600\", \"runs\": [";
        for (size_t i = 0; i < s.size(); ++i) {
            char average[32];
            std::snprintf(average, sizeof average, "%.1f", s[i] / 107.5);
            text += std::string(i ? ", " : "") + "{\"score\": " + std::to_string(s[i]) + ", \"average_fps\": " + average + "}";
        }
        return text + "]}";
    };
    // 9.95, 10.0, 10.05 FPS against 10.06, 10.06, 10.08: records 10.0, 10.0, 10.0 and 10.1, 10.1, 10.1.
    EXPECT_EQ(compare(file("a.json", scores({1070, 1075, 1080})), file("b.json", scores({1081, 1082, 1083}))), 0) << err;
    EXPECT_NE(out.find("  no clear difference\n"), std::string::npos) << out;
}

// A run marked invalid (say, its window was hidden) does not drag its side's figures down.
TEST_F(CompareFiles, InvalidRunsAreLeftOutAndCounted) {
    const std::string before = file("a.json", resultFile("800x600", "GPU", {100, 101, 99, 100}));
    // The 20 FPS run has score 2150 (20 * 107.5).
    std::string withStall = resultFile("800x600", "GPU", {100.5, 99.5, 100.2, 20});
    const std::string stalled = "{\"score\": 2150";
    ASSERT_NE(withStall.find(stalled), std::string::npos);
    // Only the opening brace is replaced, so the new field is inserted ahead of the score and the
    // rest stays as it was.
    withStall.replace(withStall.find(stalled), 1, "{\"invalid_reason\": \"the window was hidden\", ");
    const std::string after = file("b.json", withStall);
    EXPECT_EQ(compare(before, after), 0) << err;
    EXPECT_NE(out.find("(3 runs, 1 invalid left out, GPU)"), std::string::npos) << out;
    // B's mean is of its three valid runs, so it stays near 100; the 20 FPS run would have dragged
    // it far down.
    EXPECT_NE(out.find("overall           100.00        100.07     +0.07 %"), std::string::npos) << out;
    EXPECT_NE(out.find("  no clear difference\n"), std::string::npos) << out;
}

TEST_F(CompareFiles, ResolutionsRefusedUnlessForcedRenderersWarned) {
    const std::string a = file("a.json", resultFile("800x600", "GPU one", {100, 101, 99}));
    const std::string b = file("b.json", resultFile("1024x768", "GPU one", {90, 91, 89}));
    const std::string c = file("c.json", resultFile("800x600", "llvmpipe", {50, 51, 49}));
    EXPECT_NE(compare(a, b), 0);
    EXPECT_NE(err.find("different resolutions (800x600 and 1024x768)"), std::string::npos) << err;
    // A refused comparison writes nothing to standard output, only the reason to err.
    EXPECT_EQ(out, "");
    EXPECT_EQ(compare(a, b, true), 0);
    EXPECT_NE(out.find("Warning: the two were taken at different resolutions"), std::string::npos) << out;
    EXPECT_EQ(compare(a, c), 0);
    EXPECT_NE(out.find("Warning: the renderers differ: A ran on 'GPU one', B on 'llvmpipe'"), std::string::npos) << out;
}

// Every input that is not a sound result file ends in one line and exit status 1, quickly:
// never a verdict, a hang or an exception.
TEST_F(CompareFiles, BadInputsAreRefusedWithOneLine) {
    const std::string good = file("a.json", resultFile("800x600", "GPU", {100, 101, 99}));
    const std::string goodText = resultFile("800x600", "GPU", {100, 101, 99});
    // EXPECT rather than ASSERT, so a missing substring is recorded while the file is still
    // written, unedited.
    auto edited = [&](const std::string& name, const std::string& from, const std::string& to) {
        std::string text = goodText;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return file(name, text);
    };
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = file("huge-file.json", goodText);
    // 64u << 20 is 64 MiB, and one byte more puts the file just past the limit.
    fs::resize_file(huge, (64u << 20) + 1);  // sparse: no 64 MiB written
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", dir + "/none.json", "cannot read"},
        {"a directory", dir, "not a regular file"},
        {"an endless device", "/dev/zero", "not a regular file"},
        {"a FIFO without a writer", fifo, "not a regular file"},
        {"past 64 MiB", huge, "larger than 64 MiB"},
        {"not JSON", file("bad.json", "{\"runs\": [1, 2,"), "malformed JSON"},
        {"JSON without runs", file("other.json", "{\"score\": 3}"), "holds no runs"},
        {"no schema_version", edited("noschema.json", "\"schema_version\": 3, ", ""), "no schema_version"},
        {"a newer schema", edited("newer.json", "\"schema_version\": 3", "\"schema_version\": 5"), "newer dozar-run"},
        {"a run without a score", file("noscore.json", "{\"schema_version\": 3, \"resolution\": \"800x600\", "
                                                     "\"runs\": [{\"average_fps\": 3}]}"),
         "run 1 has no positive whole score"},
        {"a score of 0", edited("zero.json", "\"score\": 10750, \"average_fps\": 100.0", "\"score\": 0"), "no positive"},
        {"a negative score", edited("neg.json", "\"score\": 10750", "\"score\": -10750"), "no positive"},
        {"a fractional score", edited("frac.json", "\"score\": 10750", "\"score\": 10750.5"), "no positive"},
        {"NaN", edited("nan.json", "100.0", "NaN"), "malformed JSON"},
        {"-nan", edited("mnan.json", "100.0", "-nan"), "malformed JSON"},
        {"-inf", edited("minf.json", "100.0", "-inf"), "malformed JSON"},
        {"Infinity", edited("inf.json", "100.0", "Infinity"), "malformed JSON"},
        {"1e999", edited("huge.json", "100.0", "1e999"), "out of range"},
        {"hex", edited("hex.json", "10750", "0x29fe"), "malformed JSON"},
        {"a record rate against its score", edited("disagree.json", "100.0", "110.0"), "does not agree"},
        {"invalid_reason true", edited("true.json", "{\"score\": 10750", "{\"invalid_reason\": true, \"score\": 10750"),
         "invalid_reason is neither"},
        {"a scene of 1e10", edited("scene.json", "{\"scene\": 2,", "{\"scene\": 1e10,"), "scene numbered 1e+10"},
        {"a scene twice", edited("twice.json", "{\"scene\": 2,", "{\"scene\": 1,"), "each once"},
        {"a scene rate of 0", edited("slow.json", "\"average_fps\": 200.000000", "\"average_fps\": 0"),
         "no positive average_fps"},
        {"frames not the scenes' sum",
         edited("sum.json", "{\"score\": 10750", "{\"frames\": 5, \"score\": 10750"), "not the sum"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad file must give exit status 1, exactly one line on err, and nothing on out.
        EXPECT_EQ(compare(good, c.path), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(out, "");
    }
}

// The gate decides on the bound of the difference, one rule for the status and the JUnit file.
TEST_F(CompareFiles, FailIfSlowerAndJunitForCi) {
    const std::string before = file("a.json", resultFile("800x600", "GPU", {100, 101, 99, 100}));
    const std::string slower = file("b.json", resultFile("800x600", "GPU", {95, 96, 94, 95}));
    RunnerOptions options;
    options.compare = {before, slower};
    options.junitPath = dir + "/rows.xml";
    auto junit = [&] {
        std::ifstream xml(options.junitPath);
        std::stringstream text;
        text << xml.rdbuf();
        return text.str();
    };
    EXPECT_EQ(compare(options), 0) << "without --fail-if-slower the verdict does not change the status";
    // 5 % slower, known to about +-1.5 %: past 2 % and 3 % surely, past 4.9 % not.
    const struct {
        double percent;
        int status;
    } cases[] = {{2.0, kExitSlower}, {3.0, kExitSlower}, {4.9, 0}, {50.0, 0}};
    for (const auto& c : cases) {
        options.failIfSlowerPercent = c.percent;
        EXPECT_EQ(compare(options), c.status) << c.percent << " %: " << err;
        // The JUnit file reports failures exactly when the status is kExitSlower.
        EXPECT_EQ(junit().find("failures=\"0\"") == std::string::npos, c.status == kExitSlower) << junit();
    }
    options.failIfSlowerPercent = 2.0;
    compare(options);
    EXPECT_NE(err.find("B is slower than A by more than the 2 % allowed: overall at least 3.86 % (one-sided 95.5 %)"),
              std::string::npos)
        << err;
    EXPECT_NE(out.find("overall"), std::string::npos) << "the table is printed as well";
    // One testcase per row, overall and scenes, and all of them fail, because every scene of B is
    // as much slower as the whole.
    EXPECT_NE(junit().find("tests=\"10\" failures=\"10\""), std::string::npos) << junit();
    EXPECT_NE(junit().find("<testcase classname=\"dozar-run.compare\" name=\"overall\"><failure message=\""),
              std::string::npos)
        << junit();

    // One scene alone 30 % slower fails the gate, in the status and in that scene's case alone.
    options.compare = {before, file("s.json", resultFile("800x600", "GPU", {100.5, 99.5, 100.2, 100.1}, 4, 0.7))};
    EXPECT_EQ(compare(options), kExitSlower) << err;
    EXPECT_NE(err.find("scene 4 at least"), std::string::npos) << err;
    EXPECT_NE(junit().find("failures=\"1\""), std::string::npos) << junit();
    EXPECT_NE(junit().find("name=\"scene 4\"><failure"), std::string::npos) << junit();

    // Faster is no failure; runs that agree to the frame are not certain of a one-frame gap.
    options.compare = {slower, before};
    // B is faster here, so the gate cannot fail.
    EXPECT_EQ(compare(options), 0) << err;
    options.failIfSlowerPercent = 0.01;
    options.compare = {file("v1.json", resultFile("800x600", "GPU", {6450 / 107.5, 6450 / 107.5, 6450 / 107.5})),
                       file("v2.json", resultFile("800x600", "GPU", {6449 / 107.5, 6449 / 107.5, 6449 / 107.5}))};
    // The two sides are one frame apart with no spread; as in the Welch case, that is no clear
    // difference, so even a 0.01 % gate holds.
    EXPECT_EQ(compare(options), 0) << err;
    EXPECT_EQ(out.find("  slower\n"), std::string::npos) << out;

    // Too few runs: the gate cannot judge, and says so in its own status and the JUnit file.
    options.compare = {before, file("c.json", resultFile("800x600", "GPU", {50, 51}))};
    EXPECT_EQ(compare(options), kExitCannotJudge) << err;
    EXPECT_NE(err.find("--fail-if-slower cannot judge"), std::string::npos) << err;
    // The overall row is an error, and the scene rows are skipped.
    EXPECT_NE(junit().find("failures=\"0\" errors=\"1\" skipped=\"9\""), std::string::npos) << junit();
    EXPECT_NE(junit().find("name=\"overall\"><error message=\"cannot judge"), std::string::npos) << junit();
}

// A stall is named and left out of every row: it neither hides nor swings the difference.
TEST_F(CompareFiles, AStalledRunIsNamedAndLeftOut) {
    // Run 3, at 50 FPS, is the stall. Without it, A's mean stays at 100, and B's 95.10 reads as
    // -4.90 %.
    const std::string stalled = file("a.json", resultFile("800x600", "GPU", {100, 101, 50, 99, 100}));
    const std::string slower = file("b.json", resultFile("800x600", "GPU", {95, 96, 94, 95, 95.5}));
    EXPECT_EQ(compare(stalled, slower), 0) << err;
    EXPECT_NE(out.find("Left out of every row, far outside the rest of its side (a stall or a throttled run): "
                       "A run 3 (50 % below its side's median)."),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("overall           100.00         95.10     -4.90 %"), std::string::npos) << out;
    EXPECT_NE(out.find("  slower\n"), std::string::npos) << out;
}

TEST(JsonReader, ValuesEscapesAndMalformedText) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(parseJson(" {\"a\": [1, -2.5e1, true, false, null], \"s\": \"q\\\"\\\\\\n\\u00e9\", \"o\": {}} ", v, error))
        << error;
    EXPECT_EQ(v["a"].items.size(), 5u);
    EXPECT_DOUBLE_EQ(v["a"].items[1].number, -25.0);
    EXPECT_TRUE(v["a"].items[2].boolean);
    EXPECT_EQ(v["a"].items[4].type, JsonValue::Type::Null);
    EXPECT_EQ(v["s"].text, "q\"\\\n\xc3\xa9");
    EXPECT_EQ(v["o"].type, JsonValue::Type::Object);
    // A missing key yields Null, and indexing Null again yields Null again, so chained lookups do
    // not throw.
    EXPECT_EQ(v["missing"]["deeper"].type, JsonValue::Type::Null);
    // Balanced nesting 100 deep is refused as well, which shows the reader limits its depth and
    // does not only catch unclosed brackets.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const std::string& bad : {std::string(""), std::string("{"), std::string("[1,]"), std::string("{\"a\" 1}"),
                                   std::string("\"open"), std::string("tru"), std::string("{} x"), std::string("01x"),
                                   std::string("[\"\x01\"]"), std::string(100, '['), std::string("[NaN]"),
                                   std::string("[-inf]"), std::string("[1e999]"), std::string("[0x10]"),
                                   std::string("[\"\xff\"]"), deep})
        EXPECT_FALSE(parseJson(bad, v, error)) << bad;
}

// Reuses CompareFiles for its temporary directory.
class PlotFiles : public CompareFiles {};

TEST_F(PlotFiles, PngAndSvgOfTheAskedSize) {
    const std::vector<PlotRun> runs = {{"run 1", steadyFilm(10.0)}, {"run 2", steadyFilm(11.0, 4, 45.0)}};
    std::string error;
    const std::string png = dir + "/plot.png";
    ASSERT_TRUE(writeFramePlot(png, "Frame rate", runs, {640, 360}, error)) << error;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 640);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 360);
    // Something was drawn in the plot's area: not all of it is the background.
    cairo_surface_flush(picture);
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    int coloured = 0;
    // Scans inside the plot's margins and counts only pixels whose channels differ, so grey
    // background and grey lines do not count.
    for (int y = 60; y < 300; ++y)
        for (int x = 80; x < 600; ++x) {
            // 4 bytes per pixel, with rows stepped by cairo's stride, since rows may be padded.
            const unsigned char* p = data + y * stride + x * 4;
            if (p[0] != p[1] || p[1] != p[2]) ++coloured;
        }
    EXPECT_GT(coloured, 500);
    cairo_surface_destroy(picture);

    const std::string svg = dir + "/plot.svg";
    ASSERT_TRUE(writeFramePlot(svg, "Frame rate", runs, {800, 400}, error)) << error;
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<svg"), std::string::npos);
    EXPECT_NE(text.str().find("width=\"800"), std::string::npos);
    EXPECT_NE(text.str().find("height=\"400"), std::string::npos);
    EXPECT_NE(text.str().find("</svg>"), std::string::npos);

    // An unsupported extension is refused with an error that names .png.
    EXPECT_FALSE(writeFramePlot(dir + "/plot.jpg", "x", runs, {640, 360}, error));
    EXPECT_NE(error.find(".png"), std::string::npos);
    EXPECT_FALSE(writeFramePlot(dir + "/no/such/dir/plot.png", "x", runs, {640, 360}, error));
    EXPECT_NE(error.find("cannot write the plot"), std::string::npos) << error;
}

TEST_F(PlotFiles, ARepeatWhoseLastRunFailsStillWritesTheEarlierRuns) {
    RunnerOptions options;
    options.repeat = 3;
    options.jsonPath = dir + "/runs.json";
    options.csvPath = dir + "/runs.csv";
    options.plotPath = dir + "/runs.svg";
    const std::vector<FrameStamp> frames = steadyFilm(10.0);
    std::vector<RunResult> runs;
    // collectRuns calls the lambda with n = 1, 2 and 3. The exception on run 3 stops the repeat,
    // returns its message and keeps the two finished runs.
    const std::string failure = collectRuns(options.repeat, [&](int n) {
        if (n == 3) throw RunFailure("the program was killed by signal 11 before writing its record");
        // Adding n to the score makes the runs differ.
        return loggedRun(long(frames.size()) + n, frames);
    }, runs);
    EXPECT_EQ(failure, "the program was killed by signal 11 before writing its record");
    ASSERT_EQ(runs.size(), 2u);
    ResultsContext context;
    context.resolution = "800x600";
    // An empty string means every file was written.
    EXPECT_EQ(writeResultFiles(options, context, runs), "");

    ResultSet set;
    std::string error;
    std::ifstream json(options.jsonPath);
    std::stringstream text;
    text << json.rdbuf();
    ASSERT_TRUE(parseResultSet(text.str(), set, error)) << error;
    EXPECT_EQ(set.overallFps.size(), 2u);
    std::ifstream csv(options.csvPath);
    int lines = 0;
    for (std::string line; std::getline(csv, line);) ++lines;
    // 3 lines: a header and two runs.
    EXPECT_EQ(lines, 3) << "a header and two runs";
    EXPECT_TRUE(fs::exists(options.plotPath));

    // With no finished run nothing is written, so an earlier file is not emptied.
    fs::remove(options.jsonPath);
    // With no runs, the call still returns "" but creates no file.
    EXPECT_EQ(writeResultFiles(options, context, {}), "");
    EXPECT_FALSE(fs::exists(options.jsonPath));
}

}  // namespace
