#include "failure.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t interrupted = 0;
void onSignal(int number) { interrupted = number; }

struct TrackedChild {
    pid_t pid;
    int stopSignal;
};
std::vector<TrackedChild> children;
std::vector<std::string> tempDirs;

// Xlib ends the process when this returns, so everything is cleaned up here first.
int onLostServer(Display*) {
    say("lost the connection to the X server (did it end?); stopping\n");
    for (const TrackedChild& child : children) {
        kill(child.pid, child.stopSignal);
        int status = 0;
        waitpid(child.pid, &status, 0);
    }
    for (const std::string& dir : tempDirs) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    _exit(1);
}

}  // namespace

bool interruptRequested() { return interrupted != 0; }
int interruptSignal() { return int(interrupted); }

void installInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
    XSetIOErrorHandler(onLostServer);
}

void trackChild(pid_t pid, int stopSignal) { children.push_back({pid, stopSignal}); }

void forgetChild(pid_t pid) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].pid == pid) {
            children.erase(children.begin() + long(i));
            return;
        }
    }
}

void trackTempDir(const std::string& path) { tempDirs.push_back(path); }

void forgetTempDir(const std::string& path) {
    for (size_t i = 0; i < tempDirs.size(); ++i) {
        if (tempDirs[i] == path) {
            tempDirs.erase(tempDirs.begin() + long(i));
            return;
        }
    }
}

void endWithParent(pid_t parent, int signal) {
    prctl(PR_SET_PDEATHSIG, signal);
    // The parent may have died before the request was made.
    if (getppid() != parent) _exit(1);
}

void waitMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (interruptRequested()) throw RunFailure(std::string("interrupted by ") + sigabbrev_np(interruptSignal()));
}

long monotonicMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void say(const char* format, ...) {
    std::fputs("dozar-run: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}
