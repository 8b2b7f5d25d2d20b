#include "app/startup.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/frame.h"
#include "app/input.h"
#include "app/offscreen.h"
#include "app/reference_side.h"
#include "app/score.h"
#include "app/tick.h"
#include "app/stress.h"
#include "app/validation.h"
#include "app/vsync.h"
#include "core/messages.h"
#include "core/frame_log.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "platform/output_path.h"
#include "scenery/pictures.h"
#include "timeline/timeline.h"

namespace {

// The toolkit names the window's class after itself; desktops match the window to its
// entry by this class. Without a GLX window (tests) there is nothing to name.
void setWindowClass() {
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return;
    char instance[sizeof kWindowInstanceName];
    char windowClass[sizeof kWindowClassName];
    std::snprintf(instance, sizeof instance, "%s", kWindowInstanceName);
    std::snprintf(windowClass, sizeof windowClass, "%s", kWindowClassName);
    XClassHint hint{instance, windowClass};
    XSetClassHint(display, window, &hint);
    // Sent now, not with the main loop's first requests.
    XFlush(display);
}

}  // namespace

void findPictureRoot() {
    const std::vector<std::string> candidates = pictureRootCandidates();
    const PictureSearch search = findPictures(candidates);
    setPictureRoot(search.root);
    if (!search.missing.empty()) std::fputs(missingPicturesMessage(search, candidates).c_str(), stderr);
}

namespace {

// --pictures DIR, else the search.
void choosePictureRoot(const CommandLine& options) {
    if (options.pictures.empty()) {
        findPictureRoot();
        return;
    }
    // As asked, even when pictures are missing there: they are drawn without.
    const std::vector<std::string> chosen = {options.pictures + "/"};
    const PictureSearch search = findPictures(chosen);
    setPictureRoot(search.root);
    if (!search.missing.empty()) std::fputs(missingPicturesMessage(search, chosen).c_str(), stderr);
}

// The stress run's settings from the command line's; its folder named in full, so that what
// it says tells where its files are wherever it was started from (the launcher's data folder).
StressSettings stressSettings(const CommandLine& options) {
    StressSettings stress = options.stress;
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(stress.dir, ignored).lexically_normal();
    if (!full.empty()) stress.dir = full.string();
    if (stress.dir.size() > 1 && stress.dir.back() == '/') stress.dir.pop_back();
    stress.offscreen = options.offscreen;
    stress.validation = options.validation;
    stress.validation.referencePictures = options.referencePictures.empty() ? options.pictures : options.referencePictures;
    return stress;
}

// The folders and files a job writes, made or opened before it draws anything: 0 when they
// can be written, else the job's status for it (one line said).
int checkOutputs(const CommandLine& options) {
    const struct {
        FrontEnd frontEnd;
        const char* option;
        const std::string& path;
        bool folder;
        int status;
    } kOutputs[] = {
        {FrontEnd::kValidate, "--validate", options.directory, true, 2},
        {FrontEnd::kValidate, "--junit", options.validation.junitPath, false, 2},
        {FrontEnd::kMoments, "--moments", options.directory, true, 1},
    };
    for (const auto& output : kOutputs) {
        if (output.frontEnd != options.frontEnd || output.path.empty()) continue;
        const std::string why = output.folder ? whyFolderNotWritable(output.path) : whyFileNotWritable(output.path);
        if (why.empty()) continue;
        printError("cannot write %s %s: %s", output.option, output.path.c_str(), why.c_str());
        return output.status;
    }
    return 0;
}

// The film without a window: every word must be one of our options.
int runWithoutWindow(int argc, char** argv) {
    CommandLine options;
    std::string error;
    if (!parseCommandLine(argc, argv, true, options, error)) {
        printError("%s; see %s --help", error.c_str(), kProgramName);
        return 2;
    }
    if (options.frontEnd == FrontEnd::kListDevices) return listDevices();
    if (const int status = checkOutputs(options)) return status;
    choosePictureRoot(options);
    switch (options.frontEnd) {
        case FrontEnd::kOffscreen:
            openFrameLogFromEnvironment();
            return runOffscreenBenchmark(options.offscreen);
        case FrontEnd::kValidate:
            options.validation.referencePictures =
                options.referencePictures.empty() ? options.pictures : options.referencePictures;
            return runValidation(options.directory, options.offscreen, options.validation);
        case FrontEnd::kMoments: return writeMomentPictures(options.directory, options.offscreen);
        case FrontEnd::kSoftwareMoments: return writeSoftwareMoments(options.offscreen);
        case FrontEnd::kStress: return runStress(stressSettings(options));
        default: return 2;
    }
}

}  // namespace

bool wantsWindow(int argc, char** argv) {
    CommandLine early;
    std::string ignored;
    parseCommandLine(argc, argv, false, early, ignored);
    return early.frontEnd == FrontEnd::kWindowed || early.frontEnd == FrontEnd::kWindowStress;
}

int runDozar(int argc, char** argv, Display* checked) {
    if (!wantsWindow(argc, argv)) return runWithoutWindow(argc, argv);

    openFrameLogFromEnvironment();
    glutInit(&argc, argv);
    // Only now that the toolkit holds a connection of its own: a server that resets when its
    // last client leaves would otherwise reset in between and refuse the toolkit.
    if (checked != nullptr) XCloseDisplay(checked);
    // What the toolkit left must be ours.
    CommandLine options;
    std::string error;
    if (!parseCommandLine(argc, argv, true, options, error)) {
        printError("%s; see %s --help", error.c_str(), kProgramName);
        return 2;
    }
    choosePictureRoot(options);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(kWindowStartX, kWindowStartY);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow(kWindowTitle);
    setWindowClass();
    glutDisplayFunc(displayFrame);

    setUpGlState();

    glutMouseFunc(mouseHandler);
    glutKeyboardFunc(keyboardHandler);
    glutTimerFunc(0, timelineTick, 0);
    glutTimerFunc(0, fpsTimerTick, 0);

    loadAllTextures();
    const SwapControlReport swapControl = disableVsync();
    if (frameLogOn()) {
        frameLogQueryRenderer();
        frameLogSetSwapControl(swapControl.extension, swapControl.intervalZeroSet);
    }
    if (options.frontEnd == FrontEnd::kWindowStress && !prepareWindowStress(stressSettings(options))) return 1;
    glutMainLoop();
    return 0;
}
