#include "x11_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "png_file.h"

namespace {

const char* const kTitle = "QOR DOZAR v1.3 by Ostrel.K";

Display* asDisplay(void* d) { return static_cast<Display*>(d); }

long nowMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Screenshot::colourAt(int x, int y, int& r, int& g, int& b) const {
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    r = p[0];
    g = p[1];
    b = p[2];
}

bool Screenshot::savePng(const std::string& path) const { return writeCompressedPng(path, width, height, rgb); }

std::string makeWorkDir(const std::string& buildDir) {
    char pattern[] = "/tmp/dozar-e2e-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) throw std::runtime_error("cannot make a working directory");
    const std::string textures = buildDir + "/textures";
    if (symlink(textures.c_str(), (std::string(dir) + "/textures").c_str()) != 0)
        throw std::runtime_error("cannot link textures");
    return dir;
}

void removeWorkDir(const std::string& dir) {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

DozarProcess::DozarProcess(const std::string& buildDir, const std::string& workDir) {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    stderrPath_ = workDir + "/stderr.txt";
    const std::string program = buildDir + "/dozar";
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(126);
        const int err = open(stderrPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) {
            dup2(err, 2);
            close(err);
        }
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
}

DozarProcess::~DozarProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (display_ != nullptr) XCloseDisplay(asDisplay(display_));
}

bool DozarProcess::running() {
    if (exited_) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return false;
    }
    return true;
}

bool DozarProcess::waitForExit(int timeoutMs, int& exitStatus) {
    const long end = nowMs() + timeoutMs;
    while (running()) {
        if (nowMs() > end) return false;
        sleepMs(20);
    }
    exitStatus = status_;
    return true;
}

std::string DozarProcess::standardError() const {
    std::ifstream file(stderrPath_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

unsigned long DozarProcess::findWindow() const {
    Display* d = asDisplay(display_);
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
    unsigned int count = 0;
    unsigned long found = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
            if (std::strcmp(name, kTitle) == 0) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
            }
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool DozarProcess::waitForWindow(int timeoutMs) {
    const long end = nowMs() + timeoutMs;
    while (nowMs() <= end) {
        if (!running()) return false;
        window_ = findWindow();
        if (window_ != 0) return true;
        sleepMs(50);
    }
    return false;
}

WindowGeometry DozarProcess::geometry() const {
    Display* d = asDisplay(display_);
    XWindowAttributes attributes;
    WindowGeometry g;
    if (window_ == 0 || !XGetWindowAttributes(d, window_, &attributes)) return g;
    Window child = 0;
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

bool DozarProcess::waitForSize(int width, int height, int timeoutMs) {
    const long end = nowMs() + timeoutMs;
    while (nowMs() <= end) {
        const WindowGeometry g = geometry();
        if (g.width == width && g.height == height) return true;
        sleepMs(20);
    }
    return false;
}

std::string DozarProcess::title() const {
    char* name = nullptr;
    std::string text;
    if (window_ != 0 && XFetchName(asDisplay(display_), window_, &name) && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

void DozarProcess::click(int x, int y, int holdMs) {
    Display* d = asDisplay(display_);
    const WindowGeometry g = geometry();
    XTestFakeMotionEvent(d, DefaultScreen(d), g.x + x, g.y + y, CurrentTime);
    XFlush(d);
    sleepMs(30);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    sleepMs(holdMs);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void DozarProcess::pressKey(unsigned long keysym) {
    Display* d = asDisplay(display_);
    const WindowGeometry g = geometry();
    // Keys go to the window under the pointer when no window manager gives focus.
    XTestFakeMotionEvent(d, DefaultScreen(d), g.x + g.width / 2, g.y + g.height / 2, CurrentTime);
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XFlush(d);
    sleepMs(30);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

void DozarProcess::closeWindow() {
    Display* d = asDisplay(display_);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &event);
    XFlush(d);
}

Screenshot DozarProcess::screenshot() const {
    Display* d = asDisplay(display_);
    Screenshot shot;
    const WindowGeometry g = geometry();
    if (g.width <= 0 || g.height <= 0) return shot;
    XImage* image = XGetImage(d, window_, 0, 0, unsigned(g.width), unsigned(g.height), AllPlanes, ZPixmap);
    if (image == nullptr) return shot;
    shot.width = g.width;
    shot.height = g.height;
    shot.rgb.reserve(size_t(g.width) * g.height * 3);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.rgb.push_back(uint8_t((pixel & image->red_mask) >> 16));
            shot.rgb.push_back(uint8_t((pixel & image->green_mask) >> 8));
            shot.rgb.push_back(uint8_t(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return shot;
}
