// dozar-run: runs the benchmark from scripts and CI, as a person would run it.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "display.h"
#include "failure.h"
#include "options.h"
#include "results.h"
#include "run.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

std::string resolutionName(const RunnerOptions& options) {
    return options.resolutionIndex == 7 ? "fullscreen"
                                        : std::to_string(options.width) + "x" + std::to_string(options.height);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "dozar-run: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    RunnerOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "dozar-run: %s; see dozar-run --help\n", error.c_str());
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
    installInterruptHandlers();
    // Progress goes to standard error; standard output carries the results alone.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::vector<RunResult> runs;
    try {
        const std::string program = resolveProgram(options);
        DisplayServer display;
        if (display.ownServer()) std::fprintf(stderr, "dozar-run: no DISPLAY; started Xvfb on %s\n", display.name().c_str());
        for (int n = 1; n <= options.repeat; ++n) {
            std::fprintf(stderr, "dozar-run: run %d of %d: %s %s run of %s\n", n, options.repeat,
                         resolutionName(options).c_str(), options.demo ? "demo" : "benchmark", program.c_str());
            const RunResult result = runOnce(options, program, n);
            if (options.demo) {
                std::printf("Demo run of %s ended as asked; no record written\n", resolutionName(options).c_str());
                continue;
            }
            if (options.repeat > 1) std::printf("Run %d of %d\n", n, options.repeat);
            std::fputs(result.record.text.c_str(), stdout);
            std::printf("Click to record: %.2f s\n", result.seconds);
            std::printf("Score: %ld\n", result.record.score);
            runs.push_back(result);
        }
    } catch (const RunFailure& failure) {
        return fail(failure.what());
    } catch (const std::exception& failure) {
        return fail(std::string("unexpected failure: ") + failure.what());
    }

    if (options.repeat > 1 && !options.demo) std::fputs(formatSummary(runs).c_str(), stdout);
    if (!options.csvPath.empty() && !writeFile(options.csvPath, formatCsv(runs)))
        return fail("cannot write " + options.csvPath);
    if (!options.jsonPath.empty() && !writeFile(options.jsonPath, formatJson(resolutionName(options), runs)))
        return fail("cannot write " + options.jsonPath);
    return 0;
}
