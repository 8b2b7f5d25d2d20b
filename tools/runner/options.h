#pragma once
// The runner's command line.
#include <string>
#include <utility>
#include <vector>

#include "core/resolutions.h"

struct RunnerOptions {
    // Index into the program's resolution choices: 0..6 windowed sizes, 7 full screen.
    int resolutionIndex = kStartResolutionIndex;
    int width = resolutionTable[kStartResolutionIndex].width;  // 0 x 0 for full screen
    int height = resolutionTable[kStartResolutionIndex].height;
    bool demo = false;
    bool offscreen = false;  // the program's own off-screen run instead of an X server
    int repeat = 1;
    std::string csvPath;
    std::string jsonPath;
    std::vector<long> screenshotTimes;  // ms after the click that starts the run, ascending
    std::string screenshotDir = ".";
    bool menuShots = false;
    std::string programPath;  // empty: dozar next to the runner
    std::string workDir;      // empty: a fresh temporary directory per run
    double timeoutSeconds = 0.0;  // 0: derived from the film's length and the screenshots
    bool allowMissingPictures = false;  // score a run whose program says pictures are missing
    bool help = false;
    bool version = false;
    bool warmup = false;           // play the film once, unmeasured, before the first run
    std::string plotPath;          // .png or .svg: frame rate over the film, one line per run
    int plotWidth = 1200, plotHeight = 600;
    std::vector<std::string> compare;  // two result files to compare instead of running
    bool force = false;            // compare results taken at different resolutions
    double failIfSlowerPercent = -1.0;  // with --compare: exit kExitSlower beyond this; < 0: never
    std::string junitPath;         // with --compare: the rows as JUnit test cases
    double untilPrecisePercent = 0.0;  // stop repeating once the median's interval is this tight; 0: off
    long long stressMs = 0;        // --stress: the program's stress run for this long, 0: none
    std::string sensorRoot;        // --sensor-root for the stress run, "": the program's default
    // An A/B session: two setups interleaved in one session, --repeat N runs of each.
    std::string bProgramPath;              // B's program, "": the same as A's
    std::vector<std::string> aEnvironment;  // NAME=VALUE set for A's runs alone
    std::vector<std::string> bEnvironment;  // NAME=VALUE set for B's runs alone
    std::string bJsonPath;                 // B's runs (--json takes A's)
    bool abRandomOrder = false;            // a seeded random order of each pair instead of ABBA
    unsigned long abSeed = 0;              // the random order's seed; 0: from the clock
    bool abSession() const { return !bProgramPath.empty() || !aEnvironment.empty() || !bEnvironment.empty(); }
    // The results store and what reads it.
    std::string store;             // --store: "" the default SQLite file, a path, a postgresql:// URL or "none"
    bool storeGiven = false;       // --store named: its failure is the run's failure
    std::vector<std::pair<std::string, std::string>> labels;  // --label key=value, in order
    std::vector<std::string> importFiles;  // --import: result files to store instead of running
    bool history = false;          // --history: the stored series and its change points
    std::string machineFilter, rendererFilter;  // --machine, --renderer for --history
    bool resolutionGiven = false;  // --resolution on the command line (a --history filter)
    std::string reportPath;        // --report: an HTML page of what the invocation made
};

// Fills options from argv (getopt_long: --name=value, --name value, short forms); on a bad
// command line returns false with a one-line message in error.
bool parseOptions(int argc, const char* const* argv, RunnerOptions& options, std::string& error);

// Seconds one run may take, launch to the end, when --timeout is not given.
double effectiveTimeout(const RunnerOptions& options);

const char* usageText();
const char* versionText();

// True for a name ending in .png or .svg.
bool hasPlotExtension(const std::string& path);
