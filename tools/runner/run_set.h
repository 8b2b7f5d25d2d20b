#pragma once
// dozar-run's ordinary job: the benchmark or the demo run --repeat times (or until precise),
// each run's record and figures on standard output, the result files and the store.
#include "options.h"

// The exit status: 0, 1 for a failure, 128 + the signal that stopped the runner, or the
// store's and --until-precise's own.
int runRunSet(const RunnerOptions& options);
