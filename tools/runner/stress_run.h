#pragma once
// dozar-run --stress DURATION --offscreen: the program's own stress run, followed as it goes
// through its stress log, then the summary and the --json, --csv and --plot files.
#include "options.h"

// Returns the exit status: the program's (0, 3 when an artifact was found), 1 when it could
// not run or wrote no usable log.
int runStressSession(const RunnerOptions& options);
