// The runner's reading of the frame log, its statistics, result files, plot and comparison,
// on frame-time series and result files built here.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare.h"
#include "failure.h"
#include "frame_log_file.h"
#include "frame_stats.h"
#include "json_reader.h"
#include "machine.h"
#include "plot.h"
#include "results.h"
#include "session.h"

namespace fs = std::filesystem;

namespace {

// Stamps for frames of these lengths (ms), each in the scene given beside it.
std::vector<FrameStamp> stampsOf(const std::vector<std::pair<double, int>>& frames) {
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
    EXPECT_EQ(log.frames[2].microseconds, 31000);
    EXPECT_EQ(log.frames[2].scene, 2);
}

TEST(FrameLogParsing, RefusesWhatIsNotALogOfThisVersion) {
    const std::string good = logText(stampsOf({{10, 1}, {12, 2}}));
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
    for (int i = 0; i < 1000; ++i) frames.push_back({i == 500 ? 50.0 : i % 100 == 7 && i != 507 ? 20.0 : 10.0, i < 600 ? 1 : 2});
    const RunFigures f = summarizeFrames(stampsOf(frames));
    EXPECT_EQ(f.frames, 1000);
    EXPECT_NEAR(f.seconds, (990 * 10 + 9 * 20 + 50) / 1000.0, 1e-9);
    EXPECT_NEAR(f.averageFps, 1000 / f.seconds, 1e-9);
    EXPECT_DOUBLE_EQ(f.medianFrameMs, 10.0);
    // The 990th and 999th of the sorted times: 10 ms and 20 ms.
    EXPECT_NEAR(f.onePercentLowFps, 100.0, 1e-9);
    EXPECT_NEAR(f.pointOnePercentLowFps, 50.0, 1e-9);
    EXPECT_NEAR(f.longestFrameMs, 50.0, 1e-9);
    EXPECT_EQ(f.framesOverTwiceMedian, 1) << "20 ms is twice the median, not more";
    EXPECT_EQ(f.scenes[0].frames, 600);
    EXPECT_EQ(f.scenes[1].frames, 400);
    EXPECT_NEAR(f.scenes[0].slowestFrameMs, 50.0, 1e-9);
    EXPECT_NEAR(f.scenes[1].slowestFrameMs, 20.0, 1e-9);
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
    EXPECT_EQ(steady.framesOverTwiceMedian, 0);
    // Scene 4 lasts 3 s: 22 of its 223 frames are long, two in a thousand of the run...
    EXPECT_EQ(stutter.framesOverTwiceMedian, 22);
    EXPECT_NEAR(stutter.pointOnePercentLowFps, 1000.0 / 45.0, 0.01);
    // ...which the 1 % low does not see; the 0.1 % low and the longest frame do.
    EXPECT_NEAR(stutter.onePercentLowFps, 100.0, 0.5);
    EXPECT_NEAR(stutter.longestFrameMs, 45.0, 0.01);
}

TEST(FrameStatistics, RateSeriesCountsFramesPerWindow) {
    // 100 frames per second for 1 s, then 50 for 1.25 s.
    std::vector<std::pair<double, int>> frames(100, {10.0, 1});
    frames.insert(frames.end(), 62, {20.0, 2});
    frames.push_back({10.0, 2});
    const auto series = frameRateSeries(stampsOf(frames), 0.5);
    ASSERT_EQ(series.size(), 5u);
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
}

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
    const RunResult run = loggedRun(long(frames.size()), frames);
    const std::string report = formatRunReport(run);
    for (const char* part : {"Scene   Frames  Average FPS  Slowest frame ms\n", "    4 ", "45.00\n", "1 % low 100.0 FPS",
                             "0.1 % low 22.2 FPS", "Longest frame 45.00 ms; 22 frames took more than twice the median 10.00 ms",
                             "Measured run length 107.512 s", "Renderer: Fast GPU, OpenGL 1.4 Test, Maker\n"})
        EXPECT_NE(report.find(part), std::string::npos) << part << " in\n" << report;
    EXPECT_EQ(report.find("Warning"), std::string::npos) << report;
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
    const auto warningsOf = [](const RunResult& run, bool ownXvfb) {
        std::string all;
        for (const std::string& warning : runWarnings(run, ownXvfb)) all += warning + "\n";
        return all;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(warningsOf(c.run, false).find(c.warning), std::string::npos) << warningsOf(c.run, false);
        EXPECT_EQ(formatRunReport(c.run).find(c.warning), std::string::npos) << "warnings go to standard error";
    }
    RunResult vsync = loggedRun(1, stampsOf({{10, 1}}));
    vsync.frameLog.intervalZeroSet = false;
    EXPECT_NE(warningsOf(vsync, false).find("vertical sync could not be switched off (GLX_EXT_swap_control"),
              std::string::npos);
    vsync.frameLog.swapControl = "none";
    EXPECT_NE(warningsOf(vsync, false).find("no swap-control extension"), std::string::npos);
    // The runner's own Xvfb has no refresh rate that could cap the frame rate.
    EXPECT_EQ(warningsOf(vsync, true).find("vertical sync"), std::string::npos) << warningsOf(vsync, true);
}

TEST(ResultFiles, JsonCarriesMachineRunsScenesAndReadsBack) {
    ResultsContext context{"800x600", ":140", true, {"Some CPU @ 3.0GHz", 8, "Linux 6.1.0 x86_64"}};
    const std::vector<FrameStamp> frames = steadyFilm(10.0, 4, 45.0);
    RunResult unlogged = loggedRun(1000, {});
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
    EXPECT_EQ(first["frames_over_twice_median"].number, 22);
    ASSERT_EQ(first["scenes"].items.size(), size_t(kSceneCount));
    EXPECT_NEAR(first["scenes"].items[3]["slowest_frame_ms"].number, 45.0, 1e-3);
    EXPECT_EQ(first["warnings"].items.size(), 0u);
    // A run without a log says so rather than giving figures.
    const JsonValue& second = root["runs"].items[1];
    EXPECT_EQ(second["measured_seconds"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["scenes"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["warnings"].items.size(), 1u);
    EXPECT_EQ(first["invalid_reason"].type, JsonValue::Type::Null);
    EXPECT_EQ(second["invalid_reason"].text, "the window was hidden at 12.3 s");

    // Read back for a comparison, the invalid run is left out.
    ResultSet set;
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
    EXPECT_NE(csv.find(",\"CPU, with comma \"\"quoted\"\"\",4,Linux,:0,no,2\n"), std::string::npos) << csv;
    std::istringstream lines(csv);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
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
    parseCpuInfo("processor\t: 0\nmodel name\t: Test CPU 3000\nflags\t: fpu\n\nprocessor\t: 1\nmodel name\t: Test CPU 3000\n",
                 model, cores);
    EXPECT_EQ(model, "Test CPU 3000");
    EXPECT_EQ(cores, 2);
    parseCpuInfo("", model, cores);
    EXPECT_EQ(model, "unknown");
    EXPECT_EQ(cores, 0);

    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 3;
    t.tm_sec = 9;
    EXPECT_EQ(isoDate(t, 3600), "2026-12-05T07:03:09+01:00");
    EXPECT_EQ(isoDate(t, -(5 * 3600 + 30 * 60)), "2026-12-05T07:03:09-05:30");
    EXPECT_EQ(isoDate(t, 0), "2026-12-05T07:03:09+00:00");
}

// A result file of runs with these overall and per-scene frame rates.
std::string resultFile(const std::string& resolution, const std::string& renderer, const std::vector<double>& fps) {
    std::string text = "{\"schema_version\": 2, \"resolution\": \"" + resolution + "\", \"machine\": {\"renderer\": \"" +
                       renderer + "\"}, \"runs\": [";
    for (size_t i = 0; i < fps.size(); ++i) {
        text += std::string(i ? "," : "") + "{\"average_fps\": " + std::to_string(fps[i]) + ", \"scenes\": [";
        for (int s = 1; s <= kSceneCount; ++s)
            text += std::string(s > 1 ? "," : "") + "{\"scene\": " + std::to_string(s) +
                    ", \"average_fps\": " + std::to_string(fps[i] * s) + "}";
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compareSamples(c.a, c.b).verdict, c.verdict);
    }
    const Comparison c = compareSamples({100, 100, 100}, {110, 110, 110});
    EXPECT_DOUBLE_EQ(c.medianA, 100.0);
    EXPECT_DOUBLE_EQ(c.medianB, 110.0);
    EXPECT_NEAR(c.differencePercent, 10.0, 1e-9);
}

TEST(Compare, CriticalValuesOfStudentsT) {
    EXPECT_NEAR(criticalT95(2.0), 4.303, 1e-9);
    EXPECT_NEAR(criticalT95(7.9), 2.365, 1e-9) << "rounded down to 7";
    EXPECT_NEAR(criticalT95(0.5), 12.706, 1e-9);
    EXPECT_NEAR(criticalT95(45), 2.000, 1e-9);
    EXPECT_NEAR(criticalT95(1e6), 1.960, 1e-9);
}

class CompareFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dozar-compare-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
        return dir + "/" + name;
    }
    int compare(const std::string& a, const std::string& b, bool force = false) {
        RunnerOptions options;
        options.compare = {a, b};
        options.force = force;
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
    EXPECT_NE(out.find("overall            100.0         120.0     +20.00 %  faster\n"), std::string::npos) << out;
    EXPECT_EQ(compare(faster, before), 0);
    EXPECT_NE(out.find("overall            120.0         100.0     -16.67 %  slower\n"), std::string::npos) << out;
    EXPECT_EQ(compare(before, same), 0);
    EXPECT_NE(out.find("no clear difference\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("faster"), std::string::npos) << out;
    EXPECT_EQ(compare(before, few), 0);
    EXPECT_NE(out.find("The comparison needs more runs: at least 3 on each side"), std::string::npos) << out;
    EXPECT_NE(out.find("needs more runs\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("faster"), std::string::npos) << out;
}

// A run marked invalid (say, its window was hidden) does not drag its side's figures down.
TEST_F(CompareFiles, InvalidRunsAreLeftOutAndCounted) {
    const std::string before = file("a.json", resultFile("800x600", "GPU", {100, 101, 99, 100}));
    std::string withStall = resultFile("800x600", "GPU", {100.5, 99.5, 100.2, 20});
    const std::string stalled = "{\"average_fps\": " + std::to_string(20.0);
    ASSERT_NE(withStall.find(stalled), std::string::npos);
    withStall.replace(withStall.find(stalled), 1, "{\"invalid_reason\": \"the window was hidden\", ");
    const std::string after = file("b.json", withStall);
    EXPECT_EQ(compare(before, after), 0) << err;
    EXPECT_NE(out.find("(3 runs, 1 invalid left out, GPU)"), std::string::npos) << out;
    EXPECT_NE(out.find("overall            100.0         100.2      +0.20 %  no clear difference\n"), std::string::npos)
        << out;
}

TEST_F(CompareFiles, ResolutionsRefusedUnlessForcedRenderersWarned) {
    const std::string a = file("a.json", resultFile("800x600", "GPU one", {100, 101, 99}));
    const std::string b = file("b.json", resultFile("1024x768", "GPU one", {90, 91, 89}));
    const std::string c = file("c.json", resultFile("800x600", "llvmpipe", {50, 51, 49}));
    EXPECT_NE(compare(a, b), 0);
    EXPECT_NE(err.find("different resolutions (800x600 and 1024x768)"), std::string::npos) << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(compare(a, b, true), 0);
    EXPECT_NE(out.find("Warning: the two were taken at different resolutions"), std::string::npos) << out;
    EXPECT_EQ(compare(a, c), 0);
    EXPECT_NE(out.find("Warning: the renderers differ: A ran on 'GPU one', B on 'llvmpipe'"), std::string::npos) << out;
}

TEST_F(CompareFiles, UnreadableInputExitsNonZero) {
    const std::string good = file("a.json", resultFile("800x600", "GPU", {100, 101, 99}));
    const struct {
        const char* name;
        std::string path;
        const char* message;
    } cases[] = {
        {"missing", dir + "/none.json", "cannot read"},
        {"not JSON", file("bad.json", "{\"runs\": [1, 2,"), "malformed JSON"},
        {"JSON without runs", file("other.json", "{\"score\": 3}"), "holds no runs"},
        {"a run without its rate", file("norate.json", "{\"runs\": [{\"score\": 3}]}"), "run 1 has no average_fps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compare(good, c.path), 1);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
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
    EXPECT_EQ(v["missing"]["deeper"].type, JsonValue::Type::Null);
    for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "\"open", "tru", "{} x", "01x", "[\"\x01\"]",
                            std::string(100, '[').c_str()})
        EXPECT_FALSE(parseJson(bad, v, error)) << bad;
}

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
    for (int y = 60; y < 300; ++y)
        for (int x = 80; x < 600; ++x) {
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
    const std::string failure = collectRuns(options.repeat, [&](int n) {
        if (n == 3) throw RunFailure("the program was killed by signal 11 before writing its record");
        return loggedRun(long(frames.size()) + n, frames);
    }, runs);
    EXPECT_EQ(failure, "the program was killed by signal 11 before writing its record");
    ASSERT_EQ(runs.size(), 2u);
    ResultsContext context;
    context.resolution = "800x600";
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
    EXPECT_EQ(lines, 3) << "a header and two runs";
    EXPECT_TRUE(fs::exists(options.plotPath));

    // With no finished run nothing is written, so an earlier file is not emptied.
    fs::remove(options.jsonPath);
    EXPECT_EQ(writeResultFiles(options, context, {}), "");
    EXPECT_FALSE(fs::exists(options.jsonPath));
}

}  // namespace
