// The stress run's duration words, its log read back, and the summary's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/command_line.h"
#include "app/stress.h"
#include "contract/stress_log.h"
#include "core/progress_text.h"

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
        long long ms = -1;
        const bool read = parseStressDuration(c.text, ms);
        EXPECT_EQ(read, c.ms >= 0) << c.text;
        if (c.ms >= 0) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

// The progress words: elapsed rounded down, total and time left up, so that they add up.
TEST(ProgressText, ElapsedOfTotalAndTimeLeft) {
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
        char text[kElapsedAndLeftSize];
        formatElapsedAndLeft(text, sizeof text, c.elapsedMs, c.totalMs);
        EXPECT_STREQ(text, c.text) << c.elapsedMs << " of " << c.totalMs;
    }
}

TEST(StressDuration, TheOptionSelectsTheStressRun) {
    const char* argv[] = {"dozar", "--stress", "2m", "--size", "64x48", "--stress-dir", "out", "--no-reference-check",
                          "--sensor-root", "/tmp/tree"};
    CommandLine options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(10, argv, true, options, error)) << error;
    EXPECT_EQ(options.frontEnd, FrontEnd::kStress);
    EXPECT_EQ(options.stress.durationMs, 120000);
    EXPECT_EQ(options.stress.dir, "out");
    EXPECT_EQ(options.stress.sensorRoot, "/tmp/tree");
    EXPECT_FALSE(options.stress.reference);
    const char* windowed[] = {"dozar", "--window", "--stress", "90s"};
    ASSERT_TRUE(parseCommandLine(4, windowed, true, options, error)) << error;
    EXPECT_EQ(options.frontEnd, FrontEnd::kWindowStress);
    const char* bad[] = {"dozar", "--stress", "soon"};
    EXPECT_FALSE(parseCommandLine(3, bad, true, options, error));
    EXPECT_NE(error.find("--stress soon"), std::string::npos) << error;
}

namespace {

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

TEST(StressLog, WhatIsWrittenReadsBack) {
    StressSample sample;
    sample.us = 1000000;
    sample.gpuTemperatureC = 71.5;
    sample.cpuTemperatureC = 64;
    sample.coreMhz = {800, NAN, 4200};
    StressArtifact artifact{2, 221000000, 3, 33300, "first-pass", 41.25, 0.0125};
    std::string text = "dozar-stress-log 1\nrenderer llvmpipe (LLVM 15.0.6, 256 bits)\nsize 64 48\nduration-ms 250000\n"
                       "sensors no GPU sensors, CPU coretemp Package id 0, 3 core clocks\nmissing gpu-temperature\n";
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

TEST(StressLog, RefusesWhatIsNotOne) {
    const char* kBad[] = {
        "", "dozar-frame-log 1\n", "dozar-stress-log 2\n", "dozar-stress-log 1\nweather sunny\n",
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

// Stability counts complete passes only; a slow partial pass (stopped while the film was in
// its heaviest scenes) must not drag it down.
TEST(StressSummary, StabilityAndTrendFromCompletePassesOnly) {
    StressLog log;
    log.passes = {pass(1, true, 50), pass(2, true, 48), pass(3, true, 49), pass(4, false, 10)};
    log.checks = {{1, 0, 18, 0, 0}, {2, 0, 18, 2, 1}, {3, 0, 18, 0, -1}};
    StressSample hot, cool;
    hot.gpuTemperatureC = 80;
    hot.coreMhz = {3000, 4000};
    cool.gpuTemperatureC = 60;
    cool.coreMhz = {800, NAN};
    log.samples = {cool, hot};
    log.endUs = 400000000;
    log.endReason = "stopped";
    const StressSummary s = summarizeStress(log);
    EXPECT_EQ(s.completePasses, 3);
    EXPECT_TRUE(s.partialPass);
    EXPECT_DOUBLE_EQ(s.stabilityPercent, 96.0);
    EXPECT_DOUBLE_EQ(s.trendPercent, -2.0);
    EXPECT_EQ(s.checks, 3);
    EXPECT_EQ(s.artifacts, 3);
    EXPECT_DOUBLE_EQ(s.gpuTemperatureC.low, 60);
    EXPECT_DOUBLE_EQ(s.gpuTemperatureC.high, 80);
    EXPECT_DOUBLE_EQ(s.coreMhz.low, 800);
    EXPECT_DOUBLE_EQ(s.coreMhz.high, 4000);
    EXPECT_TRUE(s.cpuTemperatureC.empty());
    const std::string text = formatStressSummary(s, {"cpu-temperature"});
    EXPECT_NE(text.find("Stability: 96.0 %"), std::string::npos) << text;
    EXPECT_NE(text.find("FAIL"), std::string::npos) << "96 % is under the pass mark\n" << text;
    EXPECT_NE(text.find("Artifacts: 3 in 3 checks"), std::string::npos) << text;
    EXPECT_NE(text.find("CPU temperature: not read"), std::string::npos) << text;
    EXPECT_NE(text.find("Not on this machine: cpu-temperature"), std::string::npos) << text;

    log.passes.resize(1);
    const StressSummary one = summarizeStress(log);
    EXPECT_TRUE(std::isnan(one.stabilityPercent));
    EXPECT_NE(formatStressSummary(one, {}).find("needs two complete passes"), std::string::npos);
}
