#pragma once
// The --report page: one HTML file with its styles and SVG charts inline, opened from disk
// with no network. Each figure shown stands in an element with a data-figure attribute
// naming it, so that what the page says can be read back.
#include <string>
#include <vector>

#include "compare.h"
#include "history.h"
#include "machine.h"
#include "contract/stress_log.h"
#include "results.h"

std::string runSetReport(const ResultsContext& context, const std::vector<RunResult>& runs);
std::string comparisonReport(const ResultSet& a, const ResultSet& b);
std::string stressReport(const StressLog& log, const MachineInfo& machine);
// filterText: what the history was chosen by, as the person asked.
std::string historyReport(const History& history, const std::string& filterText);

// False with the reason when the file cannot be written.
bool writeReport(const std::string& path, const std::string& html, std::string& error);
