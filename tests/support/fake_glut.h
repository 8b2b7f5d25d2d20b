#pragma once
// A stand-in for the windowing toolkit: a settable clock and a record of what the
// program asked of the window. Tests reset it with resetFakeGlut().
#include <functional>
#include <string>
#include <vector>

struct FakeTimer {
    unsigned int delayMs;
    void (*callback)(int);
    int value;
};

struct FakeGlut {
    int elapsedMs = 0;                   // what the program's clock returns...
    std::function<int()> clock;          // ...unless this is set; then it is called per read
    int clockReads = 0;                  // number of elapsed-time reads
    std::function<long long()> clockUs;  // microseconds, when set; else 1000 x the ms clock
    int windowId = 1;                    // glutGetWindow(); 0 = window closed
    int windowX = 80, windowY = 50;      // reported position
    int windowWidth = 512, windowHeight = 384;
    int screenWidth = 1152, screenHeight = 864;
    int fullScreen = 0;                  // glutGet(GLUT_FULL_SCREEN)
    int placementsToSettle = 0;          // window placements that move the window before it stays
    std::vector<std::string> calls;      // "reshape 800 600", "position 10 20", "fullscreen", ...
    std::vector<FakeTimer> timers;
    void (*display)() = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    std::string title;
    int initX = -1, initY = -1, initWidth = -1, initHeight = -1;
    unsigned int displayMode = 0;
    int redisplays = 0;
    int swaps = 0;
    bool mainLoopEntered = false;
    std::function<void(const std::string&)> onCall;  // observes every recorded call
};

FakeGlut& fakeGlut();
void resetFakeGlut();
