/*
 * Turns argv into a CommandLine through a table of options, each with a setter that checks its
 * value and fills a field or picks the job (FrontEnd). parseCommandLine splits each "--name" or
 * "--name=value" word, finds its row, takes the value from the word or the next argument and calls
 * the setter. In strict mode it then refuses two jobs, options a window cannot use and options
 * that do nothing for the chosen job. withoutToolkitOptions strips the X toolkit's words so the
 * strict parse can run first, and programUsage prints the same table.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/identity.h"
#include "core/usage_lines.h"

namespace {

// One row of kProgramOptions; findOption returns the first row whose name matches, and
// programUsage lists rows in table order.
struct ProgramOption {
    const char* name;       // without the leading "--"
    const char* valueName;  // nullptr: takes no value
    // Returns false with a one-line reason in error when the value is refused; options without a
    // value get an empty string.
    bool (*apply)(const std::string& value, CommandLine& options, std::string& error);
    const char* help;       // wrapped to the usage's width
    // Without this flag, the option is refused when the job stays the plain windowed run; with
    // neither flag, it is refused in a stress run in the window too.
    bool window;            // also taken by the program in a window
    bool windowStress;      // also taken by a stress run in the window
};

// The assignment yields true, so these setters never refuse.
bool setHelp(const std::string&, CommandLine& o, std::string&) { return o.help = true; }
bool setVersion(const std::string&, CommandLine& o, std::string&) { return o.version = true; }

// One instantiation per job; choosing a second job is caught in parseCommandLine by frontEnd
// changing.
template <FrontEnd frontEnd>
bool setFrontEnd(const std::string&, CommandLine& o, std::string&) {
    o.frontEnd = frontEnd;
    return true;
}

// A front end that writes into a directory.
template <FrontEnd frontEnd>
bool setFrontEndDirectory(const std::string& value, CommandLine& o, std::string& error) {
    if (value.empty()) {
        error = "give a directory";
        return false;
    }
    o.frontEnd = frontEnd;
    o.directory = value;
    return true;
}

// Takes "WxH": strtol reads the width, which must stop at 'x' or 'X', then the height must run to
// the end. "800x600" gives 800 and 600; "800x" fails because nothing follows the x, and
// "800x600px" fails because the height stops at 'p'.
bool setSize(const std::string& value, CommandLine& o, std::string& error) {
    const char* text = value.c_str();
    char* end = nullptr;
    const long width = std::strtol(text, &end, 10);
    bool ok = end != text && (*end == 'x' || *end == 'X');
    long height = 0;
    if (ok) {
        const char* rest = end + 1;
        height = std::strtol(rest, &end, 10);
        ok = end != rest && *end == '\0';
    }
    // A pbuffer larger than this is refused by every driver in practice.
    if (!ok || width < 1 || height < 1 || width > 16384 || height > 16384) {
        error = "--size " + value + ": give WxH in px, each from 1 to 16384";
        return false;
    }
    // Both values are within 1..16384 here, so the narrowing to int loses nothing; strtol's
    // LONG_MAX on overflow was refused above.
    o.offscreen.width = int(width);
    o.offscreen.height = int(height);
    return true;
}

bool setDevice(const std::string& value, CommandLine& o, std::string& error) {
    if (value == "surfaceless") {
        o.offscreen.device = kSurfaceless;
        return true;
    }
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The empty test is needed because strtol on "" leaves end on the terminator, which would pass
    // the *end test with n = 0.
    if (value.empty() || *end != '\0' || n < 0 || n > 1000) {
        error = "--egl-device " + value + ": give a device number (see --list-devices) or surfaceless";
        return false;
    }
    o.offscreen.device = int(n);
    return true;
}

// Any other word, including "FBO" in capitals, is refused.
bool setSurface(const std::string& value, CommandLine& o, std::string& error) {
    if (value == "pbuffer" || value == "fbo") {
        o.offscreen.surface = value == "fbo" ? SurfaceChoice::kFbo : SurfaceChoice::kPbuffer;
        return true;
    }
    error = "--surface " + value + ": give pbuffer or fbo";
    return false;
}

// A number from first to last, the whole word.
bool readNumber(const std::string& value, double first, double last, double& number) {
    // strtod stops where the number ends, so "42" passes and "42dB" fails at 'd'; a NaN fails both
    // range comparisons. Empty is tested apart because strtod on "" ends on the terminator.
    char* end = nullptr;
    number = std::strtod(value.c_str(), &end);
    return !value.empty() && *end == '\0' && number >= first && number <= last;
}

bool setMomentsPerScene(const std::string& value, CommandLine& o, std::string& error) {
    double n = 0;
    // The floor test refuses fractions such as 2.5 but takes "2.0" as 2.
    if (!readNumber(value, 1, kMaxMomentsPerScene, n) || n != std::floor(n)) {
        error = "--moments-per-scene " + value + ": give a whole number from 1 to " + std::to_string(kMaxMomentsPerScene);
        return false;
    }
    o.offscreen.momentsPerScene = int(n);
    return true;
}

bool setMinPsnr(const std::string& value, CommandLine& o, std::string& error) {
    if (!readNumber(value, 0, 200, o.validation.minPsnrDb)) {
        error = "--min-psnr " + value + ": give dB from 0 to 200";
        return false;
    }
    return true;
}

bool setMaxOff(const std::string& value, CommandLine& o, std::string& error) {
    double percent = 0;
    if (!readNumber(value, 0, 100, percent)) {
        error = "--max-off " + value + ": give a percentage of pixels from 0 to 100";
        return false;
    }
    // Kept as a share: "0.05" becomes 0.0005.
    o.validation.maxOffShare = percent / 100.0;
    return true;
}

bool setJunit(const std::string& value, CommandLine& o, std::string& error) {
    if (value.empty()) {
        error = "give a file for --junit";
        return false;
    }
    o.validation.junitPath = value;
    return true;
}

// A folder an option names: anything but nothing.
bool takeFolder(const std::string& value, std::string& folder, std::string& error) {
    // Shared by setFolder and setStressFolder, so every folder option refuses an empty value with
    // one message.
    if (value.empty()) {
        error = "give a folder";
        return false;
    }
    folder = value;
    return true;
}

// The pointer to member gives each folder field its own setter with the plain function type
// ProgramOption holds.
template <std::string CommandLine::*field>
bool setFolder(const std::string& value, CommandLine& o, std::string& error) {
    return takeFolder(value, o.*field, error);
}

// The job is set only when the duration parses; --window later turns kStress into kWindowStress.
bool setStress(const std::string& value, CommandLine& o, std::string& error) {
    if (!parseStressDuration(value, o.stress.durationMs)) {
        error = "--stress " + value + ": give a duration such as 90s, 30m, 2h or 1h30m";
        return false;
    }
    o.frontEnd = FrontEnd::kStress;
    return true;
}

template <std::string StressSettings::*field>
bool setStressFolder(const std::string& value, CommandLine& o, std::string& error) {
    return takeFolder(value, o.stress.*field, error);
}

// Only a flag: after the loop, parseCommandLine turns it into kWindowStress or refuses it.
bool setWindow(const std::string&, CommandLine& o, std::string&) { return o.stressInWindow = true; }

bool setNoReference(const std::string&, CommandLine& o, std::string&) {
    o.stress.reference = false;
    return true;
}

// kOptionJobs matches these rows by name string, so a name changed here must change there too, or
// that row never refuses anything.
const ProgramOption kProgramOptions[] = {
    {"help", nullptr, setHelp, "print this text and exit", true, true},
    {"version", nullptr, setVersion, "print the version and exit", true, true},
    {kOffscreenOption, nullptr, setFrontEnd<FrontEnd::kOffscreen>,
     "one benchmark run without a window or X server; prints the renderer and the score", true, true},
    {"validate", "DIR", setFrontEndDirectory<FrontEnd::kValidate>,
     "film moments on the chosen renderer against Mesa's llvmpipe in a clean environment; "
     "pictures of failing moments go to DIR",
     true, true},
    {"moments", "DIR", setFrontEndDirectory<FrontEnd::kMoments>, "the same film moments as PNG pictures in DIR",
     true, true},
    {kSizeOption, "WxH", setSize, "off-screen surface size in px (default 800x600)", false, false},
    {"egl-device", "N", setDevice, "EGL device to draw on off-screen (see --list-devices), or surfaceless", false, false},
    {"surface", "KIND", setSurface,
     "pbuffer or fbo: what the off-screen context draws into (default: a pbuffer where EGL offers one)", false, false},
    {"list-devices", nullptr, setFrontEnd<FrontEnd::kListDevices>, "the EGL devices, one a line", true, true},
    {kPicturesOption, "DIR", setFolder<&CommandLine::pictures>,
     "read the pictures from DIR/textures instead of searching the working directory, the "
     "program's and the installed one",
     true, true},
    {"reference-pictures", "DIR", setFolder<&CommandLine::referencePictures>,
     "--pictures for the reference side of --validate and --stress", false, true},
    {kMomentsPerSceneOption, "N", setMomentsPerScene,
     "film moments per scene for --validate, --moments and --stress (default 2)", false, true},
    {"min-psnr", "DB", setMinPsnr, "--validate and --stress: a moment's least PSNR (default 42)", false, true},
    {"max-off", "PERCENT", setMaxOff,
     "--validate and --stress: a moment's largest share of pixels off by more than 24 of 255 (default 0.05)",
     false, true},
    {"junit", "FILE", setJunit, "--validate: also a JUnit XML report, one test case a moment", false, false},
    {kStressOption, "DURATION", setStress,
     "the film pass after pass until DURATION (90s, 30m, 2h, 1h30m) is over or SIGINT, without a window unless "
     "--window; the moments are checked between passes; exit status 3 on an artifact, 128+N on signal N",
     true, true},
    {kStressDirOption, "DIR", setStressFolder<&StressSettings::dir>,
     "where --stress writes its log and the pictures of artifacts (default: the working directory)", false, true},
    {kSensorRootOption, "DIR", setStressFolder<&StressSettings::sensorRoot>, "--stress: read /sys under DIR (default /)",
     false, true},
    {kWindowOption, nullptr, setWindow,
     "--stress in the benchmark's window: its benchmark button starts the first pass, the title shows the "
     "pass and the time left, Escape stops", false, true},
    {"no-reference-check", nullptr, setNoReference, "--stress compares the moments with the first pass only", false, true},
    {kReferenceSideOption, nullptr, setFrontEnd<FrontEnd::kSoftwareMoments>,
     "(used by --validate) its reference side: the renderer, then raw frames on standard output", true, true},
};

// One bit per FrontEnd value, so a set of jobs is an unsigned mask; eight values fit easily.
constexpr unsigned bit(FrontEnd frontEnd) { return 1u << unsigned(frontEnd); }
constexpr unsigned kStressRuns = bit(FrontEnd::kStress) | bit(FrontEnd::kWindowStress);
constexpr unsigned kComparing = bit(FrontEnd::kValidate) | kStressRuns;  // film moments against the reference side
constexpr unsigned kMomentsDrawn = kComparing | bit(FrontEnd::kMoments) | bit(FrontEnd::kSoftwareMoments);
// kWindowed, kListDevices and kWindowStress are left out, so --size is refused for them through
// kOptionJobs.
constexpr unsigned kOffscreenContext = bit(FrontEnd::kOffscreen) | bit(FrontEnd::kValidate) | bit(FrontEnd::kMoments) |
                                       bit(FrontEnd::kSoftwareMoments) | bit(FrontEnd::kStress);

// The jobs an option does something for, where it is not all of them; given with another job
// it is refused rather than ignored.
const struct {
    const char* option;
    // Jobs the option serves; a job whose bit is clear makes the option idle.
    unsigned frontEnds;
} kOptionJobs[] = {
    {kSizeOption, kOffscreenContext},
    {"egl-device", kOffscreenContext & ~bit(FrontEnd::kSoftwareMoments)},
    // A stress run makes its context on the device's own surface.
    {"surface", bit(FrontEnd::kOffscreen) | bit(FrontEnd::kValidate) | bit(FrontEnd::kMoments)},
    {kPicturesOption, ~bit(FrontEnd::kListDevices)},
    {"reference-pictures", kComparing},
    {kMomentsPerSceneOption, kMomentsDrawn},
    {"min-psnr", kComparing},
    {"max-off", kComparing},
    {"junit", bit(FrontEnd::kValidate)},
    {kStressDirOption, kStressRuns},
    {kSensorRootOption, kStressRuns},
    {"no-reference-check", kStressRuns},
};

// How the jobs are named in a refusal, by FrontEnd.
const char* const kJobNames[] = {"a run in the window", "--offscreen", "--validate", "--moments",
                                 "--software-moments", "--list-devices", "--stress", "--stress --window"};

// The first option given (in names) that does nothing for frontEnd, nullptr when none.
const char* optionIdleFor(FrontEnd frontEnd, const std::vector<std::string>& names) {
    // Options are checked in the order given, so the earliest idle one is named; an option without
    // a row is never idle. E.g. --junit with --moments meets {"junit", bit(kValidate)}, the
    // kMoments bit is clear, and "junit" comes back.
    for (const std::string& name : names)
        for (const auto& job : kOptionJobs)
            if (name == job.option && (job.frontEnds & bit(frontEnd)) == 0) return job.option;
    return nullptr;
}

// Exact match on the name without its leading "--"; nullptr when unknown.
const ProgramOption* findOption(const std::string& name) {
    for (const ProgramOption& option : kProgramOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

// Options are applied in argv order, so a repeated option's later value overwrites the earlier.
// The non-strict parse skips every refusal yet still maps --stress with --window to kWindowStress.
bool parseCommandLine(int argc, const char* const* argv, bool strict, CommandLine& options, std::string& error) {
    const char* notInWindow = nullptr;  // the first option given that a window cannot use
    const char* notInStressWindow = nullptr;  // the same for a stress run in the window
    std::vector<std::string> given;              // the options' names, in order
    std::string firstJob;                        // the option that chose the job, when one did
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const ProgramOption* option = nullptr;
        std::string name, value;
        bool hasValue = false;
        // Only words "--x..." are looked up; "-x", a bare "--" and plain words leave option null.
        if (word.rfind("--", 0) == 0 && word.size() > 2) {
            const size_t equals = word.find('=');
            // For "--size=800x600" equals is 6, so the substring from 2 of length 4 is "size" and
            // value becomes "800x600".
            name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            hasValue = equals != std::string::npos;
            if (hasValue) value = word.substr(equals + 1);
            option = findOption(name);
        }
        if (option == nullptr) {
            if (!strict) continue;
            // Reported without its value part, so "--foo=bar" reads as unknown option --foo.
            error = word.rfind("-", 0) == 0 ? "unknown option " + word.substr(0, word.find('='))
                                            : "unexpected argument " + word;
            return false;
        }
        if (option->valueName == nullptr && hasValue) {
            if (!strict) continue;
            error = "--" + name + " takes no value";
            return false;
        }
        if (option->valueName != nullptr && !hasValue) {
            if (i + 1 >= argc) {
                if (!strict) continue;
                error = "--" + name + " needs a value";
                return false;
            }
            // With no '=', the next argument is taken whatever it looks like: "--pictures
            // --offscreen" makes "--offscreen" the folder.
            value = argv[++i];
        }
        std::string why;
        const FrontEnd before = options.frontEnd;
        if (!option->apply(value, options, why) && strict) {
            error = why;
            return false;
        }
        given.push_back(option->name);
        // A job was already chosen and this option changed it; repeating the same job leaves
        // frontEnd as it was and passes. E.g. "--offscreen --validate=out" gives "--offscreen and
        // --validate are two jobs".
        if (options.frontEnd != before && before != FrontEnd::kWindowed && strict) {
            error = "--" + firstJob + " and --" + name + " are two jobs: give one of them";
            return false;
        }
        if (options.frontEnd != before) firstJob = name;
        if (!option->window && notInWindow == nullptr) notInWindow = option->name;
        if (!option->window && !option->windowStress && notInStressWindow == nullptr) notInStressWindow = option->name;
    }
    // Done before the strict return so both parses agree on the job, and before the --window
    // check, which looks for kWindowStress.
    if (options.stressInWindow && options.frontEnd == FrontEnd::kStress) options.frontEnd = FrontEnd::kWindowStress;
    if (!strict) return true;
    if (options.stressInWindow && options.frontEnd != FrontEnd::kWindowStress) {
        error = "--window goes with --stress DURATION";
        return false;
    }
    // E.g. --size=640x480 alone keeps kWindowed and is refused here, since its row has window
    // false.
    if (notInWindow != nullptr && options.frontEnd == FrontEnd::kWindowed) {
        error = std::string("--") + notInWindow +
                " is for the runs without a window (--offscreen, --validate, --moments, --stress)";
        return false;
    }
    if (notInStressWindow != nullptr && options.frontEnd == FrontEnd::kWindowStress) {
        error = std::string("--") + notInStressWindow + " is for the runs without a window: leave out --window";
        return false;
    }
    // kJobNames is indexed by the FrontEnd value, so its entries must follow the enum's order.
    if (const char* idle = optionIdleFor(options.frontEnd, given)) {
        error = std::string("--") + idle + " does nothing for " + kJobNames[int(options.frontEnd)] + ": leave it out";
        return false;
    }
    return true;
}

// argv[0] is always kept; a toolkit option matches only as a whole word and drops itself plus that
// many following words. E.g. {"prog", "-display", ":0", "--offscreen"} gives {"prog",
// "--offscreen"}; a trailing "-display" just ends the loop.
std::vector<const char*> withoutToolkitOptions(int argc, const char* const* argv) {
    // The X toolkit's own options and how many values each takes.
    static const struct {
        const char* name;
        int values;
    } toolkitOptions[] = {{"-display", 1}, {"-geometry", 1}, {"-direct", 0}, {"-indirect", 0},
                          {"-iconic", 0},  {"-gldebug", 0},  {"-sync", 0}};
    std::vector<const char*> rest;
    for (int i = 0; i < argc; ++i) {
        // -1 marks a word to keep; 0 drops only the option word itself.
        int skip = -1;
        for (const auto& option : toolkitOptions)
            if (i > 0 && std::strcmp(argv[i], option.name) == 0) skip = option.values;
        if (skip < 0) rest.push_back(argv[i]);
        else i += skip;
    }
    return rest;
}

// Each table row becomes one entry, "  --name" or "  --name=VALUE" with its help text, between a
// fixed preamble and a note on toolkit options.
std::string programUsage() {
    std::string usage = std::string("Usage: ") + kProgramName + " [OPTION]... [X TOOLKIT OPTION]...\n" +
                        "\n"
                        "Opens the benchmark's window on the X display: its menu starts a benchmark run\n"
                        "(the score is appended to score.txt in the working directory), a demo run, or\n"
                        "the settings. Its pictures come from textures/ in the working directory, beside\n"
                        "the program, or the installed data directory. To run it from a script, or\n"
                        "without a desktop, use " + kRunnerName + ", or --offscreen.\n"
                        "\n";
    for (const ProgramOption& option : kProgramOptions)
        usage += usageEntry(std::string("  --") + option.name + (option.valueName ? std::string("=") + option.valueName : ""),
                            option.help, 24);
    usage += "\nThe X toolkit's options, such as -display NAME, are accepted too.\n";
    return usage;
}

std::string programVersion() { return std::string(kProgramName) + " " + kVersion + "\n"; }
