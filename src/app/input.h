#pragma once
// Keyboard and mouse callbacks, run resolutions and the menu window.

#include "core/resolutions.h"

void keyboardHandler(unsigned char key, int x, int y);
void mouseHandler(int button, int state, int x, int y);
void applyResolution();
void restoreMenuWindow();
// Called by every timeline tick: once a change of full screen has had time to take effect,
// puts a window that no window manager frames where its mode wants it.
void placeWindowWhenDue();
