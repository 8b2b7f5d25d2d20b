// What a stress run adds to the film, in figures: inside a pass, the look at the clock and
// the signals that ends a pass at the time (once a frame off-screen, ten times a second in
// the window) beside the frame log's stamp; between passes, the pass's figures from its
// stamps. Printed against the frame time of the film drawn here at 800 x 600.
//   build/bench/dozar_stress_bench [frames]   (run from build/)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "app/offscreen.h"
#include "app/stress_session.h"
#include "core/frame_log.h"
#include "core/gl.h"
#include "core/progress_text.h"
#include "core/state.h"
#include "platform/offscreen_context.h"
#include "stepped_film.h"
#include "timeline/timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Work>
double nanosecondsEach(int count, Work work) {
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) work(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 900;
    const BenchContext context;

    // The film's mean frame time here: frames spread evenly over its scenes.
    startSteppedRun(kBenchWidth, kBenchHeight);
    const int perScene = frames / kSceneCount;
    double frameNs = 0;
    for (int scene = 1; scene <= kSceneCount; ++scene) {
        stepFilmTo(sceneMiddleMs(scene));
        displayFrame();
        frameNs += secondsForFrames(perScene) * 1e9 / perScene / kSceneCount;
    }
    std::printf("The film at %d x %d on %s: %.2f ms a frame (mean over the scenes)\n", kBenchWidth, kBenchHeight,
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frameNs / 1e6);

    StressSettings settings;
    settings.durationMs = 3600000;
    settings.sensorIntervalMs = 0;
    settings.reference = false;
    // The session's lines go to a log in a folder of its own under TMPDIR, removed at the end.
    const char* tmp = std::getenv("TMPDIR");
    std::string logDir = std::string(tmp != nullptr ? tmp : "/tmp") + "/dozar-stress-bench-XXXXXX";
    if (mkdtemp(&logDir[0]) == nullptr) return 1;
    settings.dir = logDir;
    const std::shared_ptr<StressLogFile> log = openStressLog(logDir);
    if (!log) return 1;
    StressSession session(settings, log);
    session.begin(kBenchWidth, kBenchHeight);
    constexpr int kLooks = 10000000;
    volatile bool over = false;
    const double lookNs = nanosecondsEach(kLooks, [&](int) { over = session.over(); });
    keepFrameLogInMemory();
    frameLogRunStarted();
    const double stampNs = nanosecondsEach(kLooks / 10, [](int i) { frameLogFrame(1 + i % kSceneCount); });
    std::printf("Inside a pass, per frame off-screen: the stamp %.1f ns and the look at the time %.1f ns, "
                "%.4f %% of a frame\n",
                stampNs, lookNs, 100.0 * (stampNs + lookNs) / frameNs);
    std::printf("Inside a pass in the window: the stamp per frame (%.4f %% of a frame) and the look ten times a "
                "second (%.6f %% of a second, the toolkit's timer aside)\n",
                100.0 * stampNs / frameNs, 100.0 * 10 * lookNs / 1e9);
    // The words of the progress line or the window's title, made once a second between frames.
    char words[kElapsedAndLeftSize + 64];
    const double wordsNs = nanosecondsEach(kLooks / 10, [&](int i) {
        char times[kElapsedAndLeftSize];
        formatElapsedAndLeft(times, sizeof times, 1000LL * i, settings.durationMs);
        std::snprintf(words, sizeof words, "pass %d, scene %d; stress run %s", 1 + i % 9, 1 + i % 9, times);
    });
    std::printf("Once a second, the progress words (the line's write or the title's toolkit call aside): %.1f ns, "
                "%.6f %% of a second\n", wordsNs, 100.0 * wordsNs / 1e9);

    // Between passes: a pass's figures from as many stamps as a pass draws at these frame
    // times, and from a million (9 300 frames a second). The session's own lines, of stamps
    // a tight loop wrote, go nowhere.
    for (const long passFrames : {long(107.5e9 / frameNs), 1000000L}) {
        frameLogRunStarted();
        for (long i = 0; i < passFrames; ++i) frameLogFrame(1 + int(i * kSceneCount / passFrames));
        StressPass pass;
        pass.number = 1;
        pass.complete = true;
        pass.endUs = 107500000;
        std::fflush(stdout);
        const int out = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        const auto start = Clock::now();
        session.passEnded(pass);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::fflush(stdout);
        dup2(out, STDOUT_FILENO);
        close(null);
        close(out);
        std::printf("Between passes: the figures of a pass of %ld frames in %.1f ms\n", passFrames, ms);
    }
    unlink(log->path().c_str());
    rmdir(logDir.c_str());
    return 0;
}
