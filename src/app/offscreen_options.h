#pragma once
// The program's options for running without a window. Anything else on the command line is
// left to the windowing toolkit.
#include <string>

#include "app/offscreen.h"

enum class FrontEnd {
    kWindowed,
    kOffscreen,        // --offscreen: one benchmark run
    kValidate,         // --validate DIR
    kMoments,          // --moments DIR: every validation moment as a picture
    kSoftwareMoments,  // the software side of a validation (raw frames on standard output)
    kListDevices,      // --list-devices
};

struct FrontEndOptions {
    FrontEnd frontEnd = FrontEnd::kWindowed;
    OffscreenSettings settings;
    std::string directory;     // for --validate and --moments
    std::string referenceDir;  // --reference-dir: the software side's working directory
    std::string error;         // non-empty when the command line is wrong
};

FrontEndOptions parseFrontEndOptions(int argc, char** argv);

extern const char* const kOffscreenUsage;

// Prints the EGL devices, one a line. Returns the exit status.
int listDevices();
