#include "session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "compare.h"
#include "failure.h"
#include "input_file.h"
#include "plot.h"
#include "significance.h"
#include "stress_results.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

// Why path cannot be written as a file, "" when it can (without making it).
std::string whyNotWritable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return "it is a directory";
        return access(path.c_str(), W_OK) == 0 ? "" : std::strerror(errno);
    }
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(dir.c_str(), &info) != 0) return dir + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return dir + " is not a directory";
    return access(dir.c_str(), W_OK | X_OK) == 0 ? "" : dir + ": " + std::strerror(errno);
}

}  // namespace

std::string checkOutputPaths(const RunnerOptions& options) {
    const struct {
        const char* option;
        const std::string& path;
    } files[] = {{"--csv", options.csvPath}, {"--json", options.jsonPath}, {"--plot", options.plotPath}};
    for (const auto& file : files) {
        if (file.path.empty()) continue;
        const std::string why = whyNotWritable(file.path);
        if (!why.empty()) return "cannot write " + std::string(file.option) + " " + file.path + ": " + why;
    }
    if (!options.screenshotTimes.empty() || options.menuShots) {
        const std::string& dir = options.screenshotDir;
        const std::string what = "cannot write pictures into --screenshot-dir " + dir + ": ";
        struct stat info {};
        if (stat(dir.c_str(), &info) != 0) return what + std::strerror(errno);
        if (!S_ISDIR(info.st_mode)) return what + "not a directory";
        if (access(dir.c_str(), W_OK | X_OK) != 0) return what + std::strerror(errno);
    }
    return "";
}

std::string collectRuns(int repeat, const std::function<RunResult(int)>& runOne, std::vector<RunResult>& runs,
                        double untilPrecisePercent) {
    for (int n = 1; n <= repeat; ++n) {
        // The number of runs is planned from the pilot alone, never from a later look.
        if (untilPrecisePercent > 0.0 && planReached(runs, untilPrecisePercent)) break;
        try {
            const bool pilot = untilPrecisePercent > 0.0 && inPilot(runs);
            runs.push_back(runOne(n));
            runs.back().pilot = pilot;
        } catch (const RunFailure& failure) {
            return failure.what();
        } catch (const std::exception& failure) {
            return std::string("unexpected failure: ") + failure.what();
        }
    }
    return "";
}

namespace {

std::string writeFiles(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& runs) {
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

}  // namespace

std::string writeResultFiles(const RunnerOptions& options, const ResultsContext& context,
                             const std::vector<RunResult>& runs) {
    if (runs.empty()) return "";
    try {
        return writeFiles(options, context, runs);
    } catch (const std::exception& failure) {
        return std::string("cannot write the result files: ") + failure.what() + "\n";
    }
}

namespace {

// "B is slower than A by more than 3 %: overall at least 4.10 % (one-sided 95.5 %), scene 4 ..."
std::string gateFailureText(const GateOutcome& gate, double percent) {
    std::string rows;
    auto add = [&rows](const std::string& name, const GateRow& row) {
        if (!row.failed) return;
        char one[120];
        std::snprintf(one, sizeof one, "%s%s at least %.2f %% (one-sided %.4g %%)", rows.empty() ? "" : ", ",
                      name.c_str(), row.boundPercent, 100.0 * (1.0 - row.level));
        rows += one;
    };
    add("overall", gate.overall);
    for (int i = 0; i < kSceneCount; ++i) add("scene " + std::to_string(i + 1), gate.scenes[i]);
    char head[120];
    std::snprintf(head, sizeof head, "B is slower than A by more than the %g %% allowed: ", percent);
    return head + rows + "\n";
}

int compareFiles(const RunnerOptions& options, std::string& out, std::string& err) {
    ResultSet sets[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& path = options.compare[size_t(i)];
        std::string text, error;
        if (!readInputFile(path, text, error)) {
            err = error + "\n";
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
    return judgeResultSets(options, sets[0], sets[1], out, err);
}

}  // namespace

int compareResultFiles(const RunnerOptions& options, std::string& out, std::string& err) {
    try {
        return compareFiles(options, out, err);
    } catch (const std::exception& failure) {
        err = std::string("the comparison failed: ") + failure.what() + "\n";
        return 1;
    }
}

int judgeResultSets(const RunnerOptions& options, const ResultSet& a, const ResultSet& b, std::string& out,
                    std::string& err) {
    std::string report;
    if (!formatComparison(a, b, options.force, report)) {
        err = report;
        return 1;
    }
    out = report;
    const double failPercent = options.failIfSlowerPercent >= 0.0 ? options.failIfSlowerPercent : 0.0;
    if (!options.junitPath.empty() && !writeFile(options.junitPath, formatJunit(a, b, failPercent))) {
        err = "cannot write " + options.junitPath + "\n";
        return 1;
    }
    if (options.failIfSlowerPercent >= 0.0) {
        const GateOutcome gate = judgeGate(compareSets(a, b), options.failIfSlowerPercent);
        if (!gate.canJudge) {
            err = "--fail-if-slower cannot judge: it needs at least " + std::to_string(kMinimumRunsPerSide) +
                  " valid runs on each side\n";
            return kExitCannotJudge;
        }
        if (gate.failed()) {
            err = gateFailureText(gate, options.failIfSlowerPercent);
            return kExitSlower;
        }
    }
    return 0;
}

