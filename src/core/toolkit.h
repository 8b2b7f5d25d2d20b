#pragma once
// The one place where the windowing toolkit and OpenGL are reached from.
#include <GL/freeglut.h>  // also brings GL/gl.h and GL/glu.h

// Milliseconds since the program started, on the active toolkit's clock.
int elapsedMilliseconds();

// The window services the program uses, one table per front end: the windowed one forwards
// to freeglut, the off-screen one answers from its surface and runs its own timers.
struct Toolkit {
    int (*clock)();                                          // ms, see elapsedMilliseconds
    int (*get)(GLenum what);                                 // window position and size, full screen
    void (*postRedisplay)();
    void (*finishFrame)();                                   // swap, or wait for the frame's end
    void (*timer)(unsigned int ms, void (*callback)(int), int value);
    void (*reshapeWindow)(int width, int height);            // px
    void (*positionWindow)(int x, int y);                    // px
    void (*fullScreen)();
    int (*window)();                                         // 0 once the window is gone
    bool (*placeWindow)(bool fullScreen, int x, int y, int width, int height);  // see placeUnframedWindow
    void (*setTitle)(const char* title);                     // the window's title, between frames
};

extern const Toolkit glutToolkit;

// Selects the toolkit every call below reaches; nullptr selects freeglut's.
void useToolkit(const Toolkit* toolkit);

int toolkitGet(GLenum what);
void toolkitPostRedisplay();
void toolkitFinishFrame();
void toolkitTimer(unsigned int ms, void (*callback)(int), int value);
void toolkitReshapeWindow(int width, int height);
void toolkitPositionWindow(int x, int y);
void toolkitFullScreen();
int toolkitWindow();
bool toolkitPlaceWindow(bool fullScreen, int x, int y, int width, int height);
void toolkitSetTitle(const char* title);
