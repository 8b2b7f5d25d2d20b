/*
 * Reads the command line's off-screen options into FrontEndOptions by matching each argument
 * against a table of names, each with a flag for whether it takes the next argument and a function
 * that stores it. Arguments that match no name are passed over, and the first missing or rejected
 * value stops the parse with error set. A later option of the same kind overwrites an earlier one,
 * so '--validate A --moments B' ends as kMoments with directory B. The file also holds the usage
 * text and the listing of EGL devices.
 */
#include "app/offscreen_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const kOffscreenUsage =
    "  --offscreen            one benchmark run without a window; prints the renderer and the score\n"
    "  --validate DIR         film moments on the chosen renderer against the software rasterizer;\n"
    "                         pictures of failing moments go to DIR\n"
    "  --moments DIR          the same film moments as PNG pictures in DIR\n"
    "  --size WxH             off-screen surface size in px (default 800x600)\n"
    "  --egl-device N         EGL device to draw on (see --list-devices), or 'surfaceless'\n"
    "  --list-devices         the EGL devices, one a line\n"
    "  --reference-dir DIR    working directory of the software side of --validate\n";

namespace {

// Accepts digits, an 'x' or 'X', digits and nothing after: '1280x720' gives 1280 and 720, while
// '1280x' fails on the empty height and '1280x720p' on the trailing 'p'. strtol skips leading
// spaces and takes a sign, so ' 800x600' passes and '-5x5' fails only at the range check. width
// and height change only on success.
bool parseSize(const char* text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0') return false;
    // A pbuffer larger than this is refused by every driver in practice.
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = int(w);
    height = int(h);
    return true;
}

// 'surfaceless' maps to kSurfaceless; anything else must be a whole decimal number from 0 to 1000,
// so '2' gives 2 while '2a', '' and '-1' fail and leave device as it was.
bool parseDevice(const char* text, int& device) {
    if (std::strcmp(text, "surfaceless") == 0) {
        device = kSurfaceless;
        return true;
    }
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 0 || n > 1000) return false;
    device = int(n);
    return true;
}

struct Option {
    const char* name;
    bool takesValue;
    // False when the value is wrong.
    bool (*apply)(FrontEndOptions& options, const char* value);
};

// --validate and --moments set the front end and directory before checking the value, and an empty
// DIR is refused; --size and --egl-device leave their settings untouched on a bad value.
const Option kOptions[] = {
    {"--offscreen", false, [](FrontEndOptions& o, const char*) { o.frontEnd = FrontEnd::kOffscreen; return true; }},
    {"--list-devices", false, [](FrontEndOptions& o, const char*) { o.frontEnd = FrontEnd::kListDevices; return true; }},
    {"--software-moments", false,
     [](FrontEndOptions& o, const char*) { o.frontEnd = FrontEnd::kSoftwareMoments; return true; }},
    {"--validate", true,
     [](FrontEndOptions& o, const char* v) {
         o.frontEnd = FrontEnd::kValidate;
         o.directory = v;
         return *v != '\0';
     }},
    {"--moments", true,
     [](FrontEndOptions& o, const char* v) {
         o.frontEnd = FrontEnd::kMoments;
         o.directory = v;
         return *v != '\0';
     }},
    {"--size", true, [](FrontEndOptions& o, const char* v) { return parseSize(v, o.settings.width, o.settings.height); }},
    {"--egl-device", true, [](FrontEndOptions& o, const char* v) { return parseDevice(v, o.settings.device); }},
    {"--reference-dir", true,
     [](FrontEndOptions& o, const char* v) {
         o.referenceDir = v;
         return *v != '\0';
     }},
};

}  // namespace

FrontEndOptions parseFrontEndOptions(int argc, char** argv) {
    FrontEndOptions options;
    for (int i = 1; i < argc; ++i) {
        // The break below stops at the first matching name, so each argument is applied at most
        // once.
        for (const Option& option : kOptions) {
            if (std::strcmp(argv[i], option.name) != 0) continue;
            const char* value = "";
            if (option.takesValue) {
                // A value-taking option as the last argument has nothing to take.
                if (i + 1 >= argc) {
                    options.error = std::string(option.name) + " needs a value";
                    return options;
                }
                // The value is consumed so it is not matched as an option itself: '--size
                // --offscreen' tries '--offscreen' as a size and fails.
                value = argv[++i];
            }
            if (!option.apply(options, value)) {
                options.error = std::string("bad value for ") + option.name + ": '" + value + "'";
                return options;
            }
            break;
        }
    }
    return options;
}

// One device a line as index, kind and, when known, its device node, two spaces apart; an empty
// list prints a note instead and still returns 0.
int listDevices() {
    const std::vector<EglDeviceInfo> devices = listEglDevices();
    if (devices.empty()) std::printf("no EGL devices listed; off-screen runs use the surfaceless platform\n");
    for (const EglDeviceInfo& device : devices)
        std::printf("%d  %s%s%s\n", device.index, device.software ? "software" : "GPU",
                    device.node.empty() ? "" : "  ", device.node.c_str());
    return 0;
}
