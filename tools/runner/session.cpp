/*
 * Handles results around the runs: it checks up front that each requested output can be written,
 * loops the runs under the --until-precise plan, writes the CSV, JSON and plot files, and compares
 * two saved result sets. The writers and checkers report problems as text rather than by throwing.
 * An empty string means success, and file failures are gathered one line each so the caller can
 * print them together. The comparison reads and parses both files, then judgeResultSets picks an
 * exit status for a failure, a slower B, or a gate that cannot judge.
 */
#include "session.h"

#include <cstdio>

#include "compare.h"
#include "platform/output_path.h"
#include "failure.h"
#include "input_file.h"
#include "plot.h"
#include "significance.h"
#include "stress_results.h"

namespace {

// "" when written, else one line: what could not be written and why.
std::string writeFile(const std::string& path, const std::string& text) {
    // writeWholeFile gives the reason as text, empty on success; the trailing newline lets several
    // failures join into one block.
    const std::string why = writeWholeFile(path, text);
    return why.empty() ? "" : "cannot write " + path + ": " + why + "\n";
}

}  // namespace

std::string checkOutputPaths(const RunnerOptions& options) {
    // The entries refer to the option strings rather than copying them, and the first unwritable
    // path ends the check, naming its option.
    const struct {
        const char* option;
        const std::string& path;
    } files[] = {{"--csv", options.csvPath}, {"--json", options.jsonPath}, {"--plot", options.plotPath}};
    for (const auto& file : files) {
        if (file.path.empty()) continue;
        const std::string why = whyFileNotWritable(file.path);
        if (!why.empty()) return "cannot write " + std::string(file.option) + " " + file.path + ": " + why;
    }
    // Pictures, or a stress run's log and pictures.
    if (!options.screenshotTimes.empty() || options.menuShots || options.stressMs > 0) {
        // The folder is checked only when something will go into it: timed pictures, menu
        // pictures, or a stress run's output.
        const std::string why = whyFolderNotWritable(options.screenshotDir);
        if (!why.empty()) return "cannot write into --screenshot-dir " + options.screenshotDir + ": " + why;
    }
    return "";
}

std::string collectRuns(int repeat, const std::function<RunResult(int)>& runOne, std::vector<RunResult>& runs,
                        double untilPrecisePercent) {
    // Runs are numbered 1 to repeat, so repeat caps the count even under --until-precise.
    for (int n = 1; n <= repeat; ++n) {
        // The number of runs is planned from the pilot alone, never from a later look.
        if (untilPrecisePercent > 0.0 && planReached(runs, untilPrecisePercent)) break;
        try {
            // Pilot membership is decided from the runs already kept, before this one is added.
            const bool pilot = untilPrecisePercent > 0.0 && inPilot(runs);
            runs.push_back(runOne(n));
            // The flag is set after runOne returns, so nothing runOne returns can override it.
            runs.back().pilot = pilot;
        } catch (const RunFailure& failure) {
            // A failing run is not appended; the runs before it stay in the vector for the caller.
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
    if (!options.csvPath.empty()) failures += writeFile(options.csvPath, formatCsv(context, runs));
    if (!options.jsonPath.empty()) failures += writeFile(options.jsonPath, formatJson(context, runs));
    if (!options.plotPath.empty()) {
        std::vector<PlotRun> lines;
        std::string renderer;
        // Only runs with a frame log become lines, but each keeps its place in the set as its
        // label: if run 2 has no log, run 3 is still labelled "run 3".
        for (size_t i = 0; i < runs.size(); ++i) {
            if (!runs[i].hasFrameLog) continue;
            lines.push_back({"run " + std::to_string(i + 1), runs[i].frameLog.frames});
            // The title names only the renderer of the first run that has a log.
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
    // With no finished runs nothing is written, not even empty files, and no failure is reported.
    if (runs.empty()) return "";
    // Any exception from formatting or writing becomes one failure line, so callers never see it
    // thrown.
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
    // Only failed rows are listed, joined by commas; the level prints as one-sided confidence,
    // e.g. a level of 0.045 gives 100 × (1 − 0.045) = 95.5 %.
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
    // Both files are read, screened and parsed before any judging; the first problem returns 1
    // with one line in err.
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
    // On failure, report holds why the comparison could not be made, and it becomes the error
    // text.
    if (!formatComparison(a, b, options.force, report)) {
        err = report;
        return 1;
    }
    out = report;
    // A negative failIfSlowerPercent means no gate is asked for, and the JUnit file then uses 0 as
    // its threshold.
    const double failPercent = options.failIfSlowerPercent >= 0.0 ? options.failIfSlowerPercent : 0.0;
    // err is either the write failure or left empty, so a failed JUnit write returns 1 before the
    // gate is judged.
    if (!options.junitPath.empty()) err = writeFile(options.junitPath, formatJunit(a, b, failPercent));
    if (!err.empty()) return 1;
    if (options.failIfSlowerPercent >= 0.0) {
        const GateOutcome gate = judgeGate(compareSets(a, b), options.failIfSlowerPercent);
        // Too few valid runs on either side gives kExitCannotJudge rather than a pass.
        if (!gate.canJudge) {
            err = "--fail-if-slower cannot judge: it needs at least " + std::to_string(kMinimumRunsPerSide) +
                  " valid runs on each side\n";
            return kExitCannotJudge;
        }
        // The text lists every failed row, overall and per scene, after the allowed percentage.
        if (gate.failed()) {
            err = gateFailureText(gate, options.failIfSlowerPercent);
            return kExitSlower;
        }
    }
    return 0;
}

