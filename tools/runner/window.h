#pragma once
// The program's window on the X display: found by its title, clicked and typed into through
// XTest, read back as pixels.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
};

class ProgramWindow {
public:
    // Opens $DISPLAY. Throws RunFailure.
    ProgramWindow();
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    // Looks for a viewable window with the program's title, of this process when the window
    // says whose it is.
    bool find(pid_t pid);
    // Of the drawing area: position on the screen and size, in pixels.
    void geometry(int& x, int& y, int& width, int& height);
    void screenSize(int& width, int& height);
    // Mapped with all its ancestors, so that it can be seen.
    bool viewable();
    // Where the window's outermost part (a window manager's frame, or the window itself when
    // there is none) has its top-left corner on the screen.
    void outerOrigin(int& x, int& y);
    // A left click at a window pixel, the button held for holdMs so a 5 ms tick sees it.
    // Returns the monotonic time at which the button went down.
    long click(int x, int y, int holdMs);
    // A key press and release at the window (an X keysym such as XK_Escape).
    void pressKey(unsigned long keysym);
    void pressEscape();
    // Asks the window to close, as a window manager's close button does.
    void closeWindow();
    // The window's title, "" when there is no window.
    std::string title();
    // WM_CLASS as "instance.class", "" when there is none.
    std::string windowClass();
    // False when the window's pixels cannot be read (for example partly off the screen).
    bool capture(Picture& picture);

private:
    unsigned long search(unsigned long parent, pid_t pid, int depth);

    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// Writes the picture as PNG; false when the file cannot be written.
bool savePicture(const Picture& picture, const std::string& path);
