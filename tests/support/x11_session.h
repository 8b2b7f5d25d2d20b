#pragma once
// Drives the real program in a real X server, the way a person does: XTest clicks and key
// presses at window coordinates, and screenshots of its window. Built on the runner's own
// process and window handling. Needs DISPLAY.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProgramProcess;
class ProgramWindow;

struct WindowGeometry {
    int x = 0, y = 0;          // of the drawing area, relative to the screen
    int width = 0, height = 0;
};

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
    void colourAt(int x, int y, int& r, int& g, int& b) const;
    bool savePng(const std::string& path) const;
};

// A fresh working directory under TMPDIR with textures/ linked to the build's pictures.
std::string makeWorkDir(const std::string& buildDir);
void removeWorkDir(const std::string& dir);

class DozarProcess {
public:
    // Starts <buildDir>/<program> with args in workDir, standard error captured.
    DozarProcess(const std::string& buildDir, const std::string& workDir, const std::string& program = "dozar",
                 const std::vector<std::string>& args = {});
    ~DozarProcess();
    DozarProcess(const DozarProcess&) = delete;
    DozarProcess& operator=(const DozarProcess&) = delete;

    // Waits until the program's window is mapped; false on time-out or early exit.
    bool waitForWindow(int timeoutMs);
    // Waits until the drawing area has this size (the program resizes on ticks).
    bool waitForSize(int width, int height, int timeoutMs);
    WindowGeometry geometry() const;
    // Top-left corner of the window manager's frame, or of the window when there is none.
    void outerOrigin(int& x, int& y) const;
    void screenSize(int& width, int& height) const;
    std::string title() const;
    std::string windowClass() const;  // "instance.class"

    // A left click at window pixel (x, y), held long enough for a 5 ms tick to see it.
    void click(int x, int y, int holdMs = 60);
    void pressKey(unsigned long keysym);
    // Asks the window to close, as a window manager's close button does.
    void closeWindow();
    Screenshot screenshot() const;

    // Waits for the process to end; returns false on time-out. exitStatus is the exit code,
    // or -1 when a signal ended it.
    bool waitForExit(int timeoutMs, int& exitStatus);
    bool running();
    std::string standardError() const;
    pid_t pid() const;

private:
    std::string stderrPath_;
    std::unique_ptr<ProgramWindow> window_;
    std::unique_ptr<ProgramProcess> process_;
};

void sleepMs(int ms);
