#pragma once
// The run resolutions offered on the settings screen, top to bottom; the runner reads them too.

struct Resolution {
    int width;   // px
    int height;  // px
};

constexpr int kResolutionCount = 7;   // windowed sizes; index 7 means full screen
constexpr int kFullScreenIndex = 7;
constexpr int kMenuResolutionIndex = 2;  // 512 x 384, also the menu window
constexpr int kStartResolutionIndex = 4;  // 800 x 600, chosen when the program starts

inline constexpr Resolution resolutionTable[kResolutionCount] = {
    {320, 240}, {400, 300}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024},
};

// The menus' window (px).
constexpr int kMenuWindowWidth = resolutionTable[kMenuResolutionIndex].width;
constexpr int kMenuWindowHeight = resolutionTable[kMenuResolutionIndex].height;
