#pragma once
// One run of the program, from launch to its end, driven through its menus.
#include <string>

#include "options.h"
#include "results.h"

// The program to run: --program, or dozar next to this executable.
std::string resolveProgram(const RunnerOptions& options);

// Runs the program once (runNumber counts from 1). Returns the record of a benchmark run
// (empty for a demo run). Throws RunFailure with what went wrong.
RunResult runOnce(const RunnerOptions& options, const std::string& program, int runNumber);
