#include "app/offscreen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "app/frame.h"
#include "app/gl_setup.h"
#include "app/input.h"
#include "app/progress_line.h"
#include "app/score.h"
#include "app/tick.h"
#include "app/timer_queue.h"
#include "contract/film_length.h"
#include "contract/renderer_kind.h"
#include "core/frame_log.h"
#include "core/messages.h"
#include "core/progress_text.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "platform/clock.h"
#include "timeline/script.h"
#include "timeline/timeline.h"
#include "ui/menu.h"

namespace {

struct OffscreenSurface {
    int width = 0;   // px
    int height = 0;  // px
    bool stepped = false;
    int steppedMs = 0;
    bool redisplay = false;
    bool timerLost = false;
    TimerQueue timers;
};

OffscreenSurface surface;

int offscreenClock() { return surface.stepped ? surface.steppedMs : monotonicMilliseconds(); }

int offscreenGet(GLenum what) {
    switch (what) {
        case GLUT_WINDOW_WIDTH: return surface.width;
        case GLUT_WINDOW_HEIGHT: return surface.height;
        case GLUT_ELAPSED_TIME: return offscreenClock();
        default: return 0;  // position 0, not full screen
    }
}

void offscreenPostRedisplay() { surface.redisplay = true; }
void offscreenFinishFrame() { glFinish(); }

void offscreenTimer(unsigned int ms, void (*callback)(int), int value) {
    if (!surface.timers.add(offscreenClock() + int(ms), callback, value)) surface.timerLost = true;
}

// The surface keeps its size and place.
void ignoreSize(int, int) {}
void ignoreFullScreen() {}
int surfaceOpen() { return 1; }
bool surfacePlaced(bool, int, int, int, int) { return true; }
void ignoreTitle(const char*) {}

const Toolkit offscreenToolkit = {
    offscreenClock, offscreenGet, offscreenPostRedisplay, offscreenFinishFrame, offscreenTimer,
    ignoreSize,     ignoreSize,   ignoreFullScreen,       surfaceOpen,          surfacePlaced,
    ignoreTitle,
};

// The size's own entry of the run resolutions, else the full-screen one: either way the
// frame never resizes the surface.
int resolutionIndexFor(int width, int height) {
    for (int i = 0; i < kResolutionCount; ++i)
        if (resolutionTable[i].width == width && resolutionTable[i].height == height) return i;
    return kFullScreenIndex;
}

// The film's time and scene, about once a second on a terminal.
class RunProgress {
public:
    void show(int runMs) {
        if (!line_.due(runMs)) return;
        char times[kElapsedAndLeftSize];
        formatElapsedAndLeft(times, sizeof times, runMs, kFilmLengthMs);
        line_.show("scene %d, %s", sceneNumber, times);
    }
    void clear() { line_.clear(); }

private:
    ProgressLine line_;
};

}  // namespace

// Start-up's GL state and pictures.
void prepareOffscreenFilm() {
    setUpGlState();
    loadAllTextures();
}

// Start-up's timers and a click on the benchmark button, without a window.
void startOffscreenRun(int width, int height) {
    toolkitTimer(0, timelineTick, 0);
    toolkitTimer(0, fpsTimerTick, 0);
    resolutionIndex = resolutionIndexFor(width, height);
    startFilm(0);
}

void useOffscreenToolkit(int width, int height, bool stepped) {
    surface.width = width;
    surface.height = height;
    surface.stepped = stepped;
    surface.steppedMs = 0;
    surface.redisplay = true;  // the first frame, as when a window is shown
    surface.timerLost = false;
    surface.timers.clear();
    useToolkit(&offscreenToolkit);
}

void setSteppedClock(int ms) { surface.steppedMs = ms; }

bool offscreenClockStepped() { return surface.stepped; }

bool runDueTimers() {
    surface.timers.runDue(offscreenClock());
    return !surface.timerLost;
}

bool takeRedisplay() {
    const bool asked = surface.redisplay;
    surface.redisplay = false;
    return asked;
}

int runOffscreenBenchmark(const OffscreenSettings& settings) {
    try {
        OffscreenContext context(settings.width, settings.height, settings.device, settings.surface);
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        std::printf("Renderer: %s (%s, %s)\n", renderer, context.platform().c_str(), context.surfaceName());
        std::fflush(stdout);
        if (isSoftwareRenderer(renderer))
            printWarning("the renderer '%s' is a software rasterizer: this measures the "
                         "CPU, not a graphics driver", renderer);
        if (frameLogOn()) {
            frameLogQueryRenderer();
            // No swap here, so nothing waits for a retrace.
            frameLogSetSwapControl("offscreen", true);
        }
        useOffscreenToolkit(settings.width, settings.height, false);
        prepareOffscreenFilm();
        // The main menu a window shows before the click: the film's first frame then draws
        // with the blend function a frame leaves, as in a window.
        displayFrame();
        startOffscreenRun(settings.width, settings.height);
        RunProgress progress;

        // The toolkit's loop: due timers, then the frame when one was asked for. The run is
        // over when the timeline leaves the film; its count is cleared then, so the frames
        // finished while the film played are kept here as well.
        int score = 0;
        int finished = 0;
        bool started = false;
        while (true) {
            const int countBeforeTick = dozarFrameCount;
            if (!runDueTimers()) throw std::runtime_error("a timer could not be set");
            if (sceneNumber > 0) {
                started = true;
                progress.show(runTime());
            } else if (started) {
                score = countBeforeTick;
                break;
            }
            if (takeRedisplay()) {
                displayFrame();
                if (sceneNumber > 0) ++finished;
            }
        }
        useToolkit(nullptr);
        progress.clear();
        std::printf("Resolution: %d x %d\nFrames finished: %d\nScore: %d\n", settings.width, settings.height,
                    finished, score);
        return 0;
    } catch (const std::exception& error) {
        useToolkit(nullptr);
        printError("off-screen run failed: %s", error.what());
        return 1;
    }
}

std::string momentName(const FilmMoment& moment) {
    char name[48];
    std::snprintf(name, sizeof name, "scene%d-%06dms", moment.scene, moment.runTimeMs);
    return name;
}

std::vector<FilmMoment> filmMoments(int perScene) {
    std::vector<FilmMoment> moments;
    int start = 0;
    for (size_t i = 0; i < filmScript.size(); ++i) {
        const int end = filmScript[i].endTime;
        for (int k = 0; k < perScene; ++k) {
            // The middle of the k-th of perScene equal parts of the scene.
            int at = start + int((long long)(end - start) * (2 * k + 1) / (2 * perScene));
            at -= at % kTickPeriodMs;
            if (at % 1000 == 0) at -= kTickPeriodMs;
            moments.push_back({int(i) + 1, at});
        }
        start = end;
    }
    return moments;
}

namespace {

int steppedNow = 0;  // ms on the stepped clock

}  // namespace

void startSteppedRun(int width, int height) {
    resetDozarState();
    resetTimeline();
    useOffscreenToolkit(width, height, true);
    displayFrame();  // the main menu, shown before the click
    startOffscreenRun(width, height);
    steppedNow = 0;
    setSteppedClock(steppedNow);
    if (!runDueTimers()) throw std::runtime_error("a timer could not be set");  // the run starts at 0 ms
}

void stepFilmTo(int runMs) {
    while (steppedNow - runStartTime < runMs) {
        steppedNow += kTickPeriodMs;
        setSteppedClock(steppedNow);
        if (!runDueTimers()) throw std::runtime_error("a timer could not be set");
    }
}

void renderFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                       const std::function<void(const FilmMoment&, const Frame&)>& take) {
    useOffscreenToolkit(width, height, true);
    prepareOffscreenFilm();
    stepFilmMoments(width, height, moments, take);
}

void stepFilmMoments(int width, int height, const std::vector<FilmMoment>& moments,
                     const std::function<void(const FilmMoment&, const Frame&)>& take) {
    Frame frame(size_t(width) * size_t(height) * 3);
    Frame rows(frame.size());
    for (const FilmMoment& moment : moments) {
        startSteppedRun(width, height);
        stepFilmTo(moment.runTimeMs - kTickPeriodMs);
        displayFrame();
        stepFilmTo(moment.runTimeMs);
        displayFrame();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        const size_t stride = size_t(width) * 3;
        for (int y = 0; y < height; ++y)
            std::copy_n(rows.data() + size_t(height - 1 - y) * stride, stride, frame.data() + size_t(y) * stride);
        take(moment, frame);
    }
    useToolkit(nullptr);
}

int listDevices() {
    const std::vector<EglDeviceInfo> devices = listEglDevices();
    if (devices.empty()) std::printf("no EGL devices listed; off-screen runs use the surfaceless platform\n");
    for (const EglDeviceInfo& device : devices)
        std::printf("%d  %s%s%s\n", device.index, device.software ? "software" : "GPU", device.node.empty() ? "" : "  ",
                    device.node.c_str());
    return 0;
}
