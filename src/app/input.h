#pragma once
// Keyboard and mouse callbacks, run resolutions and the menu window.

struct Resolution {
    int width;   // px
    int height;  // px
};

constexpr int kResolutionCount = 7;   // windowed sizes; index 7 means full screen
constexpr int kFullScreenIndex = 7;
constexpr int kMenuResolutionIndex = 2;  // 512 x 384, also the menu window
extern const Resolution resolutionTable[kResolutionCount];

constexpr int kMenuWindowWidth = 512;
constexpr int kMenuWindowHeight = 384;

void keyboardHandler(unsigned char key, int x, int y);
void mouseHandler(int button, int state, int x, int y);
void applyResolution();
void restoreMenuWindow();
