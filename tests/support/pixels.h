#pragma once
// Reading back what an offscreen frame shows. Pixel coordinates here have their origin at
// the top-left corner, like the window's mouse coordinates.
#include <string>
#include <vector>

struct Rgba {
    int r, g, b, a;
};

// The colour at window pixel (x, y), y counted from the top.
Rgba pixelAt(int x, int y);

// Average colour over the inclusive rectangle.
Rgba averageOver(int x0, int y0, int x1, int y1);

// True when every channel of a and b (alpha ignored) differs by at most tolerance.
bool near(const Rgba& a, const Rgba& b, int tolerance);

// Number of pixels in the frame whose colour differs from the background by more than
// tolerance.
int pixelsDifferingFrom(const Rgba& background, int tolerance, int width, int height);

// The clear colour of every frame (0.424, 0.639, 0.725) in bytes.
extern const Rgba kClearColour;

// Saves the current frame as a PNG file, for looking at it (needs no extra library:
// writes an uncompressed PNG).
void saveFramePng(const std::string& path, int width, int height);

std::string describe(const Rgba& c);
