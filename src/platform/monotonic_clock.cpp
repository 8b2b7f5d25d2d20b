#include <ctime>

#include "app/toolkit.h"

namespace {

long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Taken before main, so that the program's time starts with the toolkit.
const long long startMs = nowMs();

}  // namespace

int elapsedMilliseconds() { return static_cast<int>(nowMs() - startMs); }
