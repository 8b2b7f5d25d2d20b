#pragma once
// The stress log: what `dozar --stress` writes as it goes and dozar-run reads. Text, one item
// per line, each line starting with its kind:
//   dozar-stress-log 2              (1: the same without refused and load lines; still read)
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
//   refused <us> <sensor name> <value>   a value no hardware reports, shown as not read (once a sensor)
//   load <us> <others' share %> <own share %>   of the machine's CPU time since the last load line
//   memory <us> <resident KiB>
//   end <us> <time-up|stopped|write-failed>
// Times are microseconds since the stress run started; a value that could not be read is "nan".
// Lines go out whole as they happen (samples and loads about once a second), so that a run
// killed or out of disk loses at most its last second; a cut last line is left out on reading.
#include <cmath>
#include <string>
#include <vector>

#include "contract/film_length.h"

// The first stress run's log in a folder; later ones get names of their own (stressLogName).
constexpr const char* kStressLogName = "stress-log.txt";
constexpr int kStressLogVersion = 2;
// The program's exit status when a check found an artifact.
constexpr int kStressArtifactStatus = 3;
// The program's exit status when the passes after the warm-up were not stable.
constexpr int kStressUnstableStatus = 5;
// A pass during which other processes took at least this share of the machine's CPU time is
// busy: its frame rate measures the machine, and it is left out of the stability figure, %.
constexpr double kBusyPassPercent = 5.0;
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

// The machine's CPU time over the last load interval: other processes' share and ours, %.
struct StressLoad {
    long long us = 0;
    double othersPercent = NAN, ownPercent = NAN;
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
    std::vector<StressLoad> loads;
    std::vector<std::pair<std::string, double>> refused;  // sensor name, the value refused
    std::vector<std::pair<long long, long>> memory;  // us, resident KiB
    long long endUs = -1;                            // -1: the log has no end (the program died)
    std::string endReason;
    bool cutLastLine = false;  // the last line was cut short (the program died as it wrote) and left out
};

// The log's name for the n-th stress run in a folder (from 1): stress-log.txt, stress-log-2.txt, ...
std::string stressLogName(int n);
// The first free one in dir (n returned in number when given); "" when 9999 are taken.
std::string freeStressLogName(const std::string& dir, int* number = nullptr);

// "90s", "30m", "2h", "1h30m", or plain seconds; false for anything else or for nothing.
bool parseStressDuration(const std::string& text, long long& ms);

// Each kind's line, with its newline.
std::string stressPassLine(const StressPass& pass);
std::string stressRateLine(const StressPass& pass);
std::string stressSampleLine(const StressSample& sample);
std::string stressCheckLine(const StressCheck& check);
std::string stressLoadLine(const StressLoad& load);
// The sample's line into out (at most size bytes with its terminating zero) without
// allocating, for the sampling thread; the line's length, 0 when it does not fit.
size_t formatStressSampleLine(const StressSample& sample, char* out, size_t size);
std::string stressArtifactLine(const StressArtifact& artifact);

// Reads a whole log; false with the reason for anything else. A log cut short (no end line)
// is read as far as it goes; a last line without its newline that cannot be read is left out
// (cutLastLine).
bool parseStressLog(const std::string& text, StressLog& log, std::string& error);

// The lowest and highest of the values that were read (NaN ones left out).
struct StressRange {
    double low = NAN, high = NAN;
    void add(double value);
    bool empty() const { return std::isnan(low); }
};

// The first complete pass warms caches, shaders and clocks up: it is shown, not judged.
struct StressSummary {
    int completePasses = 0;
    bool partialPass = false;       // the last pass was cut short
    double warmUpFps = NAN;         // the first complete pass's average
    int judgedPasses = 0;           // complete passes after the warm-up that were not busy
    std::vector<int> busyPasses;    // complete passes after the warm-up left out as busy
    std::vector<double> busyOthersPercent;
    double stabilityPercent = NAN;  // worst judged pass's average fps / best's
    int worstPass = 0, bestPass = 0;
    double worstFps = NAN, bestFps = NAN;
    // Each scene's worst judged pass against its best, %, and the scene that moved most (1..9).
    double sceneStabilityPercent[kSceneCount] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
    double sceneWorstFps[kSceneCount] = {}, sceneBestFps[kSceneCount] = {};
    int leastStableScene = 0;
    double trendPercent = NAN;      // last judged pass against the first
    double firstFps = NAN, lastFps = NAN;
    double highestOthersPercent = NAN;  // the busiest judged or busy pass's others' share
    int checks = 0, artifacts = 0;
    StressRange gpuTemperatureC, gpuPowerW, gpuFanRpm, gpuClockMhz, cpuTemperatureC, coreMhz;
    std::vector<std::pair<std::string, double>> refused;
    long long seconds = 0;
    std::string endReason;
};

// Whether a stability figure was made and passed.
bool stabilityJudged(const StressSummary& summary);
bool stable(const StressSummary& summary);
// The run's verdict: failed by an artifact or by unstable judged passes.
bool stressFailed(const StressSummary& summary);

StressSummary summarizeStress(const StressLog& log);
// The average of the load lines that fall within the pass, NaN without one.
double passOthersPercent(const StressLog& log, const StressPass& pass);
// Adds the figures of one pass (with the share of CPU time others took during it), sample,
// check or refused value to a summary (the program keeps no log).
void addToSummary(StressSummary& summary, const StressPass& pass, double othersPercent);
void addToSummary(StressSummary& summary, const StressSample& sample);
void addToSummary(StressSummary& summary, const StressCheck& check);
void addRefused(StressSummary& summary, const std::string& sensor, double value);

// The summary as printed, several lines ending in the one "Result: PASS" or "Result: FAIL (...)"
// line; missing names the values the machine does not give.
std::string formatStressSummary(const StressSummary& summary, const std::vector<std::string>& missing);
// The reason for a FAIL, or why stability was not judged; "" for neither.
std::string stressVerdictReason(const StressSummary& summary);
