#pragma once
// Validation: film moments drawn by the chosen renderer against the same moments drawn by
// Mesa's software rasterizer in a child process, compared picture by picture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/offscreen.h"

// A pixel is off when any channel differs by more than kOffChannelDelta; a moment passes
// when its PSNR over all channels is at least kMinPsnrDb and at most kMaxOffShare of its
// pixels are off.
constexpr int kOffChannelDelta = 24;  // of 255
constexpr double kMinPsnrDb = 30.0;
constexpr double kMaxOffShare = 0.01;

struct FrameComparison {
    double psnrDb;    // infinite for equal frames
    double offShare;  // 0..1
    bool passes;
};

// Both frames 8-bit RGB of the same size.
FrameComparison compareFrames(const Frame& tested, const Frame& reference);

// The reference at a quarter of its brightness; pixels that are off in red, brighter the
// more they are off, small differences brightened four times.
Frame differencePicture(const Frame& tested, const Frame& reference);

// Renders every film moment on the chosen renderer and in a software child that reads its
// pictures from referencePictures/textures (empty: where it finds them), prints one line per
// moment, writes both pictures and the difference for each failing moment into dir. Returns
// 0 when all pass, 1 when any fails, 2 when either side could not render.
int runValidation(const std::string& dir, const OffscreenSettings& settings, const std::string& referencePictures);

// Every moment's frame drawn by the software side in a child process, in order; empty when
// it failed.
std::vector<Frame> softwareFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                  size_t momentCount);

// "scene2-013000ms": the stem of a moment's picture files.
std::string momentName(const FilmMoment& moment);

// The software side: every moment's frame, in order, as raw RGB on standard output.
int writeSoftwareMoments(const OffscreenSettings& settings);

// Every moment as a PNG file scene<N>-<ms>ms.png in dir. Returns the exit status.
int writeMomentPictures(const std::string& dir, const OffscreenSettings& settings);
