/*
 * Drives a whole run set: it resolves the program, starts a display server unless the run is
 * off-screen, and may do one unmeasured warm-up run. It then hands each numbered run to
 * collectRuns, which fills the shared runs vector in place. Because of that, both the lost-server
 * callback and the final file writing see every run finished so far. Each benchmark run's record,
 * score and report go to standard output, while progress and warnings go through say.
 */
#include "run_set.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display.h"
#include "failure.h"
#include "machine.h"
#include "results.h"
#include "run.h"
#include "session.h"
#include "store_command.h"

namespace {

// Index 7 is reported as fullscreen; any other index is named by its width and height, e.g.
// 1280x720.
std::string resolutionName(const RunnerOptions& options) {
    return options.resolutionIndex == 7 ? "fullscreen"
                                        : std::to_string(options.width) + "x" + std::to_string(options.height);
}

// Exit status 128 + the signal when one stopped the runner (130 for Ctrl-C), as a shell
// reports it; otherwise 1.
int fail(const std::string& message, bool ownServer) {
    // A signal that stopped the runner outranks the message; e.g. SIGINT, signal 2, gives 128 + 2
    // = 130.
    if (interruptSignal() != 0) {
        say("stopped by %s; the program%s ended and the temporary files removed\n", sigabbrev_np(interruptSignal()),
            ownServer ? " and its X server were" : " was");
        return 128 + interruptSignal();
    }
    // An empty message still returns 1; the caller uses that after it has already printed the
    // unwritten-file lines.
    if (!message.empty()) say("%s\n", message.c_str());
    return 1;
}

}  // namespace

int runRunSet(const RunnerOptions& options) {
    std::vector<RunResult> runs;
    ResultsContext context;
    context.resolution = resolutionName(options);
    context.machine = describeMachine();
    std::string failure;
    // The X server going away ends the runner from inside Xlib: the finished runs are kept.
    onLostServerAlso([&] {
        // runs is captured by reference, so the callback writes whatever runs finished before the
        // server went away; demo runs have no record to write.
        if (options.demo || runs.empty()) return;
        const std::string notWritten = writeResultFiles(options, context, runs);
        if (notWritten.empty()) say("the %zu finished run(s) are in the files asked for\n", runs.size());
        else sayEach(notWritten);
    });
    try {
        const std::string program = resolveProgram(options);
        // An off-screen run needs no X server.
        std::unique_ptr<DisplayServer> display;
        if (!options.offscreen) display = std::make_unique<DisplayServer>();
        if (display && display->ownServer()) say("no DISPLAY; started Xvfb on %s\n", display->name().c_str());
        context.display = display ? display->name() : "none (off-screen)";
        context.ownXvfb = display && display->ownServer();
        if (options.warmup) {
            say("warm-up: one %s run, not measured\n", options.demo ? "demo" : "benchmark");
            RunnerOptions warmup = options;  // no pictures of the unmeasured run
            warmup.screenshotTimes.clear();
            warmup.menuShots = false;
            // Run number 0 marks the warm-up and its result is dropped; a failure here throws into
            // the catches below, so no measured run happens.
            runOnce(warmup, program, 0);
        }
        // collectRuns appends each returned result itself and returns failure text instead of
        // throwing, so a failed run ends the loop but keeps the earlier runs.
        failure = collectRuns(options.repeat, [&](int n) {
            say("run %d of %d: %s %s run of %s\n", n, options.repeat, context.resolution.c_str(),
                options.demo ? "demo" : options.offscreen ? "off-screen benchmark" : "benchmark", program.c_str());
            RunResult result = runOnce(options, program, n);
            // Demo results are still appended, but nothing is printed for them.
            if (options.demo) {
                std::printf("Demo run of %s ended as asked; no record written\n", context.resolution.c_str());
                return result;
            }
            if (options.repeat > 1) std::printf("Run %d of %d\n", n, options.repeat);
            std::fputs(result.record.text.c_str(), stdout);
            std::printf(options.offscreen ? "Launch to end: %.2f s\n" : "Click to record: %.2f s\n", result.seconds);
            std::printf("Score: %ld\n", result.record.score);
            // An invalid run is still kept and printed; only the message marks its score as
            // meaningless.
            if (!result.invalidReason.empty()) {
                std::printf("Invalid run: %s\n", result.invalidReason.c_str());
                say("warning: this run's score means nothing: %s\n", result.invalidReason.c_str());
            }
            std::fputs(formatRunReport(result).c_str(), stdout);
            for (const std::string& warning : runWarnings(result, context.ownXvfb))
                say("warning: %s\n", warning.c_str());
            return result;
        }, runs, options.untilPrecisePercent);
    } catch (const RunFailure& caught) {
        failure = caught.what();
    } catch (const std::exception& caught) {
        failure = std::string("unexpected failure: ") + caught.what();
    }
    // The callback is dropped now that the runs are over, so the files are written below rather
    // than from it.
    onLostServerAlso(nullptr);
    // A demo run writes no result files and skips the store, so its status is 0 or fail's.
    if (options.demo) return failure.empty() ? 0 : fail(failure, context.ownXvfb);

    // The summary across runs is printed only when more than one run was planned and at least one
    // finished.
    if (options.repeat > 1 && !runs.empty()) std::fputs(formatSummary(runs, options.untilPrecisePercent).c_str(), stdout);
    // The finished runs are kept even when a later one failed.
    const std::string notWritten = writeResultFiles(options, context, runs);
    // Stored after the files are written, whatever happened to the runs.
    const int storeStatus = finishRunSet(options, context, runs);
    // A run failure outranks unwritten files and the store status, but the kept runs and the file
    // problems are reported first.
    if (!failure.empty()) {
        if (!runs.empty() && notWritten.empty())
            say("the %zu finished run(s) before the failure are in the files asked for\n",
                         runs.size());
        sayEach(notWritten);
        return fail(failure, context.ownXvfb);
    }
    sayEach(notWritten);
    if (!notWritten.empty()) return fail("", context.ownXvfb);
    // --until-precise that --repeat stopped short of its plan has not judged the precision.
    if (options.untilPrecisePercent > 0.0 && !planReached(runs, options.untilPrecisePercent)) return kExitCannotJudge;
    // Once the runs and files are fine, the store's status becomes the exit status.
    return storeStatus;
}
