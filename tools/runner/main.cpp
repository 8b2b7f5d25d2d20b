// dozar-run: runs the benchmark from scripts and CI, as a person would run it.
#include <csignal>
#include <cstdio>
#include <string>

#include "ab_session.h"
#include "failure.h"
#include "options.h"
#include "run_set.h"
#include "session.h"
#include "store_command.h"
#include "stress_run.h"

int main(int argc, char** argv) {
    // Past a file-size limit a write fails (EFBIG) and is said, instead of ending the runner.
    std::signal(SIGXFSZ, SIG_IGN);
    RunnerOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        say("%s; see dozar-run --help\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(versionText(), stdout);
        return 0;
    }
    if (!options.compare.empty()) {
        std::string out, err;
        const int status = compareResultFiles(options, out, err);
        std::fputs(out.c_str(), stdout);
        if (!err.empty()) say("%s", err.c_str());
        return reportComparison(options, status);
    }
    if (isStoreCommand(options)) return runStoreCommand(options);
    installInterruptHandlers();
    removeStaleTempDirs();
    // Found out now rather than after the runs.
    const std::string unwritable = checkOutputPaths(options);
    if (!unwritable.empty()) {
        say("%s\n", unwritable.c_str());
        return 1;
    }
    // Progress goes to standard error; standard output carries the results alone.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (options.stressMs > 0) return runStressSession(options);
    if (options.abSession()) return runAbSession(options);

    return runRunSet(options);
}
