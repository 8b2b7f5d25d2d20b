#pragma once
// One run of the program, from launch to its end, driven through its menus.
#include <functional>
#include <string>
#include <vector>

#include "options.h"
#include "results.h"

// The program to run: --program, or dozar next to this executable.
std::string resolveProgram(const RunnerOptions& options);

// Runs the program once (runNumber counts from 1). Returns the record of a benchmark run
// (empty for a demo run). Throws RunFailure with what went wrong.
RunResult runOnce(const RunnerOptions& options, const std::string& program, int runNumber);

class ProgramProcess;
// A stress run in the program's window: starts it with args, chooses the resolution and
// clicks the benchmark button as a run does, then calls meanwhile about twice a second until
// the program ends by itself. Returns its exit status (1 when a signal ended it). Throws
// RunFailure when it could not be started.
int runWindowedStress(const RunnerOptions& options, const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(ProgramProcess&)>& meanwhile);
