#pragma once
// One invocation's runs and the files they go to; and --compare.
#include <functional>
#include <string>
#include <vector>

#include "options.h"
#include "results.h"

// Calls runOne(1..repeat) and keeps each result; stops at the first failure and returns its
// message, "" when every run finished. The finished runs stay in runs either way. With
// untilPrecisePercent above 0 it also stops once the runs planned from the first kPilotRuns
// valid ones are taken (planReached).
std::string collectRuns(int repeat, const std::function<RunResult(int)>& runOne, std::vector<RunResult>& runs,
                        double untilPrecisePercent = 0.0);

// Whether the --csv, --json and --plot files and the screenshot directory can be written,
// checked before any run: "" when they can, else what is wrong with the first that cannot.
std::string checkOutputPaths(const RunnerOptions& options);

// Writes the --csv, --json and --plot files asked for, when there is at least one run.
// Returns what could not be written, one line each ("" when all went well). Never throws.
std::string writeResultFiles(const RunnerOptions& options, const ResultsContext& context,
                             const std::vector<RunResult>& runs);

// --fail-if-slower: a row is slower by more than the percent allowed, at 95 % for all rows.
constexpr int kExitSlower = 3;
// A judgement asked for could not be made: --fail-if-slower without enough runs on a side,
// --until-precise that did not reach its precision within --repeat runs.
constexpr int kExitCannotJudge = 4;

// --compare A B: the comparison on out (and the --junit file); returns the exit status (0
// whatever the verdict, kExitSlower as --fail-if-slower asks, kExitCannotJudge when it cannot
// judge, 1 for an unreadable file or a refusal). Never throws.
int compareResultFiles(const RunnerOptions& options, std::string& out, std::string& err);

struct ResultSet;
// The comparison of two read sets, its --junit file and its --fail-if-slower status.
int judgeResultSets(const RunnerOptions& options, const ResultSet& a, const ResultSet& b, std::string& out,
                    std::string& err);
