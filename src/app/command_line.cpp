#include "app/command_line.h"

#include <algorithm>

#include "app/identity.h"

namespace {

struct ProgramOption {
    const char* name;       // without the leading "--"
    const char* valueName;  // nullptr: takes no value
    bool (*apply)(const std::string& value, CommandLine& options, std::string& error);
    const char* help;
};

bool setHelp(const std::string&, CommandLine& o, std::string&) { return o.help = true; }
bool setVersion(const std::string&, CommandLine& o, std::string&) { return o.version = true; }

const ProgramOption kProgramOptions[] = {
    {"help", nullptr, setHelp, "print this text and exit"},
    {"version", nullptr, setVersion, "print the version and exit"},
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
                        "desktop, use " + kRunnerName + ".\n"
                        "\n";
    for (const ProgramOption& option : kProgramOptions) {
        std::string left = std::string("  --") + option.name + (option.valueName ? std::string("=") + option.valueName : "");
        left.resize(std::max<size_t>(24, left.size() + 2), ' ');
        usage += left + option.help + "\n";
    }
    usage += "\nThe X toolkit's options, such as -display NAME, are accepted too.\n";
    return usage;
}

std::string programVersion() { return std::string(kProgramName) + " " + kVersion + "\n"; }
