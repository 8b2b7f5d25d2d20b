#pragma once
// Debug previews of the generated pictures as the program will show them, for people
// changing the pictures: the menu screens composed in the 512 x 384 window (with the hit
// rectangles drawn over them) and the terrain mosaics. Frames of the film itself are drawn
// by the program's own routines in the render tests.
// Nothing here is used by the program itself.
#include <string>
#include <vector>

#include "common/bmp.h"

// Bilinear sample with GL_REPEAT wrapping and GL_LINEAR filtering, as the loader sets up
// every texture: t = 0 is the picture's bottom row. Returns straight RGBA in [0, 1].
void sampleTexture(const Image& image, double s, double t, double rgba[4]);

// The main menu in the 512 x 384 window: background, score digits (from digits.bmp), the
// two hands at the given angles, and, when `hitRects` is set, the hit rectangles outlined.
Image composeMainMenu(const Image& mainPicture, const Image& digits, long score, double widthAngle,
                      double heightAngle, bool hitRects);

// The settings screen with the check mark at `resolutionIndex`; with `hitRects`, the hit
// rectangles outlined and every choice's check-mark centre marked.
Image composeSettings(const Image& settingsPicture, const Image& check, int resolutionIndex,
                      bool hitRects);

// The frame-rate overlay over a plain background colour, as in a run at 512 x 384.
Image composeFpsOverlay(const Image& digits, int fps);

// A terrain set's four tiles as the 2 x 2 mosaic the terrain draws (up = -x, right = -z).
Image composeTerrainMosaic(const std::vector<Image>& tiles);

// Writes every preview above as PNG into `outDir` (menus and mosaics).
void writePicturePreviews(const std::string& textureDir, const std::string& outDir);
