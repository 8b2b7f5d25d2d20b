#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>

#include "core/identity.h"

namespace {

struct ProgramOption {
    const char* name;       // without the leading "--"
    const char* valueName;  // nullptr: takes no value
    bool (*apply)(const std::string& value, CommandLine& options, std::string& error);
    const char* help;
};

bool setHelp(const std::string&, CommandLine& o, std::string&) { return o.help = true; }
bool setVersion(const std::string&, CommandLine& o, std::string&) { return o.version = true; }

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
    if (value.empty() || *end != '\0' || n < 0 || n > 1000) {
        error = "--egl-device " + value + ": give a device number (see --list-devices) or surfaceless";
        return false;
    }
    o.offscreen.device = int(n);
    return true;
}

template <std::string CommandLine::*field>
bool setFolder(const std::string& value, CommandLine& o, std::string& error) {
    if (value.empty()) {
        error = "give a folder";
        return false;
    }
    o.*field = value;
    return true;
}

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
    if (value.empty()) {
        error = "give a folder";
        return false;
    }
    o.stress.*field = value;
    return true;
}

bool setNoReference(const std::string&, CommandLine& o, std::string&) {
    o.stress.reference = false;
    return true;
}

const ProgramOption kProgramOptions[] = {
    {"help", nullptr, setHelp, "print this text and exit"},
    {"version", nullptr, setVersion, "print the version and exit"},
    {"offscreen", nullptr, setFrontEnd<FrontEnd::kOffscreen>,
     "one benchmark run without a window or X server; prints the\nrenderer and the score"},
    {"validate", "DIR", setFrontEndDirectory<FrontEnd::kValidate>,
     "film moments on the chosen renderer against the software\nrasterizer; pictures of failing moments go to DIR"},
    {"moments", "DIR", setFrontEndDirectory<FrontEnd::kMoments>, "the same film moments as PNG pictures in DIR"},
    {"size", "WxH", setSize, "off-screen surface size in px (default 800x600)"},
    {"egl-device", "N", setDevice, "EGL device to draw on off-screen (see --list-devices),\nor surfaceless"},
    {"list-devices", nullptr, setFrontEnd<FrontEnd::kListDevices>, "the EGL devices, one a line"},
    {"pictures", "DIR", setFolder<&CommandLine::pictures>,
     "read the pictures from DIR/textures instead of searching the\nworking directory, the program's and the installed one"},
    {"reference-pictures", "DIR", setFolder<&CommandLine::referencePictures>,
     "--pictures for the software side of --validate"},
    {"stress", "DURATION", setStress,
     "the film without a window pass after pass until DURATION\n(90s, 30m, 2h) is over or SIGINT; the moments are\nchecked between passes; exit status 3 on an artifact"},
    {"stress-dir", "DIR", setStressFolder<&StressSettings::dir>,
     "where --stress writes its log and the pictures of\nartifacts (default: the working directory)"},
    {"sensor-root", "DIR", setStressFolder<&StressSettings::sensorRoot>, "read /sys under DIR (default /)"},
    {"no-reference-check", nullptr, setNoReference, "--stress compares the moments with the first pass only"},
    {"software-moments", nullptr, setFrontEnd<FrontEnd::kSoftwareMoments>,
     "(used by --validate) its software side: raw frames\non standard output"},
};

const ProgramOption* findOption(const std::string& name) {
    for (const ProgramOption& option : kProgramOptions)
        if (name == option.name) return &option;
    return nullptr;
}

}  // namespace

bool parseCommandLine(int argc, const char* const* argv, bool strict, CommandLine& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const ProgramOption* option = nullptr;
        std::string name, value;
        bool hasValue = false;
        if (word.rfind("--", 0) == 0 && word.size() > 2) {
            const size_t equals = word.find('=');
            name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            hasValue = equals != std::string::npos;
            if (hasValue) value = word.substr(equals + 1);
            option = findOption(name);
        }
        if (option == nullptr) {
            if (!strict) continue;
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
            value = argv[++i];
        }
        std::string why;
        if (!option->apply(value, options, why) && strict) {
            error = why;
            return false;
        }
    }
    return true;
}

std::string programUsage() {
    std::string usage = std::string("Usage: ") + kProgramName + " [OPTION]... [X TOOLKIT OPTION]...\n" +
                        "\n"
                        "Opens the benchmark's window on the X display: its menu starts a benchmark run (the\n"
                        "score is appended to score.txt in the working directory), a demo run, or the\n"
                        "settings. Its pictures come from textures/ in the working directory, beside the\n"
                        "program, or the installed data directory. To run it from a script, or without a\n"
                        "desktop, use " + kRunnerName + ", or --offscreen.\n"
                        "\n";
    for (const ProgramOption& option : kProgramOptions) {
        std::string left = std::string("  --") + option.name + (option.valueName ? std::string("=") + option.valueName : "");
        left.resize(std::max<size_t>(24, left.size() + 2), ' ');
        std::string help = option.help;
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, left.size(), ' ');
        usage += left + help + "\n";
    }
    usage += "\nThe X toolkit's options, such as -display NAME, are accepted too.\n";
    return usage;
}

std::string programVersion() { return std::string(kProgramName) + " " + kVersion + "\n"; }
