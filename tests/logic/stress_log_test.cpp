// The stress run's duration words, its log read back, and the summary's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/command_line.h"
#include "app/stress.h"
#include "contract/stress_log.h"
#include "core/progress_text.h"

// Each row is a text and the milliseconds it should give, or -1 when parseStressDuration must
// refuse it. A bare number counts as seconds, so "45" gives 45000. Units add up, so "1h30m" is
// 3600000 + 1800000 = 5400000. Zero, a sign, a fraction, an unknown unit, a trailing space and an
// oversized hour count are all refused.
TEST(StressDuration, ReadsUnitsAndRefusesTheRest) {
    const struct {
        const char* text;
        long long ms;  // -1: refused
    } kCases[] = {
        {"90s", 90000},    {"30m", 1800000}, {"2h", 7200000}, {"1h30m", 5400000}, {"45", 45000},
        {"0s", -1},        {"", -1},         {"-5m", -1},     {"10x", -1},         {"m", -1},
        {"1.5h", -1},      {"9999999h", -1}, {"30m ", -1},
        // Each unit once, largest first; a number after a unit has none.
        {"2h30m15s", 9015000}, {"1h5s", 3605000}, {"1h30", -1}, {"5m5m", -1}, {"30m1h", -1}, {"90s5", -1},
    };
    for (const auto& c : kCases) {
        // Starts at -1 and is compared only for rows that expect a value, so what a refused parse
        // leaves in it is not tested.
        long long ms = -1;
        const bool read = parseStressDuration(c.text, ms);
        // The return value must agree with the row's expectation; streaming c.text names the
        // failing row in the message.
        EXPECT_EQ(read, c.ms >= 0) << c.text;
        if (c.ms >= 0) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

// The progress words: elapsed rounded down, total and time left up, so that they add up.
TEST(ProgressText, ElapsedOfTotalAndTimeLeft) {
    // Traced for the second row: elapsed 65400 ms rounds down to 65 s (1:05), and the total 107500
    // ms rounds up to 108 s (1:48). Time left is 108 - 65 = 43 s (0:43). Elapsed at or past the
    // total shows 1:47, the total rounded down, with 0:00 left. Negative elapsed shows 0:00. Hours
    // appear past 59:59 and are never folded into days, as in 8760:00:00.
    const struct {
        long long elapsedMs, totalMs;
        const char* text;
    } kCases[] = {
        {0, 107500, "0:00 of 1:48, 1:48 left"},       {65400, 107500, "1:05 of 1:48, 0:43 left"},
        {107500, 107500, "1:47 of 1:48, 0:00 left"},  {200000, 107500, "1:47 of 1:48, 0:00 left"},
        {-20, 3000, "0:00 of 0:03, 0:03 left"},       {2000, 3000, "0:02 of 0:03, 0:01 left"},
        {3599000, 7200000, "59:59 of 2:00:00, 1:00:01 left"},
        {31536000000LL, 31622400000LL, "8760:00:00 of 8784:00:00, 24:00:00 left"},
    };
    for (const auto& c : kCases) {
        // Sized by kElapsedAndLeftSize; the last row, with hour counts in the thousands, has to
        // fit in it for the strings to compare equal.
        char text[kElapsedAndLeftSize];
        formatElapsedAndLeft(text, sizeof text, c.elapsedMs, c.totalMs);
        EXPECT_STREQ(text, c.text) << c.elapsedMs << " of " << c.totalMs;
    }
}

// "2m" goes through the same duration reader and gives 120000 ms, and --no-reference-check clears
// the reference flag. Adding --window switches the front end to the windowed stress run. A
// duration the reader refuses makes parsing fail, and the error quotes the option with its value.
TEST(StressDuration, TheOptionSelectsTheStressRun) {
    const char* argv[] = {"dozar", "--stress", "2m", "--size", "64x48", "--stress-dir", "out", "--no-reference-check",
                          "--sensor-root", "/tmp/tree"};
    CommandLine options;
    std::string error;
    // The count 10 has to match the number of entries in argv.
    ASSERT_TRUE(parseCommandLine(10, argv, true, options, error)) << error;
    EXPECT_EQ(options.frontEnd, FrontEnd::kStress);
    EXPECT_EQ(options.stress.durationMs, 120000);
    EXPECT_EQ(options.stress.dir, "out");
    EXPECT_EQ(options.stress.sensorRoot, "/tmp/tree");
    EXPECT_FALSE(options.stress.reference);
    // The same options object is reused without a reset, so only the front end is checked after
    // this parse.
    const char* windowed[] = {"dozar", "--window", "--stress", "90s"};
    ASSERT_TRUE(parseCommandLine(4, windowed, true, options, error)) << error;
    EXPECT_EQ(options.frontEnd, FrontEnd::kWindowStress);
    const char* bad[] = {"dozar", "--stress", "soon"};
    EXPECT_FALSE(parseCommandLine(3, bad, true, options, error));
    EXPECT_NE(error.find("--stress soon"), std::string::npos) << error;
}

namespace {

// Builds a pass whose figures all follow from fps, so tests can predict them. Pass n starts at
// (n-1) * 110 s in microseconds and lasts 107.51 s. Frames are fps * 107.5 truncated, so 40 gives
// 4300. The lows are half and a third of fps, and the longest frame is four frame times. Scene s
// gets fps + s, so at 40 fps scene index 8 is 48. The rate is fps - 1, fps, fps + 1.
StressPass pass(int number, bool complete, double fps) {
    StressPass p;
    p.number = number;
    p.startUs = (number - 1) * 110000000LL;
    p.endUs = p.startUs + 107510000;
    p.complete = complete;
    p.frames = long(fps * 107.5);
    p.averageFps = fps;
    p.onePercentLowFps = fps / 2;
    p.pointOnePercentLowFps = fps / 3;
    p.longestFrameMs = 1000 / fps * 4;
    for (int s = 0; s < kSceneCount; ++s) p.sceneFps[s] = fps + s;
    p.rate = {fps - 1, fps, fps + 1};
    return p;
}

}  // namespace

// Hand-written header lines are followed by lines from the stress*Line writers, so the parser is
// tested against the writers' own format. The second pass gets no rate line, which is why its rate
// reads back empty.
TEST(StressLog, WhatIsWrittenReadsBack) {
    StressSample sample;
    sample.us = 1000000;
    sample.gpuTemperatureC = 71.5;
    sample.cpuTemperatureC = 64;
    // The NaN in the middle must survive the round trip as NaN, not as a number.
    sample.coreMhz = {800, NAN, 4200};
    // The fields are positional; only against and psnrDb are checked below.
    StressArtifact artifact{2, 221000000, 3, 33300, "first-pass", 41.25, 0.0125};
    std::string text = "dozar-stress-log 1\nrenderer llvmpipe (LLVM 15.0.6, 256 bits)\nsize 64 48\nduration-ms 250000\n"
                       "sensors no GPU sensors, CPU coretemp Package id 0, 3 core clocks\nmissing gpu-temperature\n";
    // The rate line must follow its pass line; RefusesWhatIsNotOne shows a rate line with no pass
    // before it is refused.
    text += stressSampleLine(sample) + stressPassLine(pass(1, true, 40)) + stressRateLine(pass(1, true, 40));
    text += stressCheckLine({1, 108000000, 18, 0, 0}) + stressPassLine(pass(2, true, 39)) +
            stressCheckLine({2, 220000000, 18, 1, -1}) + stressArtifactLine(artifact);
    text += "memory 5 90000\nend 250000000 time-up\n";

    StressLog log;
    std::string error;
    ASSERT_TRUE(parseStressLog(text, log, error)) << error;
    EXPECT_EQ(log.renderer, "llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(log.width, 64);
    EXPECT_EQ(log.durationMs, 250000);
    EXPECT_EQ(log.missing, std::vector<std::string>{"gpu-temperature"});
    ASSERT_EQ(log.samples.size(), 1u);
    EXPECT_DOUBLE_EQ(log.samples[0].gpuTemperatureC, 71.5);
    // gpuPowerW is never set on the sample, yet it reads back as NaN; the sample line writes unset
    // fields as nan.
    EXPECT_TRUE(std::isnan(log.samples[0].gpuPowerW));
    ASSERT_EQ(log.samples[0].coreMhz.size(), 3u);
    EXPECT_TRUE(std::isnan(log.samples[0].coreMhz[1]));
    ASSERT_EQ(log.passes.size(), 2u);
    EXPECT_EQ(log.passes[0].frames, 4300);
    EXPECT_DOUBLE_EQ(log.passes[0].sceneFps[8], 48);
    EXPECT_EQ(log.passes[0].rate, (std::vector<double>{39, 40, 41}));
    EXPECT_TRUE(log.passes[1].rate.empty());
    ASSERT_EQ(log.checks.size(), 2u);
    EXPECT_EQ(log.checks[1].changed, 1);
    ASSERT_EQ(log.artifacts.size(), 1u);
    EXPECT_EQ(log.artifacts[0].against, "first-pass");
    EXPECT_DOUBLE_EQ(log.artifacts[0].psnrDb, 41.25);
    EXPECT_EQ(log.endUs, 250000000);
    EXPECT_EQ(log.endReason, "time-up");
}

// Every text must be refused with a non-empty error. The cases are: empty input, another log's
// header, version 3, an unknown keyword, a word where a pass's completeness belongs, a rate line
// before any pass, and a sample with a non-number.
TEST(StressLog, RefusesWhatIsNotOne) {
    const char* kBad[] = {
        "", "dozar-frame-log 1\n", "dozar-stress-log 3\n", "dozar-stress-log 1\nweather sunny\n",
        "dozar-stress-log 1\npass 1 0 10 maybe 5 1 1 1 1 1 1 1 1 1 1 1 1 1\n",
        "dozar-stress-log 1\nrate 4 1 30 31\n",  // a rate before its pass
        "dozar-stress-log 1\nsample 5 x\n",
    };
    for (const char* text : kBad) {
        StressLog log;
        std::string error;
        EXPECT_FALSE(parseStressLog(text, log, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// A log that ends in a line cut as it was written (the program killed, the disk full) is read
// up to the last whole line, and says so; the newer items read back.
TEST(StressLog, ACutLastLineIsLeftOutAndTold) {
    // The whole lines end with a newline; each tail below has none, so it is the cut last line.
    const std::string whole = "dozar-stress-log 2\nsize 64 48\n" + stressPassLine(pass(1, true, 40)) +
                              stressLoadLine({5000000, 12.5, 40}) + "refused 6000000 gpu-fan -1200\n";
    // The tails are a cut sample, a pass line cut after 30 characters, and a pass with too few
    // fields. In each case only the tail is dropped and the load and refused lines before it still
    // read back.
    for (const std::string& tail : {std::string("sample 8417"), stressPassLine(pass(2, true, 41)).substr(0, 30),
                                    std::string("pass 2 110000000 217510000 complete 4300 40")}) {
        StressLog log;
        std::string error;
        ASSERT_TRUE(parseStressLog(whole + tail, log, error)) << tail << ": " << error;
        EXPECT_TRUE(log.cutLastLine) << tail;
        EXPECT_EQ(log.passes.size(), 1u) << tail;
        EXPECT_TRUE(log.samples.empty()) << tail;
        ASSERT_EQ(log.loads.size(), 1u);
        EXPECT_DOUBLE_EQ(log.loads[0].othersPercent, 12.5);
        ASSERT_EQ(log.refused.size(), 1u);
        EXPECT_EQ(log.refused[0].first, "gpu-fan");
        EXPECT_DOUBLE_EQ(log.refused[0].second, -1200);
    }
    // The same text without a tail ends on a whole line, so no cut is reported.
    StressLog log;
    std::string error;
    ASSERT_TRUE(parseStressLog(whole, log, error)) << error;
    EXPECT_FALSE(log.cutLastLine);
}

// The line the sampling thread makes in its own buffer is the line the log reads back; one
// that does not fit is not written at all.
TEST(StressLog, TheSamplingThreadsLineFitsOrIsNotMade) {
    StressSample sample;
    sample.us = 42;
    sample.gpuPowerW = 5.5;
    sample.coreMhz = {800, NAN};
    char buffer[256];
    // Writes into the caller's buffer and returns the length; the text is not terminated, so it is
    // read with that length.
    const size_t length = formatStressSampleLine(sample, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), stressSampleLine(sample));
    // Fields the sample never set print as nan, and the core clocks follow their count (2).
    EXPECT_EQ(std::string(buffer, length), "sample 42 nan 5.5 nan nan nan 2 800 nan\n");
    // The line is 39 characters, longer than the 20-byte buffer, so nothing is made and 0 comes
    // back.
    EXPECT_EQ(formatStressSampleLine(sample, buffer, 20), 0u);
}

// What a stress run's figures say: the first complete pass is a warm-up, shown and not judged;
// a pass during which other processes took much of the machine is named and left out; the
// rest are judged against the pass mark, with each scene's figure beside; one result line.
TEST(StressSummary, TheVerdictJudgesTheRendererNotTheWarmUpOrTheMachine) {
    // The fps and others lists run in step, one entry per complete pass. Example: in "a slow
    // warm-up, then steady", pass 1 is dropped and passes 2–4 run 50, 49.5 and 50, so 49.5 / 50
    // gives 99.0 %. In the late slowdown, 45 / 50 gives 90 %, below the 97 % mark.
    const struct {
        const char* name;
        std::vector<double> fps;     // complete passes, from pass 1
        std::vector<double> others;  // the share of CPU time others took in each, %
        int changed;                 // moments changed in a check
        bool failed;
        const char* says;
    } kCases[] = {
        {"a slow warm-up, then steady", {40, 50, 49.5, 50}, {1, 1, 1, 1}, 0, false, "Stability: 99.0 % over 3 passes"},
        {"a slowdown that begins late", {50, 50, 50, 45}, {1, 1, 1, 1}, 0, true,
         "stability 90.0 % is below the pass mark of 97 %: pass 4 at 45.0 FPS against pass 2 at 50.0 FPS"},
        {"a busy pass", {50, 50, 40, 50}, {1, 1, 30, 2}, 0, false, "Busy machine: pass 3 (other processes took 30 %"},
        {"busy, too few quiet passes", {50, 50, 40}, {1, 1, 30}, 0, false,
         "not judged: the machine was busy in pass 3"},
        {"a warm-up and one more", {50, 49}, {1, 1}, 0, false, "needs two complete passes after the warm-up"},
        {"steady but a moment changed", {50, 50, 50}, {1, 1, 1}, 2, true, "Result: FAIL (2 artifacts in 1 check"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StressLog log;
        for (size_t i = 0; i < c.fps.size(); ++i) {
            log.passes.push_back(pass(int(i) + 1, true, c.fps[i]));
            const StressPass& p = log.passes.back();
            // Adds one load record per second, from a second after the pass starts to its end,
            // each carrying that pass's others share; 30 % marks pass 3 as busy.
            for (long long us = p.startUs + 1000000; us < p.endUs; us += 1000000)
                log.loads.push_back({us, c.others[i], 40});
        }
        // A single check; its changed count alone makes the artifact verdict, and 2 turns a steady
        // run into FAIL.
        log.checks = {{1, 0, 18, c.changed, 0}};
        log.endUs = log.passes.back().endUs;
        log.endReason = "time-up";
        const StressSummary s = summarizeStress(log);
        EXPECT_EQ(stressFailed(s), c.failed);
        EXPECT_DOUBLE_EQ(s.warmUpFps, c.fps[0]);
        const std::string text = formatStressSummary(s, {});
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find(c.failed ? "\nResult: FAIL (" : "\nResult: PASS"), std::string::npos) << text;
        // find and rfind land on the same place only when "Result:" appears exactly once.
        EXPECT_EQ(text.find("Result:"), text.rfind("Result:")) << "one result line\n" << text;
        EXPECT_EQ(text.back(), '\n');
    }
}

// A slow partial pass (stopped while the film was in its heaviest scenes) counts for nothing;
// each scene's figure is its worst judged pass against its best; the sensors' ranges.
TEST(StressSummary, FiguresFromJudgedPassesAndSensorRanges) {
    // Pass 1 (30 fps) is the warm-up, and pass 5 is partial, so passes 2–4 (50, 48, 49) are
    // judged. Stability is 48 / 50 = 96 %, with pass 3 the worst and pass 2 the best.
    StressLog log;
    log.passes = {pass(1, true, 30), pass(2, true, 50), pass(3, true, 48), pass(4, true, 49), pass(5, false, 10)};
    // Scene 6's best judged figure is pass 2's 50 + 5 = 55, so its stability is 40 / 55, about
    // 72.7 %, the lowest of any scene.
    log.passes[2].sceneFps[5] = 40;  // scene 6 of pass 3
    StressSample hot, cool;
    hot.gpuTemperatureC = 80;
    hot.coreMhz = {3000, 4000};
    cool.gpuTemperatureC = 60;
    // The NaN clock is passed over, so the core range spans 800 to 4000 across both samples.
    cool.coreMhz = {800, NAN};
    log.samples = {cool, hot};
    log.refused = {{"gpu-temperature", -273.1}};
    log.endUs = 500000000;
    log.endReason = "stopped";
    const StressSummary s = summarizeStress(log);
    EXPECT_EQ(s.completePasses, 4);
    EXPECT_EQ(s.judgedPasses, 3);
    EXPECT_TRUE(s.partialPass);
    EXPECT_DOUBLE_EQ(s.stabilityPercent, 96.0);
    EXPECT_EQ(s.worstPass, 3);
    EXPECT_EQ(s.bestPass, 2);
    EXPECT_DOUBLE_EQ(s.trendPercent, -2.0);
    EXPECT_EQ(s.leastStableScene, 6);
    EXPECT_DOUBLE_EQ(s.sceneStabilityPercent[5], 100.0 * 40 / (50 + 5));
    EXPECT_DOUBLE_EQ(s.gpuTemperatureC.low, 60);
    EXPECT_DOUBLE_EQ(s.gpuTemperatureC.high, 80);
    EXPECT_DOUBLE_EQ(s.coreMhz.low, 800);
    EXPECT_DOUBLE_EQ(s.coreMhz.high, 4000);
    // No sample sets a CPU temperature, so that range stays empty and the text prints "not read".
    EXPECT_TRUE(s.cpuTemperatureC.empty());
    // The list names items missing on this machine; it becomes the "Not on this machine" line.
    const std::string text = formatStressSummary(s, {"cpu-temperature"});
    EXPECT_NE(text.find("Warm-up: pass 1, 30.0 FPS (shown, not judged)"), std::string::npos) << text;
    EXPECT_NE(text.find("scene 6 moved most"), std::string::npos) << text;
    EXPECT_NE(text.find("CPU temperature: not read"), std::string::npos) << text;
    EXPECT_NE(text.find("Values no hardware gives, shown as not read: gpu-temperature -273.1"), std::string::npos) << text;
    EXPECT_NE(text.find("Not on this machine: cpu-temperature"), std::string::npos) << text;
}
