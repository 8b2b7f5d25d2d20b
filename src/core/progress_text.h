#pragma once
// The words of a long job's progress, shared by the program's terminal line and window title
// and the runner's line: "1:05 of 30:00, 28:55 left". Written into the caller's buffer, so
// that a run in progress allocates nothing for it.
#include <cstddef>
#include <cstdio>

// "m:ss", or "h:mm:ss" from an hour on; whole seconds, rounded down.
inline int formatClock(char* out, size_t size, long long ms) {
    const long long seconds = ms > 0 ? ms / 1000 : 0;
    if (seconds >= 3600)
        return std::snprintf(out, size, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return std::snprintf(out, size, "%lld:%02lld", seconds / 60, seconds % 60);
}

// Room for the text below, whatever the numbers.
constexpr size_t kElapsedAndLeftSize = 96;

// "<elapsed> of <total>, <left> left", elapsed held within 0..total.
inline int formatElapsedAndLeft(char* out, size_t size, long long elapsedMs, long long totalMs) {
    if (elapsedMs > totalMs) elapsedMs = totalMs;
    if (elapsedMs < 0) elapsedMs = 0;
    char elapsed[24], total[24], left[24];
    // Elapsed rounded down, the rest up: the two add up to the whole, and 0:00 left is the end.
    formatClock(elapsed, sizeof elapsed, elapsedMs);
    formatClock(total, sizeof total, totalMs + 999);
    formatClock(left, sizeof left, totalMs - elapsedMs + 999);
    return std::snprintf(out, size, "%s of %s, %s left", elapsed, total, left);
}
