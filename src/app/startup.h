#pragma once
// Creates the window and its GL state, registers the callbacks, loads every texture and
// enters the main loop. Returns only if the toolkit's main loop does.
#include "app/gl_setup.h"  // the window sets up as the runs without one do
#include "core/identity.h"

typedef struct _XDisplay Display;  // as Xlib declares it

constexpr int kWindowStartX = 80;  // px from the screen's left edge
constexpr int kWindowStartY = 50;  // px from the screen's top edge

// Chooses the picture root (the working directory, beside the executable, the installed data);
// when none holds every picture, says once on standard error which are missing and where it looked.
void findPictureRoot();

// The toolkit takes its own options first; any other unknown argument ends the program
// with status 2 before a window opens.
// False when the command line asks for a front end without a window (--offscreen, ...).
bool wantsWindow(int argc, char** argv);

// checked: the connection of the caller's display check, closed once the toolkit has opened
// its own.
int runDozar(int argc, char** argv, Display* checked = nullptr);
