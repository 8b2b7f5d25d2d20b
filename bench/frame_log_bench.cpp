// Prints the frame rate with the frame log off and on, side by side, per scene of the film,
// drawn offscreen at 800 x 600 with the program's own pictures; then what writing the log
// at the run's end takes.
//   build/bench/dozar_frame_log_bench [frames per scene and side]   (run from build/)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "app/offscreen.h"
#include "app/startup.h"
#include "app/tick.h"
#include "core/frame_log.h"
#include "core/resolutions.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "platform/offscreen_context.h"
#include "stepped_film.h"
#include "timeline/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

// Off and on take turns in short stretches, so a busy moment of the machine falls on both.
constexpr int kTurns = 4;

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    // The film steps on the off-screen toolkit's clock; the stamps read the monotonic one.
    const BenchContext context;

    const char* tmp = std::getenv("TMPDIR");
    const std::string logPath = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dozar-frame-log-bench-" +
                                std::to_string(getpid()) + ".log";
    openFrameLog(logPath.c_str());
    frameLogQueryRenderer();

    std::printf("Frame rate with the frame log off and on at %d x %d on %s, %d frames each side\n", kBenchWidth,
                kBenchHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames);
    std::printf("%-8s %12s %12s %10s\n", "scene", "off frames/s", "on frames/s", "on - off");

    startSteppedRun(kBenchWidth, kBenchHeight);
    double offTotal = 0, onTotal = 0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        stepFilmTo(sceneMiddleMs(scene));
        for (int i = 0; i < 3; ++i) displayFrame();
        double offSeconds = 0, onSeconds = 0;
        for (int turn = 0; turn < kTurns; ++turn) {
            openFrameLog(nullptr);
            offSeconds += secondsForFrames(frames / kTurns);
            openFrameLog(logPath.c_str());
            onSeconds += secondsForFrames(frames / kTurns);
        }
        const double off = frames / offSeconds, on = frames / onSeconds;
        offTotal += offSeconds;
        onTotal += onSeconds;
        std::printf("scene %-2d %12.1f %12.1f %+9.2f%%\n", sceneNumber, off, on, 100.0 * (on - off) / off);
    }
    const double off = kSceneCount * frames / offTotal, on = kSceneCount * frames / onTotal;
    std::printf("%-8s %12.1f %12.1f %+9.2f%%\n", "film", off, on, 100.0 * (on - off) / off);

    // The cost per stamp alone, without drawing, and the write at the run's end.
    openFrameLog(logPath.c_str());
    frameLogRunStarted();
    constexpr int kStamps = 1000000;
    auto start = Clock::now();
    for (int i = 0; i < kStamps; ++i) frameLogFrame(1 + i % kSceneCount);
    const double stampNs = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kStamps;
    start = Clock::now();
    frameLogRunEnded(false, kBenchWidth, kBenchHeight);
    const double writeMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("one stamp: %.1f ns (clock read included); writing %d stamps at the run's end: %.1f ms\n", stampNs,
                kStamps, writeMs);
    openFrameLog(nullptr);
    std::remove(logPath.c_str());
    return 0;
}
