#pragma once
#include <sys/types.h>

#include <stdexcept>
#include <string>

// A run that could not be completed; what() says what failed, for the user.
struct RunFailure : std::runtime_error {
    explicit RunFailure(const std::string& what) : std::runtime_error(what) {}
};

// Set by SIGINT, SIGTERM and SIGHUP; every wait gives up when it is set.
bool interruptRequested();
// The signal that asked the runner to stop, 0 when none did.
int interruptSignal();
// Those signals, and the X connection's loss, which ends the runner after it has stopped
// the children and removed the temporary directories below.
void installInterruptHandlers();
void trackChild(pid_t pid, int stopSignal);
void forgetChild(pid_t pid);
void trackTempDir(const std::string& path);
void forgetTempDir(const std::string& path);
// In a child just after fork: the kernel sends it signal when the runner ends, however it
// ends (SIGKILL included).
void endWithParent(pid_t parent, int signal);
// Sleeps, then throws RunFailure when an interrupt arrived meanwhile.
void waitMs(int ms);
// One line (or more) to standard error after the runner's name, printf style.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Milliseconds of a monotonic clock.
long monotonicMs();
