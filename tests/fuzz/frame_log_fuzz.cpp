// Any text as a frame log: it is read or refused, never a crash, a hang, an exception or a
// reservation beyond the text; what is read is ordered and summarises to finite figures.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "contract/frame_log_file.h"
#include "contract/frame_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FrameLogFile log;
    std::string error;
    if (!parseFrameLog(text, log, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (log.frames.capacity() > text.size()) __builtin_trap();
    for (size_t i = 0; i < log.frames.size(); ++i) {
        const FrameStamp& f = log.frames[i];
        if (f.scene < 1 || f.scene > kSceneCount || f.microseconds < 0) __builtin_trap();
        if (i > 0 && (f.microseconds < log.frames[i - 1].microseconds || f.scene < log.frames[i - 1].scene))
            __builtin_trap();
    }
    const RunFigures figures = summarizeFrames(log.frames);
    for (double v : {figures.averageFps, figures.onePercentLowFps, figures.onePercentTimeLowFps,
                     figures.secondsInSlowFrames, figures.longestFrameMs})
        if (!std::isfinite(v) || v < 0.0) __builtin_trap();
    for (const auto& [seconds, fps] : frameRateSeries(log.frames, 0.5))
        if (!std::isfinite(seconds) || !std::isfinite(fps) || fps < 0.0) __builtin_trap();
    return 0;
}
