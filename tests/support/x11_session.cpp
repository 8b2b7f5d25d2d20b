/*
 * Starts the program under test in its own temporary working directory and drives its X window
 * from a test. DozarProcess owns a ProgramProcess for the child and a ProgramWindow for its
 * window; the waiting methods poll these with short sleeps against a steady-clock deadline.
 * waitForWindow is the only call here that points window_ at the child's window, by matching the
 * child's pid, so it comes before the other window methods. makeWorkDir and removeWorkDir bracket
 * a test's directory, which finishTempDir removes only when the test passed.
 */
#include "x11_session.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/png_file.h"
#include "program.h"
#include "temp_dir.h"
#include "window.h"

namespace {

long nowMs() {
    using namespace std::chrono;
    // A steady clock, so deadlines are not moved by changes to the wall clock.
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Screenshot::colourAt(int x, int y, int& r, int& g, int& b) const {
    // Three bytes per pixel, top row first, no row padding; the caller keeps x and y inside width
    // and height.
    const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
    r = p[0];
    g = p[1];
    b = p[2];
}

bool Screenshot::savePng(const std::string& path) const { return writeCompressedPng(path, width, height, rgb); }

std::string makeWorkDir(const std::string& buildDir) {
    const std::string dir = makeTempDir("dozar-e2e");
    const std::string textures = buildDir + "/textures";
    // The program finds its textures relative to its working directory, so the link makes the
    // build's textures visible without copying them.
    if (symlink(textures.c_str(), (dir + "/textures").c_str()) != 0)
        throw std::runtime_error("cannot link textures");
    return dir;
}

void removeWorkDir(const std::string& dir) { finishTempDir(dir); }

DozarProcess::DozarProcess(const std::string& buildDir, const std::string& workDir, const std::string& program,
                           const std::vector<std::string>& args)
    : stderrPath_(workDir + "/stderr.txt"),
      window_(std::make_unique<ProgramWindow>()),
      process_(std::make_unique<ProgramProcess>(buildDir + "/" + program, workDir, stderrPath_, args)) {}

DozarProcess::~DozarProcess() = default;

bool DozarProcess::running() { return process_->running(); }

bool DozarProcess::waitForExit(int timeoutMs, int& exitStatus) {
    if (!process_->waitForExit(timeoutMs)) return false;
    // rfind at position 0 is a starts-with test: only an ending reported as "exited" has an exit
    // code, anything else gives -1.
    exitStatus = process_->howItEnded().rfind("exited", 0) == 0 ? process_->exitCode() : -1;
    return true;
}

std::string DozarProcess::standardError() const { return process_->standardErrorTail(); }

// The deadline test is inclusive, so even a zero timeout looks once.
bool DozarProcess::waitForWindow(int timeoutMs) {
    const long end = nowMs() + timeoutMs;
    while (nowMs() <= end) {
        // A child that has already ended returns false at once instead of waiting out the timeout.
        if (!process_->running()) return false;
        if (window_->find(process_->pid())) return true;
        sleepMs(50);
    }
    return false;
}

WindowGeometry DozarProcess::geometry() const {
    WindowGeometry g;
    window_->geometry(g.x, g.y, g.width, g.height);
    return g;
}

// Unlike waitForWindow this does not check that the child is alive, so a dead child waits out the
// full timeout.
bool DozarProcess::waitForSize(int width, int height, int timeoutMs) {
    const long end = nowMs() + timeoutMs;
    while (nowMs() <= end) {
        const WindowGeometry g = geometry();
        if (g.width == width && g.height == height) return true;
        sleepMs(20);
    }
    return false;
}

void DozarProcess::outerOrigin(int& x, int& y) const { window_->outerOrigin(x, y); }

void DozarProcess::screenSize(int& width, int& height) const { window_->screenSize(width, height); }

std::string DozarProcess::title() const { return window_->title(); }
std::string DozarProcess::windowClass() const { return window_->windowClass(); }

void DozarProcess::click(int x, int y, int holdMs) { window_->click(x, y, holdMs); }

void DozarProcess::pressKey(unsigned long keysym) { window_->pressKey(keysym); }

void DozarProcess::closeWindow() { window_->closeWindow(); }

Screenshot DozarProcess::screenshot() const {
    Picture picture;
    Screenshot shot;
    // A failed capture gives an empty screenshot with width and height 0.
    if (!window_->capture(picture)) return shot;
    shot.width = picture.width;
    shot.height = picture.height;
    shot.rgb = std::move(picture.rgb);
    return shot;
}

pid_t DozarProcess::pid() const { return process_->pid(); }
