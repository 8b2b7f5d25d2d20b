#pragma once
// Compares two sets of runs written by --json: per scene and overall, the medians, the
// difference with its 95 % interval and whether it is real. The overall row (the scores)
// is the primary verdict, at 5 %; the scene rows are judged only once it found a difference,
// and then together by Holm's method, so that between identical setups the chance of any
// "faster" or "slower" row stays at 5 %.
#include <string>
#include <vector>

#include "contract/frame_stats.h"
#include "significance.h"

// The newest result files this runner reads; older ones back to 1 are read too.
constexpr int kNewestReadableSchema = 3;

struct ResultSet {
    std::string path;
    std::string resolution;
    std::string renderer;
    int schemaVersion = 0;
    std::vector<double> overallFps;                // per valid run: its score / 107.5 s, unrounded
    std::vector<double> sceneFps[kSceneCount];     // per valid run that drew frames in the scene
    int invalidRuns = 0;                           // runs the runner marked invalid, left out
};

enum class Verdict { Faster, Slower, NoClearDifference, NeedsMoreRuns };

struct Comparison {
    double medianA = 0.0, medianB = 0.0;
    double differencePercent = 0.0;  // B against A: the ratio of the geometric means, minus 1
    RatioTest test;                  // tested when both sides have kMinimumRunsPerSide runs
    Verdict verdict = Verdict::NeedsMoreRuns;
};

constexpr int kMinimumRunsPerSide = 3;

// Reads a result file's text; false with the reason for anything that is not one (a newer
// schema, a rate that is not a positive finite number, counts that disagree).
bool parseResultSet(const std::string& text, ResultSet& set, std::string& error);

// One row on its own: B against A at 5 %; a higher frame rate in B is Faster.
Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b);

struct ComparisonTable {
    Comparison overall;
    bool hasScene[kSceneCount] = {};  // both sides have the scene
    Comparison scenes[kSceneCount];   // verdicts after the overall gate and Holm's correction
    bool scenesJudged = false;        // the overall row found a difference
};
ComparisonTable compareSets(const ResultSet& a, const ResultSet& b);

const char* verdictText(Verdict verdict);

// The whole comparison as printed. Returns false, with the refusal in report, when the two
// were taken at different resolutions and force is not set.
bool formatComparison(const ResultSet& a, const ResultSet& b, bool force, std::string& report);

// The rows as JUnit test cases: a slower row by more than failPercent fails, a row without
// enough runs is skipped.
std::string formatJunit(const ResultSet& a, const ResultSet& b, double failPercent);
