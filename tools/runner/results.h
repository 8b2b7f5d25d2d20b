#pragma once
// The results of the runs: the table after each run, and the CSV and JSON files.
#include <string>
#include <vector>

#include "contract/frame_log_file.h"
#include "contract/frame_stats.h"
#include "contract/score_record.h"
#include "machine.h"
#include "significance.h"

// Raised whenever a field of the result files changes meaning or goes away.
constexpr int kResultsSchemaVersion = 4;

struct RunResult {
    ScoreRecord record;
    double seconds = 0.0;   // from the click to the record in score.txt
    std::string startedAt;  // ISO 8601 with the UTC offset, at the click
    bool hasFrameLog = false;
    FrameLogFile frameLog;  // when hasFrameLog
    RunFigures figures;     // from the frame log
    std::string invalidReason;  // why the score means nothing, "" for a valid run
    int pair = 0;               // its pair in an A/B session (from 1), 0 otherwise
    bool pilot = false;         // --until-precise planned the runs from it; it counts in no figure
};

// What all runs of one invocation share.
struct ResultsContext {
    std::string resolution;  // "800x600" or "fullscreen"
    std::string display;     // the X display used
    bool ownXvfb = false;    // started by the runner rather than $DISPLAY
    MachineInfo machine;
    // An A/B session: its id (the same in both files), this file's side ("A" or "B"), the
    // order of each pair ("abba" or "random") and the random order's seed.
    std::string abSessionId{}, abSide{}, abOrder{};
    unsigned long abSeed = 0;
};

// The run's length as measured by the program, and the frame rate over it: the record
// divides by the film's nominal 107.5 s though the run ends at the first tick after it.
double measuredSeconds(const RunResult& run);
double measuredFps(const RunResult& run);

// Plain warnings about what a run measured: a software rasterizer, vsync left on (not on
// the runner's own Xvfb, which has no refresh rate to wait for).
std::vector<std::string> runWarnings(const RunResult& run, bool ownXvfb = false);

// The per-scene table, whole-run figures and renderer line printed after a run (its
// warnings go to standard error).
std::string formatRunReport(const RunResult& run);

// One header line, then one line per run.
std::string formatCsv(const ResultsContext& context, const std::vector<RunResult>& runs);
// The machine, the runs and, over their scores, the mean, median and relative standard deviation.
std::string formatJson(const ResultsContext& context, const std::vector<RunResult>& runs);
// The 95 % interval of the median score of the valid runs (6 or more).
MedianInterval medianScoreInterval(const std::vector<RunResult>& runs);
// --until-precise: that interval lies within +-percent of the median.
bool isPrecise(const std::vector<RunResult>& runs, double percent);
// --until-precise: the valid runs after the pilot that its kPilotRuns valid runs plan (0 before).
int plannedRuns(const std::vector<RunResult>& runs, double percent);
// --until-precise: the plan is made and as many valid runs taken after the pilot.
bool planReached(const std::vector<RunResult>& runs, double percent);
// --until-precise: whether the next run belongs to the pilot.
bool inPilot(const std::vector<RunResult>& runs);

// What --repeat prints after the runs; with untilPrecisePercent, whether it was reached.
std::string formatSummary(const std::vector<RunResult>& runs, double untilPrecisePercent = 0.0);
