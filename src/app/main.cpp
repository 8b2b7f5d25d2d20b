#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/command_line.h"
#include "app/startup.h"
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
// this is checked first.
bool displayOpens(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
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
    if (!wantsWindow(argc, argv)) return runDozar(argc, argv);
    const char* display = wantedDisplay(argc, argv);
    if (display == nullptr || !displayOpens(display)) {
        std::fprintf(stderr, "%s: %s; it needs an X desktop, or run it through %s, which starts its own X server\n",
                     kProgramName, display == nullptr ? "no X display (DISPLAY is not set)" : (std::string("cannot open the X display ") + display).c_str(),
                     kRunnerName);
        return 1;
    }
    return runDozar(argc, argv);
}
