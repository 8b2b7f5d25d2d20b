#pragma once
#include <stdexcept>
#include <string>

// A run that could not be completed; what() says what failed, for the user.
struct RunFailure : std::runtime_error {
    explicit RunFailure(const std::string& what) : std::runtime_error(what) {}
};

// Set by SIGINT and SIGTERM; every wait gives up when it is set.
bool interruptRequested();
void installInterruptHandlers();
// Sleeps, then throws RunFailure when an interrupt arrived meanwhile.
void waitMs(int ms);
// One line (or more) to standard error after the runner's name, printf style.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Milliseconds of a monotonic clock.
long monotonicMs();
