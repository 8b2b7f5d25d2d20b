#include "session.h"

#include <fstream>
#include <sstream>

#include "compare.h"
#include "failure.h"
#include "plot.h"
#include "stress_results.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

bool readFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::stringstream whole;
    whole << file.rdbuf();
    text = whole.str();
    return !file.bad();
}

}  // namespace

std::string collectRuns(int repeat, const std::function<RunResult(int)>& runOne, std::vector<RunResult>& runs) {
    for (int n = 1; n <= repeat; ++n) {
        try {
            runs.push_back(runOne(n));
        } catch (const RunFailure& failure) {
            return failure.what();
        } catch (const std::exception& failure) {
            return std::string("unexpected failure: ") + failure.what();
        }
    }
    return "";
}

std::string writeResultFiles(const RunnerOptions& options, const ResultsContext& context,
                             const std::vector<RunResult>& runs) {
    if (runs.empty()) return "";
    std::string failures;
    if (!options.csvPath.empty() && !writeFile(options.csvPath, formatCsv(context, runs)))
        failures += "cannot write " + options.csvPath + "\n";
    if (!options.jsonPath.empty() && !writeFile(options.jsonPath, formatJson(context, runs)))
        failures += "cannot write " + options.jsonPath + "\n";
    if (!options.plotPath.empty()) {
        std::vector<PlotRun> lines;
        std::string renderer;
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!runs[i].hasFrameLog) continue;
            lines.push_back({"run " + std::to_string(i + 1), runs[i].frameLog.frames});
            if (renderer.empty()) renderer = runs[i].frameLog.renderer;
        }
        std::string error;
        const std::string title = "Frame rate over the film, " + context.resolution + ", " + renderer;
        if (lines.empty())
            failures += "no run has a frame log to plot\n";
        else if (!writeFramePlot(options.plotPath, title, lines, {options.plotWidth, options.plotHeight}, error))
            failures += error + "\n";
    }
    return failures;
}

int compareResultFiles(const RunnerOptions& options, std::string& out, std::string& err) {
    ResultSet sets[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& path = options.compare[size_t(i)];
        std::string text, error;
        if (!readFile(path, text)) {
            err = "cannot read " + path + "\n";
            return 1;
        }
        if (isStressResults(text)) {
            err = path + " holds a stress run (dozar-run --stress): --compare compares benchmark runs; "
                  "read the stress runs' passes and summaries in their files instead\n";
            return 1;
        }
        sets[i].path = path;
        if (!parseResultSet(text, sets[i], error)) {
            err = path + ": " + error + "\n";
            return 1;
        }
    }
    std::string report;
    if (!formatComparison(sets[0], sets[1], options.force, report)) {
        err = report;
        return 1;
    }
    out = report;
    return 0;
}
