#pragma once
// The results of the runs as CSV and JSON text.
#include <string>
#include <vector>

#include "record.h"

struct RunResult {
    ScoreRecord record;
    double seconds = 0.0;  // from the click to the record in score.txt
};

// One header line, then one line per run.
std::string formatCsv(const std::vector<RunResult>& runs);
// The runs and, over their scores, the mean, median and relative standard deviation.
std::string formatJson(const std::string& resolution, const std::vector<RunResult>& runs);
// What --repeat prints after the runs.
std::string formatSummary(const std::vector<RunResult>& runs);
