#pragma once
// The stress log: what `dozar --stress` writes as it goes and dozar-run reads. Text, one item
// per line, each line starting with its kind:
//   dozar-stress-log 1
//   renderer <GL_RENDERER>
//   size <width> <height>
//   duration-ms <the time asked for>
//   sensors <where the values come from>
//   missing <sensor name>        once for each value this machine does not give
//   sample <us> <gpu C> <gpu W> <fan rpm> <gpu MHz> <cpu C> <cores> <MHz of each core>...
//   pass <n> <start us> <end us> <complete|partial> <frames> <average fps> <1 % low fps>
//        <0.1 % low fps> <longest frame ms> <average fps of scenes 1..9>
//   rate <n> <window s> <frame rate of each window of the pass>...
//   check <after pass n> <us> <moments> <changed since the first check> <off the software side, -1: no reference>
//   artifact <after pass n> <us> <scene> <run time ms> <first-pass|software> <psnr dB> <share of pixels off>
//   memory <us> <resident KiB>
//   end <us> <time-up|stopped>
// Times are microseconds since the stress run started; a value that could not be read is "nan".
#include <cmath>
#include <string>
#include <vector>

#include "contract/film_length.h"

constexpr const char* kStressLogName = "stress-log.txt";
constexpr int kStressLogVersion = 1;
// The program's exit status when a check found an artifact.
constexpr int kStressArtifactStatus = 3;
// Worst pass's average frame rate against the best's at which a stress run passes, %.
constexpr double kStabilityPassMarkPercent = 97.0;
// The frame rate in a pass's rate line is averaged over windows this long, s.
constexpr double kStressRateWindowSeconds = 1.0;

struct StressPass {
    int number = 0;
    long long startUs = 0, endUs = 0;
    bool complete = false;  // a partial pass was stopped before the film's end and counts for nothing
    long frames = 0;
    double averageFps = 0, onePercentLowFps = 0, pointOnePercentLowFps = 0, longestFrameMs = 0;
    double sceneFps[kSceneCount] = {};
    std::vector<double> rate;  // frame rate per kStressRateWindowSeconds from the pass's start
};

struct StressSample {
    long long us = 0;
    double gpuTemperatureC = NAN, gpuPowerW = NAN, gpuFanRpm = NAN, gpuClockMhz = NAN, cpuTemperatureC = NAN;
    std::vector<double> coreMhz;
};

struct StressCheck {
    int afterPass = 0;
    long long us = 0;
    int moments = 0;
    int changed = 0;           // moments not byte-equal to the first check's
    int offReference = -1;     // moments failing against the software side; -1 without one
};

struct StressArtifact {
    int afterPass = 0;
    long long us = 0;
    int scene = 0;
    int runTimeMs = 0;
    std::string against;  // "first-pass" or "software"
    double psnrDb = 0, offShare = 0;
};

struct StressLog {
    std::string renderer;
    int width = 0, height = 0;
    long long durationMs = 0;
    std::string sensors;
    std::vector<std::string> missing;
    std::vector<StressSample> samples;
    std::vector<StressPass> passes;
    std::vector<StressCheck> checks;
    std::vector<StressArtifact> artifacts;
    std::vector<std::pair<long long, long>> memory;  // us, resident KiB
    long long endUs = -1;                            // -1: the log has no end (the program died)
    std::string endReason;
};

// "90s", "30m", "2h", "1h30m", or plain seconds; false for anything else or for nothing.
bool parseStressDuration(const std::string& text, long long& ms);

// Each kind's line, with its newline.
std::string stressPassLine(const StressPass& pass);
std::string stressRateLine(const StressPass& pass);
std::string stressSampleLine(const StressSample& sample);
std::string stressCheckLine(const StressCheck& check);
std::string stressArtifactLine(const StressArtifact& artifact);

// Reads a whole log; false with the reason for anything else. A log cut short (no end line)
// is read as far as it goes.
bool parseStressLog(const std::string& text, StressLog& log, std::string& error);

// The lowest and highest of the values that were read (NaN ones left out).
struct StressRange {
    double low = NAN, high = NAN;
    void add(double value);
    bool empty() const { return std::isnan(low); }
};

struct StressSummary {
    int completePasses = 0;
    bool partialPass = false;       // the last pass was cut short
    double stabilityPercent = NAN;  // worst complete pass's average fps / best's
    double trendPercent = NAN;      // last complete pass against the first
    double firstFps = NAN, lastFps = NAN, worstFps = NAN, bestFps = NAN;
    int checks = 0, artifacts = 0;
    StressRange gpuTemperatureC, gpuPowerW, gpuFanRpm, gpuClockMhz, cpuTemperatureC, coreMhz;
    long long seconds = 0;
    std::string endReason;
};

StressSummary summarizeStress(const StressLog& log);
// Adds the figures of one pass, sample or check to a summary (the program keeps no log).
void addToSummary(StressSummary& summary, const StressPass& pass);
void addToSummary(StressSummary& summary, const StressSample& sample);
void addToSummary(StressSummary& summary, const StressCheck& check);

// The summary as printed, several lines; missing names the values the machine does not give.
std::string formatStressSummary(const StressSummary& summary, const std::vector<std::string>& missing);
