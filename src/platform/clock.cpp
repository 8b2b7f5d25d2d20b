#include <ctime>

#include "platform/clock.h"

namespace {

long long nowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

long long nowMs() { return nowUs() / 1000; }

// Taken before main, so that the program's time starts with the toolkit.
const long long startUs = nowUs();
const long long startMs = startUs / 1000;

}  // namespace

int monotonicMilliseconds() { return static_cast<int>(nowMs() - startMs); }

long long elapsedMicroseconds() { return nowUs() - startUs; }
