#include "display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "failure.h"
#include "platform/child_pipe.h"

namespace {

// Big enough for a 1280 x 1024 window at the program's position (80, 50).
const char* const kScreen = "1600x1200x24";
constexpr int kStartTimeoutMs = 15000;

// An X server without -noreset resets when its last client leaves and refuses connections
// meanwhile; the runner stays connected from here to its end, so that never happens between
// its steps.
// A reset that another client's departure started just before is waited out.
void* holdOpen(const std::string& name) {
    for (int attempt = 0; attempt < 30; ++attempt) {
        if (Display* d = XOpenDisplay(name.c_str())) return d;
        usleep(100000);
    }
    return nullptr;
}

}  // namespace

DisplayServer::DisplayServer() {
    const char* current = std::getenv("DISPLAY");
    if (current != nullptr && *current != '\0') {
        name_ = current;
        held_ = holdOpen(name_);
        if (held_ == nullptr) throw RunFailure("cannot open the X display " + name_ + " named by DISPLAY");
        return;
    }
    startXvfb();
}

DisplayServer::~DisplayServer() {
    if (held_ != nullptr) XCloseDisplay(static_cast<Display*>(held_));
    stopXvfb();
}

void DisplayServer::startXvfb() {
    const pid_t runner = getpid();
    ChildPipe child;
    const ChildStart started = startChildWithPipe(child, false, [runner](int writeEnd) {
        // SIGTERM, so that it removes its lock file as it ends with the runner.
        endWithParent(runner, SIGTERM);
        ownProcessGroup(0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Xvfb picks a free display number and writes it to this descriptor once it is ready.
        const std::string fd = std::to_string(writeEnd);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", kScreen, "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
    });
    if (started == ChildStart::kNoPipe) throw RunFailure("cannot make a pipe to start Xvfb");
    if (started == ChildStart::kNoFork) throw RunFailure("cannot fork to start Xvfb");
    xvfb_ = child.pid;
    const int readEnd = child.readEnd;
    ownProcessGroup(xvfb_);
    trackChild(xvfb_, SIGTERM);
    std::string number;
    const long end = monotonicMs() + kStartTimeoutMs;
    while (number.empty() || number.back() != '\n') {
        pollfd p{readEnd, POLLIN, 0};
        const long left = end - monotonicMs();
        if (left <= 0 || interruptRequested()) break;
        if (poll(&p, 1, int(left)) <= 0) continue;
        char c = 0;
        if (read(readEnd, &c, 1) != 1) break;
        number += c;
    }
    close(readEnd);
    if (number.empty() || number.back() != '\n') {
        stopXvfb();
        throw RunFailure("there is no DISPLAY and Xvfb could not be started (is the package xvfb installed?)");
    }
    number.pop_back();
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    held_ = holdOpen(name_);
    if (held_ == nullptr) {
        stopXvfb();
        throw RunFailure("started Xvfb on " + name_ + " but cannot open that display");
    }
}

void DisplayServer::stopXvfb() {
    if (xvfb_ <= 0) return;
    kill(xvfb_, SIGTERM);
    int status = 0;
    const long end = monotonicMs() + 5000;
    while (waitpid(xvfb_, &status, WNOHANG) == 0) {
        if (monotonicMs() > end) {
            kill(xvfb_, SIGKILL);
            waitpid(xvfb_, &status, 0);
            break;
        }
        usleep(20000);
    }
    forgetChild(xvfb_);
    xvfb_ = -1;
}
