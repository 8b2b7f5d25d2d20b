#pragma once
// Pictures of a failing moment: the difference of the two frames with its scale, and the
// worst clump up close.
#include <cstdint>
#include <vector>

#include "app/frame_criteria.h"
#include "app/offscreen.h"

// Height of the scale strip under a difference picture, px.
constexpr int kDifferenceScaleHeight = 30;

// The difference of two width x height frames on a neutral grey: pixels within the off
// threshold in blue, those off from yellow to red, stronger the larger the difference; a
// strip of kDifferenceScaleHeight px under it shows both scales with their figures. 8-bit RGB,
// width x (height + kDifferenceScaleHeight). Each marked clump gets a magenta box around it.
Frame differencePicture(const Frame& tested, const Frame& reference, int width, int height,
                        const std::vector<Clump>& marked = {});

// The clump's surroundings (at least kClumpCropLeast px a side), tested on the left and
// reference on the right, each zoomed by a whole factor up to kClumpCropSize px, under a
// caption. 8-bit RGB, pictureWidth x pictureHeight.
constexpr int kClumpCropLeast = 24;  // px
constexpr int kClumpCropSize = 240;  // px
constexpr int kClumpZoomMost = 10;
Frame clumpPicture(const Frame& tested, const Frame& reference, int width, int height, const Clump& clump,
                   int& pictureWidth, int& pictureHeight);
// The colour of one pixel's largest channel difference in that picture.
void differenceColour(int delta, uint8_t rgb[3]);
