#include "options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

const ResolutionChoice kResolutionChoices[8] = {{320, 240}, {400, 300},  {512, 384},   {640, 480},
                                                {800, 600}, {1024, 768}, {1280, 1024}, {0, 0}};

namespace {

bool parseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool parseResolution(const std::string& text, RunnerOptions& options) {
    if (text == "fullscreen") {
        options.resolutionIndex = 7;
        options.width = options.height = 0;
        return true;
    }
    for (int i = 0; i < 7; ++i) {
        const ResolutionChoice& c = kResolutionChoices[i];
        if (text == std::to_string(c.width) + "x" + std::to_string(c.height)) {
            options.resolutionIndex = i;
            options.width = c.width;
            options.height = c.height;
            return true;
        }
    }
    return false;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, RunnerOptions& options, std::string& error) {
    auto valueOf = [&](int& i, const std::string& name, std::string& value) {
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        value = argv[++i];
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string value;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--menu-shots") {
            options.menuShots = true;
        } else if (arg == "--resolution") {
            if (!valueOf(i, arg, value)) return false;
            if (!parseResolution(value, options)) {
                error = "--resolution " + value +
                        ": choose 320x240, 400x300, 512x384, 640x480, 800x600, 1024x768, 1280x1024 or fullscreen";
                return false;
            }
        } else if (arg == "--repeat") {
            long n = 0;
            if (!valueOf(i, arg, value)) return false;
            if (!parseLong(value, n) || n < 1 || n > 10000) {
                error = "--repeat " + value + ": give a whole number of runs, 1 or more";
                return false;
            }
            options.repeat = int(n);
        } else if (arg == "--csv") {
            if (!valueOf(i, arg, options.csvPath)) return false;
        } else if (arg == "--json") {
            if (!valueOf(i, arg, options.jsonPath)) return false;
        } else if (arg == "--screenshot-dir") {
            if (!valueOf(i, arg, options.screenshotDir)) return false;
        } else if (arg == "--program") {
            if (!valueOf(i, arg, options.programPath)) return false;
        } else if (arg == "--workdir") {
            if (!valueOf(i, arg, options.workDir)) return false;
        } else if (arg == "--timeout") {
            if (!valueOf(i, arg, value)) return false;
            char* end = nullptr;
            options.timeoutSeconds = std::strtod(value.c_str(), &end);
            if (value.empty() || *end != '\0' || !(options.timeoutSeconds > 0.0)) {
                error = "--timeout " + value + ": give a number of seconds above 0";
                return false;
            }
        } else if (arg == "--screenshot-at") {
            // One or more times, up to the next option.
            const size_t before = options.screenshotTimes.size();
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
                long ms = 0;
                value = argv[++i];
                if (!parseLong(value, ms) || ms < 0) {
                    error = "--screenshot-at " + value + ": give times in milliseconds, 0 or more";
                    return false;
                }
                options.screenshotTimes.push_back(ms);
            }
            if (options.screenshotTimes.size() == before) {
                error = "--screenshot-at needs at least one time in milliseconds";
                return false;
            }
        } else {
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
    }
    std::sort(options.screenshotTimes.begin(), options.screenshotTimes.end());
    options.screenshotTimes.erase(std::unique(options.screenshotTimes.begin(), options.screenshotTimes.end()),
                                  options.screenshotTimes.end());
    if (options.demo && (!options.csvPath.empty() || !options.jsonPath.empty())) {
        error = "--csv and --json record scores, and a demo run has none: leave out --demo";
        return false;
    }
    return true;
}

double effectiveTimeout(const RunnerOptions& options) {
    if (options.timeoutSeconds > 0.0) return options.timeoutSeconds;
    // The film lasts 107.5 s; start-up and a slow machine's late ticks get a minute.
    const double lastShot = options.screenshotTimes.empty() ? 0.0 : double(options.screenshotTimes.back()) / 1000.0;
    return std::max(107.5, lastShot) + 60.0;
}

const char* usageText() {
    return "Usage: dozar-run [--resolution WxH|fullscreen] [--demo] [--repeat N] [--csv FILE] [--json FILE]\n"
           "                 [--screenshot-at MS ...] [--screenshot-dir DIR] [--menu-shots]\n"
           "                 [--program PATH] [--workdir DIR] [--timeout S]\n"
           "\n"
           "Runs the benchmark as a person would: starts the program, chooses the resolution on the\n"
           "settings screen, clicks the benchmark (or demo) button and waits for the record in\n"
           "score.txt. Prints the record and a line 'Score: N'. Uses $DISPLAY, or its own Xvfb when\n"
           "there is none.\n"
           "\n"
           "  --resolution WxH      320x240 400x300 512x384 640x480 800x600 (default) 1024x768\n"
           "                        1280x1024, or fullscreen\n"
           "  --demo                start a demo run; it plays until the last screenshot (one pass\n"
           "                        of the film without screenshots), then is stopped; no score\n"
           "  --repeat N            N runs, then the mean, median and relative standard deviation\n"
           "  --csv FILE            write one line per run\n"
           "  --json FILE           write the runs and their statistics\n"
           "  --screenshot-at MS    save the window as PNG at these times (ms after the click),\n"
           "                        named at-MSms.png (run-K-at-MSms.png with --repeat)\n"
           "  --screenshot-dir DIR  where the pictures go (default: the current directory)\n"
           "  --menu-shots          also save menu-main.png and menu-settings.png\n"
           "  --program PATH        the program to run (default: dozar next to dozar-run); its\n"
           "                        textures/ directory is linked into the working directory\n"
           "  --workdir DIR         run in DIR and keep it (default: a temporary directory)\n"
           "  --timeout S           seconds one run may take from launch (default: 167.5, or\n"
           "                        the last screenshot time plus 60)\n";
}
