#include "app/stress.h"

#include <cstdio>
#include <stdexcept>

#include "app/frame.h"
#include "app/progress_line.h"
#include "app/stress_session.h"
#include "core/frame_log.h"
#include "core/gl.h"
#include "core/messages.h"
#include "core/progress_text.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "timeline/timeline.h"

namespace {

// The pass, its scene and the stress run's time, once a second between frames on a terminal.
void showPassProgress(ProgressLine& progress, const StressSession& session, int pass, long long durationMs) {
    const long long ms = session.sinceStart() / 1000;
    if (!progress.due(ms)) return;
    char times[kElapsedAndLeftSize];
    formatElapsedAndLeft(times, sizeof times, ms, durationMs);
    progress.show("pass %d, scene %d; stress run %s", pass, sceneNumber, times);
}

// One benchmark run of the film as the off-screen front end plays it, its frames stamped
// into the frame log. False when it was cut short.
bool playPass(const StressSession& session, StressPass& pass, int width, int height, long long durationMs) {
    ProgressLine progress;
    resetDozarState();
    resetTimeline();
    useOffscreenToolkit(width, height, false);
    // The main menu a window shows before the click, as the off-screen benchmark draws it.
    displayFrame();
    // As after a click in the menu, whose timeline ticked one period before.
    currentTickTime = previousTickTime = elapsedMilliseconds() - kTickPeriodMs;
    startOffscreenRun(width, height);
    bool started = false;
    pass.startUs = session.sinceStart();
    while (true) {
        if (!runDueTimers()) throw std::runtime_error("a timer could not be set");
        if (sceneNumber > 0 && !started) {
            started = true;
            pass.startUs = session.sinceStart();
        } else if (sceneNumber == 0 && started) {
            pass.complete = true;
            break;
        }
        if (!takeRedisplay()) continue;
        displayFrame();
        showPassProgress(progress, session, pass.number, durationMs);
        if (session.over()) break;
    }
    progress.clear();
    pass.endUs = session.sinceStart();
    return pass.complete;
}

// The passes one after another, each whole one followed by a check; a stress run shorter
// than a pass still gets one check, after its cut pass, unless it was stopped.
int playPasses(StressSession& session, const StressSettings& settings) {
    const int width = settings.offscreen.width, height = settings.offscreen.height;
    if (!session.drawReference(width, height)) return 1;
    keepFrameLogInMemory();
    prepareOffscreenFilm();
    // Start-up's GL state, for the checks.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    session.begin(width, height);
    int number = 0;
    while (!session.over()) {
        StressPass pass;
        pass.number = ++number;
        const bool complete = playPass(session, pass, width, height, settings.durationMs);
        session.passEnded(pass);
        if (!complete || stressStopReason() != 0) break;
        session.check(number);
    }
    if (session.checks() == 0 && number > 0 && stressStopReason() == 0) session.check(number);
    glPopAttrib();
    useToolkit(nullptr);
    return session.finish();
}

}  // namespace

int runStressOnCurrentContext(const StressSettings& settings) {
    const std::shared_ptr<StressLogFile> log = openStressLog(settings.dir);
    if (log == nullptr) return 1;
    std::printf("The log is %s\n", log->path().c_str());
    StressSignals signals;
    int status = 1;
    try {
        StressSession session(settings, log);
        status = playPasses(session, settings);
    } catch (const std::exception& error) {
        useToolkit(nullptr);
        printError("stress run failed: %s", error.what());
    }
    return stressExitStatus(status);
}

int runStress(const StressSettings& settings) {
    try {
        OffscreenContext context(settings.offscreen.width, settings.offscreen.height, settings.offscreen.device);
        std::printf("Stress run of %.0f s on %s (%s) at %d x %d\n", double(settings.durationMs) / 1000.0,
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), context.platform().c_str(),
                    settings.offscreen.width, settings.offscreen.height);
        std::fflush(stdout);
        return runStressOnCurrentContext(settings);
    } catch (const std::exception& error) {
        printError("stress run failed: %s", error.what());
        return 1;
    }
}
