#pragma once
// Compares two sets of runs written by --json: per scene and overall, the medians, the
// difference and whether it is real (Welch's t-test, two-sided, 95 %).
#include <string>
#include <vector>

#include "frame_stats.h"

struct ResultSet {
    std::string path;
    std::string resolution;
    std::string renderer;
    std::vector<double> overallFps;                // per run: the record's average FPS
    std::vector<double> sceneFps[kSceneCount];     // per run with a frame log
    int invalidRuns = 0;                           // runs the runner marked invalid, left out
};

enum class Verdict { Faster, Slower, NoClearDifference, NeedsMoreRuns };

struct Comparison {
    double medianA = 0.0, medianB = 0.0;
    double differencePercent = 0.0;  // (B - A) / A
    Verdict verdict = Verdict::NeedsMoreRuns;
};

constexpr int kMinimumRunsPerSide = 3;

// Reads a result file's text; false with the reason for anything that is not one.
bool parseResultSet(const std::string& text, ResultSet& set, std::string& error);

// Two-sided critical value of Student's t at 95 % for these degrees of freedom (rounded
// down, the cautious side).
double criticalT95(double degreesOfFreedom);

// B against A; a higher frame rate in B is Faster.
Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b);

const char* verdictText(Verdict verdict);

// The whole comparison as printed. Returns false, with the refusal in report, when the two
// were taken at different resolutions and force is not set.
bool formatComparison(const ResultSet& a, const ResultSet& b, bool force, std::string& report);
