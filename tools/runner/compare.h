#pragma once
// Compares two sets of runs written by --json: per scene and overall, the geometric mean
// rates, the difference with its interval and whether it is real. The overall row and the
// scene rows are one family, judged together by Holm's method (the overall row with 80 % of
// the 5 %, the scenes sharing the rest), so that between identical setups the chance of any "faster" or
// "slower" row stays at 5 %; each interval is at the level its row was tested at. A run far
// outside the rest of its side (a stall) is named and left out. Runs of one A/B session are
// compared pair by pair.
#include <string>
#include <vector>

#include "contract/frame_stats.h"
#include "significance.h"

// The newest result files this runner reads; older ones back to 1 are read too.
constexpr int kNewestReadableSchema = 4;

struct ResultSet {
    std::string path;
    std::string resolution;
    std::string renderer;
    int schemaVersion = 0;
    std::vector<double> overallFps;                // per valid run: its score / 107.5 s, unrounded
    std::vector<double> sceneFps[kSceneCount];     // per valid run, 0 where it drew no frames in the scene
    std::vector<int> runNumber;                    // per valid run: its place in the file, from 1
    std::vector<int> pair;                         // per valid run: its pair in an A/B session, 0: none
    int invalidRuns = 0;                           // runs the runner marked invalid, left out
    int pilotRuns = 0;                             // --until-precise's pilot runs, left out
    std::string sessionId;                         // an A/B session's own id, "" for plain runs
    std::string sessionSide;                       // "A" or "B" in an A/B session
};

// Appends one valid run (scenes: kSceneCount rates, 0 where none; nullptr: no scenes).
void addRun(ResultSet& set, double overallFps, const double* sceneFps = nullptr, int pair = 0);

enum class Verdict { Faster, Slower, NoClearDifference, NeedsMoreRuns };

// A run left out of a row as far outside the rest of its side.
struct LeftOutRun {
    char side = 'A';
    int run = 0;              // its number in its file
    double offPercent = 0.0;  // its rate against its side's median, in %
};

struct Comparison {
    double meanA = 0.0, meanB = 0.0;  // geometric means of the runs compared, FPS
    double differencePercent = 0.0;   // B against A: meanB / meanA - 1 (the mean pair ratio when paired)
    RatioTest test;                   // tested when both sides have kMinimumRunsPerSide runs
    double level = kSignificance;     // two-sided level of the interval below
    double lowPercent = 0.0, highPercent = 0.0;
    Verdict verdict = Verdict::NeedsMoreRuns;
    std::vector<LeftOutRun> leftOut;  // stalls left out of this row alone
};

constexpr int kMinimumRunsPerSide = 3;

// A run whose rate lies further than this from its side's median (as a log ratio, about
// 15 %) and five robust standard deviations is a stall, not noise.
constexpr double kStallLeastLogDistance = 0.14;

// Reads a result file's text; false with the reason for anything that is not one (a newer
// schema, a rate that is not a positive finite number, counts that disagree).
bool parseResultSet(const std::string& text, ResultSet& set, std::string& error);

// One row on its own: B against A at 5 %; a higher frame rate in B is Faster.
Comparison compareSamples(const std::vector<double>& a, const std::vector<double>& b);

// Which of these rates lie far outside the rest (at most half of them less one).
std::vector<bool> farOutside(const std::vector<double>& rates);

struct ComparisonTable {
    Comparison overall;
    bool hasScene[kSceneCount] = {};  // both sides have the scene
    Comparison scenes[kSceneCount];
    bool paired = false;              // the two come from one A/B session
    std::vector<LeftOutRun> leftOut;  // runs left out of every row
};
ComparisonTable compareSets(const ResultSet& a, const ResultSet& b);

// --fail-if-slower PCT: each row asks whether B is slower than A by more than PCT %, one-sided
// at 5 % for all rows together (weighted Holm: the overall row 0.9 of it, the scenes the rest).
// One rule for the exit status and the JUnit file: it fails when any row fails.
struct GateRow {
    bool judged = false;
    bool failed = false;
    double boundPercent = 0.0;  // with failed: B is at least this much slower (%), at level
    double level = 0.0;         // one-sided
};
struct GateOutcome {
    bool canJudge = false;  // the overall row has enough runs
    GateRow overall;
    GateRow scenes[kSceneCount];
    bool failed() const;
};
constexpr double kGateOverallWeight = 0.9;
GateOutcome judgeGate(const ComparisonTable& table, double failPercent);

const char* verdictText(Verdict verdict);

// The whole comparison as printed. Returns false, with the refusal in report, when the two
// were taken at different resolutions and force is not set.
bool formatComparison(const ResultSet& a, const ResultSet& b, bool force, std::string& report);

// The rows as JUnit test cases: a row the gate finds slower by more than failPercent fails,
// a row without enough runs is skipped, and an overall row without enough runs is an error.
std::string formatJunit(const ResultSet& a, const ResultSet& b, double failPercent);
