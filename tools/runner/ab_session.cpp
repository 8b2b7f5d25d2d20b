/*
 * Runs the two sides of an A/B session in an interleaved order and compares them. abSessionOrder
 * lays out the slots, and collectAbRuns plays them one by one under a SideEnvironment, filing each
 * result under a or b. compareAbRuns turns both lists into result sets the way the written files
 * would read. runAbSession ties these together: it checks output paths, fills the shared
 * ResultsContext, may run an unmeasured warm-up, collects the measured runs, writes both files,
 * compares them and hands the outcome to finishAbSession.
 */
#include "ab_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "compare.h"
#include "display.h"
#include "failure.h"
#include "machine.h"
#include "run.h"
#include "session.h"
#include "store_command.h"

// Without random, odd pairs play A then B and even pairs B then A: three pairs give A B B A A B.
// With random, one splitmix64 step per pair picks from its top bit, A first when it is 0. pairs
// below 1 gives an empty order.
std::vector<AbSlot> abSessionOrder(int pairs, bool random, unsigned long seed) {
    std::vector<AbSlot> order;
    uint64_t state = seed;
    for (int k = 1; k <= pairs; ++k) {
        bool aFirst = k % 2 == 1;
        if (random) {
            // splitmix64: the same order for the same seed everywhere.
            uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            aFirst = ((z ^ (z >> 31)) >> 63) == 0;
        }
        order.push_back({aFirst ? 'A' : 'B', k});
        order.push_back({aFirst ? 'B' : 'A', k});
    }
    return order;
}

// Saves each name's prior value, or that it was unset, before setenv overwrites it; the list keeps
// assignment order for the destructor to undo.
SideEnvironment::SideEnvironment(const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        const size_t equals = assignment.find('=');
        Saved saved;
        saved.name = assignment.substr(0, equals);
        const char* old = std::getenv(saved.name.c_str());
        saved.wasSet = old != nullptr;
        if (old) saved.value = old;
        saved_.push_back(saved);
        setenv(saved.name.c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
}

SideEnvironment::~SideEnvironment() {
    // Last set, first put back: a name given twice ends as it began.
    for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
        if (saved->wasSet) setenv(saved->name.c_str(), saved->value.c_str(), 1);
        else unsetenv(saved->name.c_str());
    }
}

std::string collectAbRuns(const RunnerOptions& options, const std::vector<AbSlot>& order,
                          const std::function<RunResult(const AbSlot&, int)>& runOne, std::vector<RunResult>& a,
                          std::vector<RunResult>& b) {
    for (size_t i = 0; i < order.size(); ++i) {
        const AbSlot& slot = order[i];
        try {
            // Scoped to this try block, the side's variables are restored when the run returns and
            // also while a thrown failure unwinds, before either catch runs.
            const SideEnvironment environment(slot.side == 'A' ? options.aEnvironment : options.bEnvironment);
            // The run number counts across the whole order from 1; result.pair is then set from
            // the slot.
            RunResult result = runOne(slot, int(i) + 1);
            result.pair = slot.pair;
            (slot.side == 'A' ? a : b).push_back(std::move(result));
        } catch (const RunFailure& failure) {
            return std::string(failure.what()) + " (" + slot.side + "'s run of pair " + std::to_string(slot.pair) + ")";
        } catch (const std::exception& failure) {
            return std::string("unexpected failure: ") + failure.what();
        }
    }
    return "";
}

namespace {

// A copy of the shared context marked with side "A" or "B" for that side's file.
ResultsContext sideContext(const ResultsContext& context, char side) {
    ResultsContext one = context;
    one.abSide = std::string(1, side);
    return one;
}

// The side's runs as its result file, read back as --compare reads it.
bool readBack(const ResultsContext& context, const std::vector<RunResult>& runs, const std::string& path, ResultSet& set,
              std::string& error) {
    set.path = path;
    return parseResultSet(formatJson(context, runs), set, error);
}

std::string sessionId() {
    char id[64];
    std::snprintf(id, sizeof id, "%ld-%d", long(std::time(nullptr)), int(getpid()));
    return id;
}

}  // namespace

int compareAbRuns(const RunnerOptions& options, const ResultsContext& context, const std::vector<RunResult>& a,
                  const std::vector<RunResult>& b, std::string& out, std::string& err) {
    ResultSet sets[2];
    std::string error;
    // Each side is named by its result file, or just A or B when none was asked for.
    const std::string names[2] = {options.jsonPath.empty() ? "A" : options.jsonPath,
                                  options.bJsonPath.empty() ? "B" : options.bJsonPath};
    if (!readBack(sideContext(context, 'A'), a, names[0], sets[0], error) ||
        !readBack(sideContext(context, 'B'), b, names[1], sets[1], error)) {
        err = "the session's runs do not compare: " + error + "\n";
        return 1;
    }
    return judgeResultSets(options, sets[0], sets[1], out, err);
}

int runAbSession(const RunnerOptions& options) {
    // B's copy differs only in jsonPath, so output checks and writeResultFiles aim B's results at
    // its own file.
    RunnerOptions bOptions = options;
    bOptions.jsonPath = options.bJsonPath;
    // The output paths are checked before any run starts, so an unwritable file ends the session
    // with status 1 before time is spent.
    const std::string unwritable = checkOutputPaths(bOptions);
    if (!unwritable.empty()) {
        say("%s\n", unwritable.c_str());
        return 1;
    }
    ResultsContext context;
    context.resolution =
        options.resolutionIndex == 7 ? "fullscreen" : std::to_string(options.width) + "x" + std::to_string(options.height);
    context.machine = describeMachine();
    context.abSessionId = sessionId();
    context.abOrder = options.abRandomOrder ? "random" : "abba";
    // A seed of 0 means the current time; the seed used is stored in the context so a random order
    // can be replayed.
    context.abSeed = options.abSeed != 0 ? options.abSeed : (unsigned long)(std::time(nullptr));
    std::vector<RunResult> a, b;
    std::string failure;
    // The X server going away ends the runner from inside Xlib: the finished runs are kept.
    onLostServerAlso([&] {
        const std::string notWritten = writeResultFiles(options, sideContext(context, 'A'), a) +
                                       writeResultFiles(bOptions, sideContext(context, 'B'), b);
        if (notWritten.empty()) say("the finished runs are in the files asked for\n");
        else say("%s", notWritten.c_str());
    });
    try {
        const std::string programA = resolveProgram(options);
        const std::string programB = options.bProgramPath.empty() ? programA : options.bProgramPath;
        std::unique_ptr<DisplayServer> display;
        if (!options.offscreen) display = std::make_unique<DisplayServer>();
        if (display && display->ownServer()) say("no DISPLAY; started Xvfb on %s\n", display->name().c_str());
        context.display = display ? display->name() : "none (off-screen)";
        context.ownXvfb = display && display->ownServer();
        const std::vector<AbSlot> order = abSessionOrder(options.repeat, options.abRandomOrder, context.abSeed);
        if (options.abRandomOrder) say("A/B session: each pair's order drawn from seed %lu\n", context.abSeed);
        // Warm-up runs use pair 0 and run number 0, take no screenshots, and are dropped from a
        // and b; a warm-up failure leaves failure set and skips the measured runs.
        if (options.warmup) {
            say("warm-up: one unmeasured run of A, then of B\n");
            RunnerOptions warmup = options;
            warmup.screenshotTimes.clear();
            warmup.menuShots = false;
            failure = collectAbRuns(warmup, {{'A', 0}, {'B', 0}}, [&](const AbSlot& slot, int) {
                return runOnce(warmup, slot.side == 'A' ? programA : programB, 0);
            }, a, b);
            a.clear();
            b.clear();
        }
        // order holds 2 x options.repeat slots, so repeat 5 means runs 1 to 10 in pairs 1 to 5.
        if (failure.empty()) failure = collectAbRuns(options, order, [&](const AbSlot& slot, int n) {
            const std::string& program = slot.side == 'A' ? programA : programB;
            say("run %d of %zu: %c, pair %d of %d: %s run of %s\n", n, order.size(), slot.side, slot.pair,
                options.repeat, context.resolution.c_str(), program.c_str());
            RunResult result = runOnce(options, program, n);
            std::printf("Run %d of %zu: %c, pair %d\n", n, order.size(), slot.side, slot.pair);
            std::fputs(result.record.text.c_str(), stdout);
            std::printf("Score: %ld\n", result.record.score);
            if (!result.invalidReason.empty()) {
                std::printf("Invalid run: %s\n", result.invalidReason.c_str());
                say("warning: this run's score means nothing: %s\n", result.invalidReason.c_str());
            }
            std::fputs(formatRunReport(result).c_str(), stdout);
            for (const std::string& warning : runWarnings(result, context.ownXvfb)) say("warning: %s\n", warning.c_str());
            return result;
        }, a, b);
    } catch (const std::exception& caught) {
        // Exceptions from resolveProgram, starting the display or building the order land here,
        // after which the finished runs are still written.
        failure = caught.what();
    }
    onLostServerAlso(nullptr);
    // The finished runs are kept even when a later one failed.
    std::string notWritten = writeResultFiles(options, sideContext(context, 'A'), a);
    notWritten += writeResultFiles(bOptions, sideContext(context, 'B'), b);
    if (!failure.empty() || !notWritten.empty()) {
        say("%s%s", failure.empty() ? "" : (failure + "\n").c_str(), notWritten.c_str());
        // An interrupt exits with 128 plus the signal number, so SIGINT (2) gives 130.
        if (interruptSignal() != 0) return 128 + interruptSignal();
        return 1;
    }
    std::string out, err;
    const int status = compareAbRuns(options, context, a, b, out, err);
    std::fputs(out.c_str(), stdout);
    if (!err.empty()) say("%s", err.c_str());
    // Stored and reported after the files are written.
    return finishAbSession(options, context, a, b, status);
}
