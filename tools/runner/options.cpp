/*
 * Reads the runner's command line into RunnerOptions, driven by one table, kOptions. Each entry
 * gives a long name, an optional letter, a value name, an apply function that parses and stores
 * the value, and help text. parseOptions builds getopt_long's option lists from the table and
 * passes each value to its entry's apply function. Bare words may continue --screenshot-at,
 * --compare and --import; after the scan it checks the combination of options and reports the
 * first conflict as one line. effectiveTimeout, usageText and versionText read the parsed options
 * or the table afterwards.
 */
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "contract/film_length.h"
#include "contract/stress_log.h"
#include "core/identity.h"
#include "core/resolutions.h"
#include "core/usage_lines.h"

namespace {

// Base 10, and the whole text must be consumed. "12" passes; "12ms", "" and a number beyond long's
// range (ERANGE) fail. A sign is accepted, so each caller checks the range itself.
bool parseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Names as the command line spells them. A table width of 800 and height of 600 give "800x600";
// the full-screen index gives "fullscreen".
std::string resolutionName(int index) {
    if (index == kFullScreenIndex) return "fullscreen";
    return std::to_string(resolutionTable[index].width) + "x" + std::to_string(resolutionTable[index].height);
}

// Every table entry followed by fullscreen, joined by ", ", for the error message.
std::string resolutionNames() {
    std::string names;
    for (int i = 0; i < kResolutionCount; ++i) names += resolutionName(i) + ", ";
    return names + resolutionName(kFullScreenIndex);
}

bool setResolution(const std::string& text, RunnerOptions& o, std::string& error) {
    // An exact, case-sensitive match against each name. Full screen stores width and height 0.
    for (int i = 0; i <= kFullScreenIndex; ++i) {
        if (text != resolutionName(i)) continue;
        o.resolutionIndex = i;
        o.resolutionGiven = true;
        o.width = i == kFullScreenIndex ? 0 : resolutionTable[i].width;
        o.height = i == kFullScreenIndex ? 0 : resolutionTable[i].height;
        return true;
    }
    error = "--resolution " + text + ": choose one of " + resolutionNames();
    return false;
}

bool setRepeat(const std::string& text, RunnerOptions& o, std::string& error) {
    long n = 0;
    // The range is checked on the long before the cast to int, so a huge count cannot wrap.
    if (!parseLong(text, n) || n < 1 || n > 10000) {
        error = "--repeat " + text + ": give a whole number of runs, 1 or more";
        return false;
    }
    o.repeat = int(n);
    return true;
}

bool setTimeout(const std::string& text, RunnerOptions& o, std::string& error) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod must consume all of the text. The negated comparison refuses NaN as well as 0 and
    // negative numbers.
    if (text.empty() || *end != '\0' || !(seconds > 0.0)) {
        error = "--timeout " + text + ": give a number of seconds above 0";
        return false;
    }
    o.timeoutSeconds = seconds;
    return true;
}

// value is written even when the result is false. isfinite refuses the inf and nan spellings that
// strtod accepts.
bool parsePercent(const std::string& text, double least, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value) && value >= least && value <= 100.0;
}

bool setFailIfSlower(const std::string& text, RunnerOptions& o, std::string& error) {
    // 0 is accepted here. parseOptions treats any value of 0 or more as the option having been
    // given.
    if (!parsePercent(text, 0.0, o.failIfSlowerPercent)) {
        error = "--fail-if-slower " + text + ": give a percentage from 0 to 100";
        return false;
    }
    return true;
}

bool setUntilPrecise(const std::string& text, RunnerOptions& o, std::string& error) {
    // 0 is refused because parseOptions takes a value above 0 as the sign that --until-precise was
    // given.
    if (!parsePercent(text, 0.0, o.untilPrecisePercent) || !(o.untilPrecisePercent > 0.0)) {
        error = "--until-precise " + text + ": give a percentage above 0, up to 100";
        return false;
    }
    return true;
}

// One or more times in ms, separated by commas; further times may follow as plain words.
bool addScreenshotTimes(const std::string& text, RunnerOptions& o, std::string& error) {
    // "500,9000" adds 500 and then 9000. An empty piece, as in "500," or ",9000", fails because
    // parseLong refuses empty text. Order and repeats are dealt with after the whole scan.
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string one = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long ms = 0;
        if (!parseLong(one, ms) || ms < 0) {
            error = "--screenshot-at " + text + ": give times in milliseconds, 0 or more";
            return false;
        }
        o.screenshotTimes.push_back(ms);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// True when end is a suffix of text, compared byte for byte, so ".PNG" does not match ".png".
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool setPlot(const std::string& text, RunnerOptions& o, std::string& error) {
    if (!hasPlotExtension(text)) {
        error = "--plot " + text + ": name a .png or .svg file";
        return false;
    }
    o.plotPath = text;
    return true;
}

bool setPlotSize(const std::string& text, RunnerOptions& o, std::string& error) {
    long w = 0, h = 0;
    // Split at the first 'x': "1200x600" gives 1200 and 600. "x600" fails on the empty width and
    // "1200x" on the empty height.
    const size_t cross = text.find('x');
    if (cross == std::string::npos || !parseLong(text.substr(0, cross), w) || !parseLong(text.substr(cross + 1), h) ||
        w < 200 || h < 150 || w > 10000 || h > 10000) {
        error = "--plot-size " + text + ": give WxH, from 200x150 to 10000x10000";
        return false;
    }
    o.plotWidth = int(w);
    o.plotHeight = int(h);
    return true;
}

// The first file; the second follows as a plain word.
bool addCompareFile(const std::string& text, RunnerOptions& o, std::string&) {
    // No check here. After the scan, parseOptions demands exactly two files.
    o.compare.push_back(text);
    return true;
}

bool setStress(const std::string& text, RunnerOptions& o, std::string& error) {
    // parseStressDuration fills stressMs. A stressMs above 0 is what the rest of this file takes
    // as --stress having been given.
    if (!parseStressDuration(text, o.stressMs)) {
        error = "--stress " + text + ": give a duration such as 90s, 30m, 2h or 1h30m";
        return false;
    }
    return true;
}

// NAME=VALUE for one side of an A/B session.
bool addEnvironment(const std::string& text, std::vector<std::string>& list, const char* option, std::string& error) {
    // The name is the text before the first '=', so "A=b=c" sets A to "b=c" and "A=" sets A to
    // empty.
    const size_t equals = text.find('=');
    const std::string name = text.substr(0, equals);
    // Letters, digits and underscores, not starting with a digit: "2X=1" and "=1" are refused.
    const bool validName = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                           std::all_of(name.begin(), name.end(), [](char c) {
                               return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                           });
    if (equals == std::string::npos || !validName) {
        error = std::string(option) + " " + text + ": give NAME=VALUE, such as LD_LIBRARY_PATH=/opt/mesa/lib";
        return false;
    }
    list.push_back(text);
    return true;
}
bool addAEnvironment(const std::string& text, RunnerOptions& o, std::string& error) {
    return addEnvironment(text, o.aEnvironment, "--a-env", error);
}
bool addBEnvironment(const std::string& text, RunnerOptions& o, std::string& error) {
    return addEnvironment(text, o.bEnvironment, "--b-env", error);
}

// "abba", "random" or "random:SEED".
bool setAbOrder(const std::string& text, RunnerOptions& o, std::string& error) {
    long seed = 0;
    if (text == "abba" || text == "random") {
        // "abba" clears abRandomOrder, so the last of several --ab-order values decides the order.
        o.abRandomOrder = text == "random";
        return true;
    }
    // A prefix test. substr(7) skips the seven characters of "random:", and a seed of 0 or a word
    // that is not a number is refused.
    if (text.rfind("random:", 0) == 0 && parseLong(text.substr(7), seed) && seed > 0) {
        o.abRandomOrder = true;
        o.abSeed = (unsigned long)seed;
        return true;
    }
    error = "--ab-order " + text + ": give abba, random or random:SEED (a whole number above 0)";
    return false;
}

bool setStore(const std::string& text, RunnerOptions& o, std::string& error) {
    if (text.empty()) {
        error = "--store needs a file, a postgresql:// URL or none";
        return false;
    }
    o.store = text;
    o.storeGiven = true;
    return true;
}

bool addLabel(const std::string& text, RunnerOptions& o, std::string& error) {
    const size_t equals = text.find('=');
    // The key must not be empty and is cut at the first '='. The value may be empty or hold more
    // '=' signs.
    if (equals == std::string::npos || equals == 0) {
        error = "--label " + text + ": give key=value, for example --label driver=24.2.1";
        return false;
    }
    o.labels.emplace_back(text.substr(0, equals), text.substr(equals + 1));
    return true;
}

// The first file; more follow as plain words.
bool addImportFile(const std::string& text, RunnerOptions& o, std::string&) {
    o.importFiles.push_back(text);
    return true;
}

bool setReport(const std::string& text, RunnerOptions& o, std::string& error) {
    if (!endsWith(text, ".html")) {
        error = "--report " + text + ": name an .html file";
        return false;
    }
    o.reportPath = text;
    return true;
}

// The assignment yields true, so these flag setters never fail and ignore the value.
bool setHistory(const std::string&, RunnerOptions& o, std::string&) { return o.history = true; }
bool setDemo(const std::string&, RunnerOptions& o, std::string&) { return o.demo = true; }
bool setWarmup(const std::string&, RunnerOptions& o, std::string&) { return o.warmup = true; }
bool setForce(const std::string&, RunnerOptions& o, std::string&) { return o.force = true; }
bool setOffscreen(const std::string&, RunnerOptions& o, std::string&) { return o.offscreen = true; }
bool setMenuShots(const std::string&, RunnerOptions& o, std::string&) { return o.menuShots = true; }
bool setAllowMissing(const std::string&, RunnerOptions& o, std::string&) { return o.allowMissingPictures = true; }
bool setHelp(const std::string&, RunnerOptions& o, std::string&) { return o.help = true; }
bool setVersion(const std::string&, RunnerOptions& o, std::string&) { return o.version = true; }

// One setter per text field, chosen by pointer to member. setText<&RunnerOptions::csvPath> stores
// the value in csvPath without checks.
template <std::string RunnerOptions::*field>
bool setText(const std::string& text, RunnerOptions& o, std::string&) {
    o.*field = text;
    return true;
}

// apply parses the value and stores it in the options, or returns false with a one-line message in
// error.
struct OptionEntry {
    const char* name;
    char shortName;         // 0: only the long form
    const char* valueName;  // nullptr: takes no value
    bool (*apply)(const std::string& value, RunnerOptions& options, std::string& error);
    const char* help;       // wrapped to the usage's width
};

// The command line, in the order the usage lists it.
const OptionEntry kOptions[] = {
    {"resolution", 'r', "WxH", setResolution,
     "320x240 400x300 512x384 640x480 800x600 (default) 1024x768\n1280x1024, or fullscreen"},
    {"demo", 'd', nullptr, setDemo,
     "start a demo run; it plays until the last screenshot (one pass\nof the film without screenshots), then is "
     "stopped; no score"},
    {"offscreen", 0, nullptr, setOffscreen,
     "the program's own run without a window (dozar --offscreen):\nno X server; the time is from launch to the "
     "program's end"},
    {"stress", 0, "DURATION", setStress,
     "the film pass after pass for DURATION (90s, 30m, 2h, 1h30m), in the\nwindow at --resolution or with --offscreen, "
     "checked for artifacts\nbetween passes; the stress log and any artifact's pictures go to\n--screenshot-dir; exit "
     "status 3 on an artifact, 130 on Ctrl-C"},
    {"sensor-root", 0, "DIR", setText<&RunnerOptions::sensorRoot>, "with --stress: the stress run reads /sys under DIR"},
    {"repeat", 'n', "N", setRepeat, "N runs, then the mean, median and relative standard deviation"},
    {"csv", 0, "FILE", setText<&RunnerOptions::csvPath>, "write one line per run"},
    {"json", 0, "FILE", setText<&RunnerOptions::jsonPath>, "write the runs and their statistics"},
    {"screenshot-at", 's', "MS", addScreenshotTimes,
     "save the window as PNG at these times (ms after the click;\nseveral: 500,9000 or 500 9000), named at-MSms.png\n"
     "(run-K-at-MSms.png with --repeat)"},
    {"screenshot-dir", 'o', "DIR", setText<&RunnerOptions::screenshotDir>,
     "where the pictures and a stress run's log go (default: the\ncurrent directory); a missing last folder is made"},
    {"menu-shots", 'm', nullptr, setMenuShots, "also save menu-main.png and menu-settings.png"},
    {"program", 'p', "PATH", setText<&RunnerOptions::programPath>,
     "the program to run (default: dozar next to dozar-run); its\ntextures/ directory is linked into the working "
     "directory;\na relative PATH is taken from the current directory"},
    {"workdir", 'w', "DIR", setText<&RunnerOptions::workDir>,
     "run in DIR and keep it (default: a temporary directory)"},
    {"timeout", 't', "S", setTimeout,
     "seconds one run may take from launch (default: 167.5, or\nthe last screenshot time plus 60)"},
    {"warmup", 0, nullptr, setWarmup, "play the film once, unmeasured, before the first run"},
    {"plot", 0, "FILE", setPlot, "draw the frame rate over the film, one line per run\n(.png or .svg by the name)"},
    {"plot-size", 0, "WxH", setPlotSize, "with --plot: the plot's size in pixels (default 1200x600)"},
    {"compare", 0, "A.json B.json", addCompareFile,
     "compare two --json files (before, after): per scene and\noverall mean rates, the difference and whether it is "
     "real;\nruns nothing"},
    {"force", 0, nullptr, setForce, "compare even results taken at different resolutions"},
    {"fail-if-slower", 0, "PCT", setFailIfSlower,
     "with --compare or an A/B session: exit with status 3 when a\nrow is slower by more than PCT % at 95 % confidence, 4 when it "
     "cannot\njudge (under 3 runs a side)"},
    {"junit", 0, "FILE", setText<&RunnerOptions::junitPath>,
     "with --compare or an A/B session: write the rows as JUnit\ntest cases (a row fails as --fail-if-slower says)"},
    {"until-precise", 0, "P", setUntilPrecise,
     "plan from 6 pilot runs how many more put the 95 % interval\nof the median score within +-P %, then take them, at most\n--repeat N runs in all (12 or more); exit status 4 when N\nis too few"},
    {"b-program", 0, "PATH", setText<&RunnerOptions::bProgramPath>,
     "an A/B session: B runs this program, A runs --program; the\nruns of the two alternate (--repeat N of each)"},
    {"a-env", 0, "NAME=VALUE", addAEnvironment, "an A/B session: set this variable for A's runs (repeatable)"},
    {"b-env", 0, "NAME=VALUE", addBEnvironment,
     "an A/B session: set this variable for B's runs (repeatable),\nsuch as LD_LIBRARY_PATH of another driver build"},
    {"b-json", 0, "FILE", setText<&RunnerOptions::bJsonPath>, "an A/B session: write B's runs (--json writes A's)"},
    {"ab-order", 0, "ORDER", setAbOrder,
     "an A/B session's order of each pair: abba (A B, B A, ...;\nthe default), random or random:SEED"},
    {"allow-missing-pictures", 0, nullptr, setAllowMissing,
     "score a run even when the program says pictures are missing\n(it draws those surfaces white)"},
    {"store", 0, "URL", setStore,
     "keep results in this store: an SQLite file, a\npostgresql://... URL, or none (default: the file\n"
     "qor-dozar/results.sqlite in $XDG_DATA_HOME)"},
    {"label", 0, "KEY=VALUE", addLabel,
     "store the results with this label (several: one each);\nwith --history, show only results that carry it"},
    {"import", 0, "FILE...", addImportFile, "store these --json result files (schema 3 and newer);\nruns nothing"},
    {"history", 0, nullptr, setHistory,
     "list the stored results over time, overall and per scene,\nand the changes found in them; filter with --machine,\n"
     "--renderer, --resolution and --label; runs nothing"},
    {"machine", 0, "ID", setText<&RunnerOptions::machineFilter>, "with --history: only this machine's results"},
    {"renderer", 0, "TEXT", setText<&RunnerOptions::rendererFilter>,
     "with --history: only renderers whose name holds TEXT"},
    {"report", 0, "FILE", setReport,
     "also write an HTML page of the runs, the stress run, the\ncomparison or the history (one file, opens from disk)"},
    {"help", 'h', nullptr, setHelp, "print this text and exit"},
    {"version", 'V', nullptr, setVersion, "print the version and exit"},
};
// An entry's position is also its long option code less 256, so parseOptions has to index this
// same array.
constexpr int kOptionCount = int(sizeof kOptions / sizeof kOptions[0]);

// A linear search by letter. parseOptions reaches it only after codes 1, '?' and ':' are handled,
// so the letter is one declared in the short string.
const OptionEntry* findShort(int c) {
    for (const OptionEntry& entry : kOptions)
        if (entry.shortName != 0 && entry.shortName == c) return &entry;
    return nullptr;
}

// "--name" or "-x", as the person typed it.
std::string spelling(const OptionEntry& entry, bool longForm) {
    // The short form is used only for codes below 256, which come from a letter the entry has.
    return longForm ? std::string("--") + entry.name : std::string("-") + entry.shortName;
}

// --screenshot-at gets its own message, since its value is a list of times.
std::string missingValue(const OptionEntry& entry, bool longForm) {
    return spelling(entry, longForm) +
           (entry.apply == addScreenshotTimes ? " needs at least one time in milliseconds" : " needs a value");
}

// The offending word of an unknown option: "-x" for a short one, the long one without "=value".
std::string unknownOptionName(const char* word, int shortCode) {
    // "-x" comes from the letter. An unknown long word loses its value: "--colour=red" gives
    // "--colour".
    if (shortCode != 0) return std::string("-") + char(shortCode);
    std::string text = word != nullptr ? word : "?";
    const size_t equals = text.find('=');
    return equals == std::string::npos ? text : text.substr(0, equals);
}

bool comparing(const RunnerOptions& o) { return !o.compare.empty(); }
bool stressing(const RunnerOptions& o) { return o.stressMs > 0; }
bool plotting(const RunnerOptions& o) { return !o.plotPath.empty(); }
// --stress counts as taking pictures, since a stress run saves its artifacts' pictures.
bool takingPictures(const RunnerOptions& o) { return !o.screenshotTimes.empty() || o.menuShots || o.stressMs > 0; }

// Options that do something only beside another; alone they are refused, not ignored.
const struct {
    const char* option;
    bool (*met)(const RunnerOptions&);
    const char* partner;
} kNeeds[] = {
    {"force", comparing, "--compare A.json B.json"},
    {"sensor-root", stressing, "--stress DURATION"},
    {"plot-size", plotting, "--plot FILE"},
    {"screenshot-dir", takingPictures, "--screenshot-at, --menu-shots or --stress"},
};

// Options of runs, which a comparison (it runs nothing) would ignore.
const char* const kRunOnly[] = {
    "resolution", "demo", "offscreen", "stress", "repeat", "csv", "json", "screenshot-at", "menu-shots",
    "program", "workdir", "timeout", "warmup", "plot", "until-precise", "allow-missing-pictures",
};

// The first option given (names) that does nothing with the others: "" when none, else why.
std::string idleOption(const RunnerOptions& o, const std::vector<std::string>& given) {
    // Options are checked in the order they were typed, so the message names the first idle one.
    // For each option, its kNeeds row is checked before the --compare rule.
    for (const std::string& name : given) {
        for (const auto& need : kNeeds)
            if (name == need.option && !need.met(o)) return "--" + name + " goes with " + need.partner;
        if (comparing(o))
            for (const char* runOnly : kRunOnly)
                if (name == runOnly) return "--compare runs nothing: leave out --" + name;
    }
    return "";
}

// What an A/B session takes and what it does not.
bool abSessionOptionsFit(const RunnerOptions& o, std::string& error) {
    // error arrives empty, because parseOptions returns on any earlier error, so the result tells
    // whether this check set it.
    if (!o.abSession()) {
        // --ab-order random or random:SEED sets abRandomOrder; abba leaves it false and so passes
        // this test.
        if (!o.bJsonPath.empty() || o.abRandomOrder)
            error = "--b-json and --ab-order belong to an A/B session: give --b-program, --a-env or --b-env";
        return error.empty();
    }
    // The checks run in this order, and only the first conflict is reported.
    if (!o.compare.empty()) error = "an A/B session runs both setups; --compare compares files: give one of them";
    else if (o.demo) error = "an A/B session compares benchmark runs: leave out --demo";
    else if (o.stressMs > 0) error = "an A/B session plays benchmark runs, not --stress";
    else if (o.untilPrecisePercent > 0.0) error = "an A/B session plays --repeat N pairs: leave out --until-precise";
    else if (!o.csvPath.empty() || !o.plotPath.empty())
        error = "an A/B session writes --json (A) and --b-json (B): leave out --csv and --plot";
    return error.empty();
}

}  // namespace

// Scans argv once with getopt_long. Each option's value goes to its entry's apply function, and
// its long name is recorded in given. The combination of options is then checked in a fixed order,
// and the function returns false at the first conflict with the message in error. options may be
// partly filled when the result is false.
bool parseOptions(int argc, const char* const* argv, RunnerOptions& options, std::string& error) {
    std::vector<option> longOptions;
    // '-': words that are not options come back in order (code 1); ':': a missing value is ':'.
    std::string shortOptions = "-:";
    // An entry such as resolution, with 'r' and a value, adds "r:" to the short string and a
    // required-argument entry to the long list.
    for (int i = 0; i < kOptionCount; ++i) {
        const OptionEntry& entry = kOptions[i];
        // Long options answer with 256 + their index, so short letters stay free.
        longOptions.push_back({entry.name, entry.valueName ? required_argument : no_argument, nullptr, 256 + i});
        if (entry.shortName != 0) shortOptions += std::string(1, entry.shortName) + (entry.valueName ? ":" : "");
    }
    // The entry with a null name ends the list for getopt_long.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    std::vector<char*> args;  // getopt permutes its argv
    // argv is const here, so the pointers are copied into a writable array with a null end, which
    // getopt may reorder.
    for (int i = 0; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    optind = 0;  // a fresh scan: glibc forgets earlier calls
    // Off, so getopt prints nothing; every error comes back as the one-line text built below.
    opterr = 0;
    // These record which option came last. A bare word after --screenshot-at, --compare or
    // --import is taken as a further value of it.
    bool afterScreenshotTimes = false;
    bool afterCompare = false;
    std::vector<std::string> given;  // the options' long names, in order
    bool afterImport = false;
    int code;
    // With '-' leading the short string, bare words come back in place as code 1 rather than being
    // moved to the end; -1 means every word has been scanned.
    while ((code = getopt_long(argc, args.data(), shortOptions.c_str(), longOptions.data(), nullptr)) != -1) {
        // A long option given a value it does not take, as in "--demo=1", comes back as '?' with
        // optopt set to its code, 256 plus its index.
        if (code == '?' && optopt >= 256) {
            error = spelling(kOptions[optopt - 256], true) + " takes no value";
            return false;
        }
        if (code == '?') {
            // For an unknown long option optopt is 0, so the name comes from the word just
            // scanned, args[optind - 1].
            error = "unknown option " + unknownOptionName(args[optind - 1], optopt);
            return false;
        }
        if (code == ':') {
            const OptionEntry* entry = optopt >= 256 ? &kOptions[optopt - 256] : findShort(optopt);
            error = entry ? missingValue(*entry, optopt >= 256) : "unknown option " + unknownOptionName(nullptr, optopt);
            return false;
        }
        // Only two files are taken. In "--compare a.json b.json c.json", a and b are taken, and c
        // falls through to "unexpected argument".
        if (code == 1 && afterCompare && options.compare.size() < 2) {
            options.compare.push_back(optarg);
            continue;
        }
        if (code == 1 && afterImport) {
            options.importFiles.push_back(optarg);
            continue;
        }
        // Times go on as bare words after --screenshot-at: "-s 500 9000" adds both. A stray word
        // anywhere else is refused.
        if (code == 1) {
            if (!afterScreenshotTimes) {
                error = std::string("unexpected argument ") + optarg;
                return false;
            }
            if (!addScreenshotTimes(optarg, options, error)) return false;
            continue;
        }
        const OptionEntry* entry = code >= 256 ? &kOptions[code - 256] : findShort(code);
        // Options without a value get "", and optarg is not read for them.
        const std::string value = entry->valueName && optarg ? optarg : "";
        // "--resolution --demo": the next option was taken for the missing value.
        if (entry->valueName && value.rfind("--", 0) == 0) {
            error = missingValue(*entry, code >= 256);
            return false;
        }
        if (!entry->apply(value, options, error)) return false;
        // The long name is recorded even when the letter was typed, so idleOption matches by long
        // name only.
        given.push_back(entry->name);
        // Each option resets these flags, so "-s 500 -r 640x480 9000" refuses 9000.
        afterScreenshotTimes = entry->apply == addScreenshotTimes;
        afterCompare = entry->apply == addCompareFile;
        afterImport = entry->apply == addImportFile;
    }

    // Sorted without repeats, so "500,90,500" becomes 90 and 500, and effectiveTimeout can take
    // the last entry as the latest.
    std::sort(options.screenshotTimes.begin(), options.screenshotTimes.end());
    options.screenshotTimes.erase(std::unique(options.screenshotTimes.begin(), options.screenshotTimes.end()),
                                  options.screenshotTimes.end());
    // A demo run records nothing, so each of the three outputs is refused beside --demo.
    if (options.demo && (!options.csvPath.empty() || !options.jsonPath.empty() || !options.plotPath.empty())) {
        error = "--csv, --json and --plot record a benchmark run, and a demo run has none: leave out --demo";
        return false;
    }
    // Here a size of 1 means a single file was given and no second word followed.
    if (!options.compare.empty() && options.compare.size() != 2) {
        error = "--compare needs two result files written by --json";
        return false;
    }
    // Any failIfSlowerPercent of 0 or more counts as given.
    if (options.compare.empty() && !options.abSession() &&
        (options.failIfSlowerPercent >= 0.0 || !options.junitPath.empty())) {
        error = "--fail-if-slower and --junit judge a comparison: give --compare A.json B.json (or run an A/B "
                "session)";
        return false;
    }
    if (!abSessionOptionsFit(options, error)) return false;
    if (options.untilPrecisePercent > 0.0 && (options.demo || options.repeat < 12)) {
        error = options.demo ? "--until-precise repeats benchmark runs: leave out --demo"
                             : "--until-precise needs --repeat N, the most runs to take, 12 or more (6 pilot runs to "
                               "plan from, then 6 or more for the median's interval)";
        return false;
    }
    if (options.stressMs > 0) {
        if (options.repeat > 1 || options.warmup) error = "--stress plays its own passes: leave out --repeat and --warmup";
        else if (options.demo) error = "--stress plays benchmark runs: leave out --demo";
        else if (!options.screenshotTimes.empty() || options.menuShots)
            error = "--stress takes no screenshots (its artifacts' pictures go to --screenshot-dir)";
        if (!error.empty()) return false;
    }
    // Skipped with --help or --version, so those still print beside an idle option. The earlier
    // checks still apply to them.
    if (!options.help && !options.version) error = idleOption(options, given);
    if (!error.empty()) return false;
    if (!options.importFiles.empty() || options.history) {
        if (!options.importFiles.empty() && options.history) error = "--import and --history are two commands: give one";
        else if (!options.compare.empty()) error = "--compare runs nothing and stores nothing: leave out --import and --history";
        else if (options.stressMs > 0 || options.demo) error = "--import and --history run nothing: leave out --stress and --demo";
        else if (options.store == "none") error = "--store none keeps no results to import into or list";
        else if (!options.importFiles.empty() && !options.reportPath.empty())
            error = "--report shows runs, a comparison or a history: --import makes none of them";
        // --report is allowed with --history but refused with --import.
        if (!error.empty()) return false;
    }
    if ((!options.machineFilter.empty() || !options.rendererFilter.empty()) && !options.history) {
        error = "--machine and --renderer filter --history";
        return false;
    }
    if (options.demo && !options.reportPath.empty()) {
        error = "--report shows a benchmark run's results, and a demo run has none: leave out --demo";
        return false;
    }
    if (options.offscreen) {
        // The off-screen program plays one benchmark run with no window to look at.
        if (options.demo) error = "--offscreen plays benchmark runs only: leave out --demo";
        else if (!options.screenshotTimes.empty() || options.menuShots)
            error = "--offscreen takes no screenshots (dozar --moments DIR draws the film's moments)";
        else if (options.resolutionIndex == kFullScreenIndex) error = "--offscreen has no full screen: give --resolution WxH";
        if (!error.empty()) return false;
    }
    return true;
}

double effectiveTimeout(const RunnerOptions& options) {
    // A positive --timeout wins. Otherwise the timeout is the film's length or the latest
    // screenshot time, whichever is later, plus 60 s: a last shot at 200000 ms in a shorter film
    // gives 260 s.
    if (options.timeoutSeconds > 0.0) return options.timeoutSeconds;
    // Start-up and a slow machine's late ticks get a minute beyond the film.
    const double lastShot = options.screenshotTimes.empty() ? 0.0 : double(options.screenshotTimes.back()) / 1000.0;
    return std::max(kFilmLengthMs / 1000.0, lastShot) + 60.0;
}

const char* usageText() {
    // Built once, on the first call, by a lambda that is called at once. The static string keeps
    // the returned pointer valid for the rest of the program.
    static const std::string text = [] {
        std::string usage = std::string("Usage: ") + kRunnerName + " [OPTION]...\n"
            "\n"
            "Runs the benchmark as a person would: starts the program, chooses the resolution\n"
            "on the settings screen, clicks the benchmark (or demo) button and waits for the\n"
            "record in score.txt. Prints the record, a line 'Score: N', the frame-time\n"
            "figures per scene and for the run, and the renderer. Uses $DISPLAY, or its own\n"
            "Xvfb when there is none; on a desktop it moves the real pointer while it clicks.\n"
            "Values go as --option=VALUE or --option VALUE.\n"
            "\n";
        for (const OptionEntry& entry : kOptions) {
            std::string left = "  ";
            // Options without a letter are indented by four spaces, so every long name starts in
            // the same column: "  -r, --resolution=WxH" and "      --csv=FILE".
            left += entry.shortName ? std::string("-") + entry.shortName + ", " : "    ";
            left += std::string("--") + entry.name + (entry.valueName ? std::string("=") + entry.valueName : "");
            usage += usageEntry(left, entry.help, 30);
        }
        return usage;
    }();
    return text.c_str();
}

bool hasPlotExtension(const std::string& path) { return endsWith(path, ".png") || endsWith(path, ".svg"); }

const char* versionText() {
    // Static, like the usage text, so the returned pointer outlives the call.
    static const std::string text = std::string(kRunnerName) + " " + kVersion + "\n";
    return text.c_str();
}
