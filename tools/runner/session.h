#pragma once
// One invocation's runs and the files they go to; and --compare.
#include <functional>
#include <string>
#include <vector>

#include "options.h"
#include "results.h"

// Calls runOne(1..repeat) and keeps each result; stops at the first failure and returns its
// message, "" when every run finished. The finished runs stay in runs either way.
std::string collectRuns(int repeat, const std::function<RunResult(int)>& runOne, std::vector<RunResult>& runs);

// Whether the --csv, --json and --plot files and the screenshot directory can be written,
// checked before any run: "" when they can, else what is wrong with the first that cannot.
std::string checkOutputPaths(const RunnerOptions& options);

// Writes the --csv, --json and --plot files asked for, when there is at least one run.
// Returns what could not be written, one line each ("" when all went well).
std::string writeResultFiles(const RunnerOptions& options, const ResultsContext& context,
                             const std::vector<RunResult>& runs);

// --compare A B: the comparison on out; returns the exit status (0 whatever the verdict,
// 1 for an unreadable file or a refusal).
int compareResultFiles(const RunnerOptions& options, std::string& out, std::string& err);
