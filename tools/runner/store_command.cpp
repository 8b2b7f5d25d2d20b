/*
 * Turns the result of a run into a stored result and a report page, and also carries out the
 * --import and --history commands. After a run's files are written, the result text goes through
 * save, which opens the store named by --store and writes the text with its context. storeStatus
 * then decides whether a failure counts: it is an error for a store named by --store and only a
 * warning for the default store. When both storing and the page fail, the store's status is the
 * one returned. An A/B session stores each side as a run set of its own and rebuilds both sides'
 * JSON for the comparison page.
 */
#include "store_command.h"

#include <cstdio>

#include "compare.h"
#include "core/identity.h"
#include "failure.h"
#include "history.h"
#include "input_file.h"
#include "report.h"
#include "session.h"
#include "store.h"
#include "stress_results.h"

namespace {

// Saves one result file's text; a one-line message on failure, "" when stored.
std::string save(const RunnerOptions& options, const std::string& resultJson) {
    // The location is parsed again on every call, and each call opens its own store; "none" stores
    // nothing and returns "", which storeStatus reads as success.
    const StoreLocation location = parseStoreLocation(options.store);
    if (location.engine == StoreLocation::Engine::None) return "";
    try {
        // The context comes from the result text itself, with source "run"; the program version
        // and labels are then replaced by this runner's own.
        StoreContext context = contextOfResultFile(resultJson, "run");
        context.programVersion = kVersion;
        context.labels = options.labels;
        std::unique_ptr<ResultStore> store = ResultStore::open(location);
        const long long id = store->save(resultJson, context);
        say("stored as result %lld in %s\n", id, location.target.c_str());
        return "";
    } catch (const StoreError& error) {
        return error.what();
    }
}

// An empty failure gives 0. A store the user named makes the run fail with 1, while a failure of
// the default store is printed and still gives 0.
int storeStatus(const RunnerOptions& options, const std::string& failure) {
    if (failure.empty()) return 0;
    if (options.storeGiven) {
        say("not stored: %s; the result files are written (store them later with --import)\n", failure.c_str());
        return 1;
    }
    say("warning: not stored in the default results store: %s\n", failure.c_str());
    return 0;
}

// With no --report this gives 0. A page that cannot be written prints its message and gives 1.
int report(const RunnerOptions& options, const std::string& html) {
    if (options.reportPath.empty()) return 0;
    std::string error;
    if (writeReport(options.reportPath, html, error)) return 0;
    say("%s\n", error.c_str());
    return 1;
}

// Each part ends with ", " and the last two characters are cut off, so machine "m1" with label k=v
// gives "machine m1, k=v".
std::string filterText(const RunnerOptions& options) {
    std::string text;
    if (!options.machineFilter.empty()) text += "machine " + options.machineFilter + ", ";
    if (!options.rendererFilter.empty()) text += "renderer holding \"" + options.rendererFilter + "\", ";
    if (options.resolutionGiven) text += std::to_string(options.width) + "x" + std::to_string(options.height) + ", ";
    for (const auto& [key, value] : options.labels) text += key + "=" + value + ", ";
    return text.empty() ? "every stored benchmark result" : text.substr(0, text.size() - 2);
}

// Each file is handled on its own: a failure is printed and counted, and the loop goes on to the
// next file. The result is 1 when any file failed. A read error is thrown as a StoreError so that
// it is reported the same way as a failure of the store.
int importFiles(const RunnerOptions& options, ResultStore& store) {
    int failed = 0;
    for (const std::string& path : options.importFiles) {
        std::string text, error;
        try {
            if (!readInputFile(path, text, error)) throw StoreError(error);
            StoreContext context = contextOfResultFile(text, path);
            // An imported file gets "unknown" as its program version, not this runner's kVersion.
            context.programVersion = "unknown";
            context.labels = options.labels;
            // The same text with the same time is skipped as already stored, and this does not
            // count as a failure.
            if (const long long id = store.findStored(text, context.measuredAt)) {
                std::printf("%s: already stored as result %lld\n", path.c_str(), id);
                continue;
            }
            std::printf("%s: stored as result %lld\n", path.c_str(), store.save(text, context));
        } catch (const StoreError& caught) {
            say("%s: not stored: %s\n", path.c_str(), caught.what());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

// The filter is taken from the command line. The resolution is "fullscreen" for the full-screen
// index and WIDTHxHEIGHT otherwise, and is left "" (any) when no resolution was given.
int showHistory(const RunnerOptions& options, ResultStore& store) {
    HistoryFilter filter;
    filter.machineId = options.machineFilter;
    filter.renderer = options.rendererFilter;
    if (options.resolutionGiven)
        filter.resolution = options.resolutionIndex == kFullScreenIndex ? "fullscreen"
                                                         : std::to_string(options.width) + "x" + std::to_string(options.height);
    filter.labels = options.labels;
    const History history = analyzeHistory(store.history(filter));
    std::printf("History of %s\n", filterText(options).c_str());
    std::fputs(formatHistory(history).c_str(), stdout);
    return report(options, historyReport(history, filterText(options)));
}

}  // namespace

// With no runs, nothing is stored and no page is written, and the result is 0.
int finishRunSet(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& runs) {
    if (runs.empty()) return 0;
    const int stored = storeStatus(options, save(options, formatJson(context, runs)));
    const int reported = report(options, runSetReport(context, runs));
    return stored != 0 ? stored : reported;
}

int finishStressRun(const RunnerOptions& options, const StressLog& log, const MachineInfo& machine) {
    const int stored = storeStatus(options, save(options, formatStressJson(log, machine)));
    const int reported = report(options, stressReport(log, machine));
    return stored != 0 ? stored : reported;
}

// Each side is stored under a copy of the options with ab_session and ab_side labels added, so
// labels from the command line stay on both sides.
int finishAbSession(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& a,
                    const std::vector<RunResult>& b, int status) {
    int stored = 0;
    // Each side as a run set of its own, labelled with the session and its side.
    for (const char side : {'A', 'B'}) {
        const std::vector<RunResult>& runs = side == 'A' ? a : b;
        if (runs.empty()) continue;
        RunnerOptions sideOptions = options;
        sideOptions.labels.emplace_back("ab_session", context.abSessionId);
        sideOptions.labels.emplace_back("ab_side", std::string(1, side));
        ResultsContext sideContext = context;
        sideContext.abSide = std::string(1, side);
        const int one = storeStatus(sideOptions, save(sideOptions, formatJson(sideContext, runs)));
        // The first side that fails to store sets the status, and a later side cannot clear it.
        if (stored == 0) stored = one;
    }
    // No page is written without --report, or when the session failed for a reason other than
    // kExitSlower; a failure to store still takes precedence.
    if (options.reportPath.empty() || (status != 0 && status != kExitSlower)) return stored != 0 ? stored : status;
    ResultSet sets[2];
    std::string error;
    for (int i = 0; i < 2; ++i) {
        ResultsContext sideContext = context;
        sideContext.abSide = i == 0 ? "A" : "B";
        sets[i].path = i == 0 ? (options.jsonPath.empty() ? "A" : options.jsonPath)
                              : (options.bJsonPath.empty() ? "B" : options.bJsonPath);
        // Each side's JSON is rebuilt and parsed into a ResultSet; a parse failure returns 1
        // without printing the error.
        if (!parseResultSet(formatJson(sideContext, i == 0 ? a : b), sets[i], error)) return 1;
    }
    const int reported = report(options, comparisonReport(sets[0], sets[1]));
    if (stored != 0) return stored;
    return reported != 0 ? reported : status;
}

// The two --compare files are read and parsed again for the page; a read or parse failure returns
// 1.
int reportComparison(const RunnerOptions& options, int status) {
    if (options.reportPath.empty() || (status != 0 && status != kExitSlower)) return status;
    ResultSet sets[2];
    for (int i = 0; i < 2; ++i) {
        std::string text, error;
        sets[i].path = options.compare[size_t(i)];
        if (!readInputFile(sets[i].path, text, error) || !parseResultSet(text, sets[i], error)) return 1;
    }
    const int reported = report(options, comparisonReport(sets[0], sets[1]));
    return reported != 0 ? reported : status;
}

bool isStoreCommand(const RunnerOptions& options) { return !options.importFiles.empty() || options.history; }

int runStoreCommand(const RunnerOptions& options) {
    const StoreLocation location = parseStoreLocation(options.store);
    try {
        std::unique_ptr<ResultStore> store = ResultStore::open(location);
        // When --history and --import are both given, only the history is shown.
        return options.history ? showHistory(options, *store) : importFiles(options, *store);
    } catch (const StoreError& error) {
        say("%s\n", error.what());
        return 1;
    }
}
