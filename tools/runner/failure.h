#pragma once
#include <sys/types.h>

#include <functional>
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
// Done when the X server goes away, before the children are stopped and the runner ends:
// the finished runs' files are written.
void onLostServerAlso(std::function<void()> lastWords);
void trackChild(pid_t pid, int stopSignal);
void forgetChild(pid_t pid);
void trackTempDir(const std::string& path);
void forgetTempDir(const std::string& path);
// In a child just after fork: the kernel sends it signal when the runner ends, however it
// ends (SIGKILL included).
void endWithParent(pid_t parent, int signal);
// Puts a child in a process group of its own (called in both parent and child, whichever
// comes first): the terminal's Ctrl-C then reaches the runner alone, which ends the
// children itself once the finished runs are written.
void ownProcessGroup(pid_t child);

// Temporary directories: under $TMPDIR (when it names a directory) or /tmp, named
// dozar-run-PID-XXXXXX after the runner that made them.
constexpr const char* kTempDirPrefix = "dozar-run-";
std::string temporaryRoot();
// Throws RunFailure.
std::string makeTempDir();
// Removes the directories left by runners that were killed outright (SIGKILL): those whose
// runner is no longer running.
void removeStaleTempDirs();

// The progress line on a terminal, rewritten in place; say() clears it before its message.
void showProgress(const std::string& line);
void clearProgress();

// Sleeps, then throws RunFailure when an interrupt arrived meanwhile.
void waitMs(int ms);
// One line (or more) to standard error after the runner's name, printf style.
void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Each line of lines as a say() of its own, so each carries the runner's name.
void sayEach(const std::string& lines);

// Milliseconds of a monotonic clock.
long monotonicMs();
