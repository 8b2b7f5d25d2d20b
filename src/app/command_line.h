#pragma once
// The program's own command-line options, as a table. The X toolkit's options (-display,
// -geometry, ...) are taken out by glutInit before the strict parse sees the rest.
#include <string>
#include <vector>

#include "app/offscreen.h"
#include "app/stress.h"
#include "app/validation.h"
#include "contract/program_options.h"

// Which front end plays the film.
enum class FrontEnd {
    kWindowed,
    kOffscreen,        // --offscreen: one benchmark run without a window
    kValidate,         // --validate DIR
    kMoments,          // --moments DIR: every validation moment as a picture
    kSoftwareMoments,  // the reference side of a validation (raw frames on standard output)
    kListDevices,      // --list-devices
    kStress,           // --stress DURATION: the film pass after pass, checked between passes
    kWindowStress,     // --stress DURATION --window: the same in the benchmark's window
};

struct CommandLine {
    bool help = false;
    bool version = false;
    FrontEnd frontEnd = FrontEnd::kWindowed;
    OffscreenSettings offscreen;  // --size, --egl-device, --surface, --moments-per-scene
    ValidationSettings validation;  // --min-psnr, --max-off, --junit
    std::string directory;        // for --validate and --moments
    std::string pictures;         // --pictures: the folder holding textures/, instead of the search
    std::string referencePictures;  // --reference-pictures: --pictures for the reference side
    StressSettings stress;          // --stress, --stress-dir, --sensor-root, --no-reference-check
    bool stressInWindow = false;    // --window
};

// strict: anything that is not one of our options is an error (one line in error), and so
// is an option for the runs without a window (--size, ...) when a window is wanted, but for
// the stress run's own in a stress run in the window.
// Not strict: other words are skipped, so that --help and --version work before the
// toolkit has taken its own options.
bool parseCommandLine(int argc, const char* const* argv, bool strict, CommandLine& options, std::string& error);

// argv without the X toolkit's options (-display NAME, -sync, ...), for a strict parse
// before the toolkit has taken them.
std::vector<const char*> withoutToolkitOptions(int argc, const char* const* argv);

// "Usage: dozar ..." with every option of the table.
std::string programUsage();
// "dozar 1.3\n"
std::string programVersion();
