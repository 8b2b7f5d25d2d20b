/*
 * Holds the runner's process-wide cleanup state: the children to stop, the temporary directories
 * to remove, the last words to run, and whether a progress line is showing. The signal handlers
 * only record a flag, which the waits poll. Losing the X connection does the cleanup inside Xlib's
 * handler instead, in this order: last words, then the children, then the directories. Temporary
 * directories carry the runner's pid in their name, so removeStaleTempDirs can tell which belong
 * to runners no longer running. say() and the progress line share stderr, so each message first
 * clears the progress line.
 */
#include "failure.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "input_file.h"

namespace {

// Holds the number of the last signal received, so interruptSignal can name it; a later signal
// overwrites an earlier one.
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int number) { interrupted = number; }

struct TrackedChild {
    pid_t pid;
    int stopSignal;
};
// trackChild and forgetChild keep this in step with the live children, so onLostServer kills and
// reaps only those still running.
std::vector<TrackedChild> children;
std::vector<std::string> tempDirs;
std::function<void()> lastWords;
bool progressShown = false;

// Xlib ends the process when this returns, so everything is cleaned up here first.
int onLostServer(Display*) {
    say("lost the connection to the X server (did it end?); stopping\n");
    if (lastWords) {
        const std::function<void()> once = std::move(lastWords);
        lastWords = nullptr;  // a second loss while it runs ends at once
        once();
    }
    for (const TrackedChild& child : children) {
        kill(child.pid, child.stopSignal);
        int status = 0;
        // Waits for each child in turn until it has ended, so none is left running once the
        // directories go.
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

void onLostServerAlso(std::function<void()> words) { lastWords = std::move(words); }

void trackChild(pid_t pid, int stopSignal) { children.push_back({pid, stopSignal}); }

// Removes only the first entry with this pid.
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

void ownProcessGroup(pid_t child) { setpgid(child, child); }

// TMPDIR counts only when it is absolute and names an existing directory: a relative "tmp", or a
// missing path, gives /tmp.
std::string temporaryRoot() {
    const char* dir = std::getenv("TMPDIR");
    struct stat info {};
    if (dir != nullptr && *dir == '/' && stat(dir, &info) == 0 && S_ISDIR(info.st_mode)) return dir;
    return "/tmp";
}

// mkdtemp replaces the six X's in place, which is why the pattern is a mutable string.
std::string makeTempDir() {
    std::string pattern = temporaryRoot() + "/" + kTempDirPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw RunFailure("cannot make a temporary directory under " + temporaryRoot() + ": " + std::strerror(errno));
    return pattern;
}

namespace {

std::string commandOf(const std::string& pid) { return readFirstLine("/proc/" + pid + "/comm"); }

}  // namespace

// For "dozar-run-1234-ab12cd", the pid is "1234", the text between the prefix and the next '-'.
// Only digits, at most 9 of them, are accepted, so stol fits. lstat does not follow a symlink, and
// only directories of this user are removed. EPERM from kill(pid, 0) still means the process
// exists.
void removeStaleTempDirs() {
    const std::string root = temporaryRoot();
    DIR* dir = opendir(root.c_str());
    if (dir == nullptr) return;
    const std::string self = commandOf("self");
    const std::string prefix = kTempDirPrefix;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string pid = name.substr(prefix.size(), name.find('-', prefix.size()) - prefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
        const std::string path = root + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
        const pid_t owner = pid_t(std::stol(pid));
        const bool alive = kill(owner, 0) == 0 || errno == EPERM;
        // A live runner's directory stays; a pid that another program took since does not keep it.
        if (owner == getpid() || (alive && commandOf(pid) == self)) continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    closedir(dir);
}

void showProgress(const std::string& line) {
    // The carriage return goes back to the line's start and ESC [K erases the rest, so a shorter
    // line leaves no tail of the last one.
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    progressShown = true;
}

void clearProgress() {
    if (!progressShown) return;
    std::fputs("\r\033[K", stderr);
    progressShown = false;
}

void waitMs(int ms) {
    // Even with ms of 0 or less, the interrupt check runs, so waitMs(0) checks without sleeping.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (interruptRequested()) throw RunFailure(std::string("interrupted by ") + sigabbrev_np(interruptSignal()));
}

long monotonicMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void say(const char* format, ...) {
    clearProgress();
    std::fputs("dozar-run: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
}

// Empty lines are skipped, and a last line without a newline is still said: "a\n\nb" gives two
// messages, "a" and "b".
void sayEach(const std::string& lines) {
    size_t start = 0;
    while (start < lines.size()) {
        const size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty()) say("%s\n", line.c_str());
        start = end == std::string::npos ? lines.size() : end + 1;
    }
}
