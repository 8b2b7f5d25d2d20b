#pragma once
// What the runner does with the results store and the report page: after a run's result files
// are written, and as commands of their own (--import, --history).
#include <string>
#include <vector>

#include "options.h"
#include "contract/stress_log.h"
#include "results.h"

// The run set into the store and onto the --report page, after its files are written. One
// line on standard error for each failure; returns 1 when a store named by --store or the
// report failed, else 0 (the default store's failure is only a warning).
int finishRunSet(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& runs);
int finishStressRun(const RunnerOptions& options, const StressLog& log, const MachineInfo& machine);

// An A/B session's two sides into the store (labelled ab_session and ab_side) and their
// comparison onto the --report page; returns status unless storing or the page failed.
int finishAbSession(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& a,
                    const std::vector<RunResult>& b, int status);

// --compare with --report: the page of the comparison; returns status, or 1 when the page
// could not be written.
int reportComparison(const RunnerOptions& options, int status);

bool isStoreCommand(const RunnerOptions& options);
// --import or --history; returns the exit status.
int runStoreCommand(const RunnerOptions& options);
