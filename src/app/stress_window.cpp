// The stress run in the benchmark's window: the passes are benchmark runs started as the
// benchmark button starts them, told to the stress run through the benchmark-run observer;
// between them the window's context draws the checks into a framebuffer object.
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "app/run_observer.h"
#include "app/stress.h"
#include "app/stress_session.h"
#include "app/tick.h"
#include "core/frame_log.h"
#include "core/gl.h"
#include "core/identity.h"
#include "core/messages.h"
#include "core/progress_text.h"
#include "core/resolutions.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "platform/framebuffer_object.h"
#include "timeline/timeline.h"

namespace {

constexpr int kMenuShownMs = 1000;  // the main menu with the pass's score, before the check
constexpr int kWatchMs = 100;       // how often the clock and the signals are looked at

GlFunction glxLookup(const char* name) { return glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)); }

struct WindowStress {
    explicit WindowStress(const StressSettings& s, std::shared_ptr<StressLogFile> file)
        : settings(s), log(std::move(file)), session(settings, log) {}
    StressSettings settings;
    std::shared_ptr<StressLogFile> log;
    StressSignals signals;
    StressSession session;
    std::unique_ptr<FramebufferObject> framebuffer;
    StressPass pass;        // the one playing, or the last
    bool playing = false;   // a pass is playing
    bool checking = false;  // the check's stepped runs are not passes
    int width = 0, height = 0;
};

// Lives until the process ends.
WindowStress* stress = nullptr;

// The log's end and the summary, then the program ends with the run's status.
[[noreturn]] void finish(int status = 0) {
    if (stress->session.begun()) {
        if (stress->playing) {
            stress->playing = false;
            stress->pass.endUs = stress->session.sinceStart();
            stress->session.passEnded(stress->pass);
        }
        const int finished = stress->session.finish();
        if (status == 0) status = finished;
    } else {
        std::printf("Stopped before the first pass\n");
    }
    std::fflush(stdout);
    std::exit(stressExitStatus(status));
}

// Draws the check into the framebuffer object at the run's size, then puts the menu's state
// back as it was, so that the next pass starts as a click in it starts one.
bool checkInWindow() {
    const std::vector<unsigned char> menu = saveDozarState();
    const TimelineState timeline = saveTimeline();
    stress->checking = true;
    const bool checked = stress->session.check(stress->pass.number, [] {
        if (!stress->framebuffer)
            stress->framebuffer =
                std::make_unique<FramebufferObject>(stress->width, stress->height, glxLookup, "the window's context");
        else
            stress->framebuffer->bind();
    });
    if (stress->framebuffer) stress->framebuffer->unbind();
    glViewport(0, 0, toolkitGet(GLUT_WINDOW_WIDTH), toolkitGet(GLUT_WINDOW_HEIGHT));
    useToolkit(nullptr);
    stress->checking = false;
    restoreDozarState(menu);
    restoreTimeline(timeline);
    return checked;
}

// The check, or the run's end with status 1 when it could not be drawn.
void checkOrFinish() {
    try {
        if (checkInWindow()) return;
    } catch (const std::exception& error) {
        printError("stress check failed: %s", error.what());
    }
    finish(1);
}

// The window's title after the program's name: what the stress run does and the time left.
// A toolkit call, from a timer between frames; its text in a buffer of its own.
void setStressTitle(const char* doing) {
    static char title[sizeof kWindowTitle + kElapsedAndLeftSize + 64];
    char times[kElapsedAndLeftSize];
    formatElapsedAndLeft(times, sizeof times, stress->session.sinceStart() / 1000, stress->settings.durationMs);
    std::snprintf(title, sizeof title, "%s - stress %s, %s", kWindowTitle, doing, times);
    toolkitSetTitle(title);
}

// The pass and its scene, once a second during a pass.
void showProgressInTitle() {
    static long long nextMs = 0;
    const long long ms = stress->session.sinceStart() / 1000;
    if (!stress->playing || ms < nextMs) return;
    nextMs = ms - ms % 1000 + 1000;
    char doing[48];
    std::snprintf(doing, sizeof doing, "pass %d, scene %d", stress->pass.number, sceneNumber);
    setStressTitle(doing);
}

// The check after the pass that ended, then the next pass as the benchmark button starts one.
void checkThenNextPass(int) {
    // A run started from the menu meanwhile (a click) plays on; its end comes back here.
    if (sceneNumber != 0) return;
    if (stressStopReason() != 0) finish();
    char doing[48];
    std::snprintf(doing, sizeof doing, "checking after pass %d", stress->pass.number);
    setStressTitle(doing);
    checkOrFinish();
    if (stress->session.over()) finish();
    startFilm(0);
}

void passStarted() {
    if (stress->checking) return;
    if (!stress->session.begun()) {
        if (resolutionIndex == kFullScreenIndex) {
            stress->width = toolkitGet(GLUT_SCREEN_WIDTH);
            stress->height = toolkitGet(GLUT_SCREEN_HEIGHT);
        } else {
            stress->width = resolutionTable[resolutionIndex].width;
            stress->height = resolutionTable[resolutionIndex].height;
        }
        stress->session.begin(stress->width, stress->height);
    }
    const int number = stress->pass.number + 1;
    stress->pass = StressPass();
    stress->pass.number = number;
    stress->pass.startUs = stress->session.sinceStart();
    stress->playing = true;
}

void passEnded() {
    if (stress->checking) return;
    stress->playing = false;
    stress->pass.complete = true;
    stress->pass.endUs = stress->session.sinceStart();
    stress->session.passEnded(stress->pass);
    toolkitTimer(kMenuShownMs, checkThenNextPass, 0);
}

// Escape during a pass: the stress run stops with what it has.
void passAborted() {
    if (stress->checking) return;
    requestStressStop();
    finish();
}

// A pass running over the time is cut short; a signal stops the run at any moment. A stress
// run shorter than a pass still gets one check, after its cut pass, unless it was stopped.
void watch(int) {
    toolkitTimer(kWatchMs, watch, 0);
    if (stress->checking) return;
    if (stressStopReason() != 0) finish();
    showProgressInTitle();
    if (!stress->playing || !stress->session.timeUp()) return;
    stress->playing = false;
    stress->pass.endUs = stress->session.sinceStart();
    stress->session.passEnded(stress->pass);
    if (stress->session.checks() == 0) checkOrFinish();
    finish();
}

const BenchmarkRunObserver kPasses = {passStarted, passEnded, passAborted};

}  // namespace

bool prepareWindowStress(const StressSettings& settings) {
    std::shared_ptr<StressLogFile> log = openStressLog(settings.dir);
    if (log == nullptr) return false;
    stress = new WindowStress(settings, log);
    keepFrameLogInMemory();
    // Start-up's GL state, for the checks.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    observeBenchmarkRuns(&kPasses);
    toolkitTimer(kWatchMs, watch, 0);
    std::printf("Stress run of %.0f s in the window; the benchmark button starts it; the log is %s\n",
                double(settings.durationMs) / 1000.0, stress->log->path().c_str());
    std::fflush(stdout);
    return true;
}
