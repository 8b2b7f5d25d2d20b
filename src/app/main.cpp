#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/startup.h"
#include "core/messages.h"
#include "core/identity.h"

namespace {

// The display the toolkit would open: "-display NAME" on the command line, else $DISPLAY.
const char* wantedDisplay(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : nullptr;
}

// The toolkit ends the program with its own message when it cannot open the display, so
// this is checked first. A server that resets when its last client leaves refuses
// connections for a moment meanwhile, so a refusal is tried again for up to a second.
Display* openDisplay(const char* name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Display* display = XOpenDisplay(name)) return display;
        usleep(50000);
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine early;
    std::string error;
    parseCommandLine(argc, argv, false, early, error);
    if (early.help) {
        std::fputs(programUsage().c_str(), stdout);
        return 0;
    }
    if (early.version) {
        std::fputs(programVersion().c_str(), stdout);
        return 0;
    }
    // A wrong command line is told as such, display or not.
    const std::vector<const char*> ours = withoutToolkitOptions(argc, argv);
    CommandLine options;
    if (!parseCommandLine(int(ours.size()), ours.data(), true, options, error)) {
        printError("%s; see %s --help", error.c_str(), kProgramName);
        return 2;
    }
    if (!wantsWindow(argc, argv)) return runDozar(argc, argv);
    const char* name = wantedDisplay(argc, argv);
    Display* display = name != nullptr ? openDisplay(name) : nullptr;
    if (display == nullptr) {
        const std::string why =
            name == nullptr ? "no X display (DISPLAY is not set)" : std::string("cannot open the X display ") + name;
        std::fprintf(stderr, "%s: %s; it needs an X desktop, or run it through %s, which starts its own X server\n",
                     kProgramName, why.c_str(), kRunnerName);
        return 1;
    }
    // Kept open until the toolkit has its own connection.
    return runDozar(argc, argv, display);
}
