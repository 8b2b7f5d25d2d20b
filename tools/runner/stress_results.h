#pragma once
// A stress run's result files, from the program's stress log: JSON and CSV of every pass and
// every sensor sample, and a plot of the frame rate over the whole run with the pass
// boundaries, the temperatures and the clocks beneath.
#include <string>

#include "contract/stress_log.h"
#include "machine.h"
#include "plot.h"

// Written in the JSON's "kind" so that --compare can tell a stress run from benchmark runs.
constexpr const char* kStressResultsKind = "stress";

std::string formatStressJson(const StressLog& log, const MachineInfo& machine);
// One row per pass, then one per sample; a row has the columns of its kind only.
std::string formatStressCsv(const StressLog& log);
// PNG or SVG by the name. On failure returns false with the reason in error.
bool writeStressPlot(const std::string& path, const StressLog& log, PlotSize size, std::string& error);

// True for the text of a JSON file written by formatStressJson.
bool isStressResults(const std::string& text);
