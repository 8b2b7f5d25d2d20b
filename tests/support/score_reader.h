#pragma once
// Reads the score row of a main-menu picture of the 512 x 384 menu window: each slot is
// compared with the digit atlas the program draws it from.
#include <cstdint>
#include <string>
#include <vector>

// Window pixel (y from the top) of an eye-space point under the 60-degree view of the
// 512 x 384 menu window.
void menuEyeToPixel(double x, double y, double z, double& px, double& py);

// The digit atlas <buildDir>/textures/menu/digits.bmp as displayed, 64 x 64, top row first:
// what each texel adds over the background, its alpha times its luminance. Empty, with the
// reason in `why`, when it cannot be read.
std::vector<double> digitAtlasInk(const std::string& buildDir, std::string& why);

// The digits the score row shows, one character per slot, most significant first; '.' for
// a slot that shows no digit. rgb: width x height, 8-bit RGB, top row first.
std::string readScoreSlots(int width, int height, const std::vector<uint8_t>& rgb, const std::vector<double>& atlas);
