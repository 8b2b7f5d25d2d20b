#pragma once
// A progress line on standard error when it is a terminal, rewritten in place at most once a
// second between frames: one short write from a buffer of its own, no allocation; nothing at
// all when standard error is a file or a pipe.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

class ProgressLine {
public:
    ProgressLine() : shown_(isatty(STDERR_FILENO) == 1) {}
    // Also when a failure ends the job: its message then starts a line of its own.
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // True once a second of nowMs (any ms clock), when the line is shown at all.
    bool due(long long nowMs) {
        if (!shown_ || nowMs < nextMs_) return false;
        nextMs_ = nowMs - nowMs % 1000 + 1000;
        return true;
    }
    [[gnu::format(printf, 2, 3)]] void show(const char* format, ...) {
        char line[160] = "\r  ";
        std::va_list arguments;
        va_start(arguments, format);
        int length = std::vsnprintf(line + 3, sizeof line - 7, format, arguments);
        va_end(arguments);
        if (length < 0) return;
        length = length + 3 > int(sizeof line) - 4 ? int(sizeof line) - 4 : length + 3;
        // The rest of a longer line before it is cleared.
        length += std::snprintf(line + length, sizeof line - size_t(length), "\033[K");
        if (write(STDERR_FILENO, line, size_t(length)) < 0) shown_ = false;
        written_ = true;
    }
    // Before other output, and at the end.
    void clear() {
        if (!shown_ || !written_) return;
        if (write(STDERR_FILENO, "\r\033[K", 4) < 0) shown_ = false;
        written_ = false;
        nextMs_ = 0;
    }

private:
    bool shown_;
    bool written_ = false;
    long long nextMs_ = 0;
};
