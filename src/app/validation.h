#pragma once
// Validation: film moments drawn by the chosen renderer against the same moments drawn by
// Mesa's llvmpipe in a child process whose environment selects nothing else, compared
// picture by picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/offscreen.h"

// A pixel is off when any channel differs by more than kOffChannelDelta. The defaults keep
// clear headroom over the spread measured between Mesa's correct software renderers (see
// the README): llvmpipe against softpipe stays above 50 dB with under 0.005 % of pixels off.
constexpr int kOffChannelDelta = 24;  // of 255
constexpr double kDefaultMinPsnrDb = 42.0;
constexpr double kDefaultMaxOffShare = 0.0005;  // 0.05 %

struct ValidationSettings {
    double minPsnrDb = kDefaultMinPsnrDb;      // a moment passes at this PSNR or above ...
    double maxOffShare = kDefaultMaxOffShare;  // ... with at most this share of its pixels off (0..1)
    std::string referencePictures;  // the reference side's folder holding textures/; empty: its search
    std::string junitPath;          // JUnit XML report; empty: none
};

struct FrameComparison {
    double psnrDb;              // infinite for equal frames
    double offShare;            // 0..1
    int largestDelta;           // of 255, over all channels
    double meanSignedDelta[3];  // tested minus reference, per channel R, G, B
    bool passes;
};

// Both frames 8-bit RGB of the same size.
FrameComparison compareFrames(const Frame& tested, const Frame& reference, double minPsnrDb = kDefaultMinPsnrDb,
                              double maxOffShare = kDefaultMaxOffShare);

// Height of the scale strip under a difference picture, px.
constexpr int kDifferenceScaleHeight = 30;

// The difference of two width x height frames on a neutral grey: pixels within the off
// threshold in blue, those off from yellow to red, stronger the larger the difference; a
// strip of kDifferenceScaleHeight px under it shows both scales with their figures. 8-bit RGB,
// width x (height + kDifferenceScaleHeight).
Frame differencePicture(const Frame& tested, const Frame& reference, int width, int height);
// The colour of one pixel's largest channel difference in that picture.
void differenceColour(int delta, uint8_t rgb[3]);

// The environment the reference side runs with: this one without whatever selects or
// changes a driver (preloads, library paths, Mesa's and the vendor libraries' settings),
// with llvmpipe asked for. Each entry NAME=VALUE.
std::vector<std::string> referenceEnvironment(const std::vector<std::string>& environment);

// Renders every film moment on the chosen renderer and in the reference child, prints one
// line per moment, writes both pictures and the difference for each failing moment into
// dir. Returns 0 when all pass, 1 when any fails, 2 when either side could not render.
int runValidation(const std::string& dir, const OffscreenSettings& settings, const ValidationSettings& validation);


// Every moment's frame (settings.momentsPerScene a scene) drawn by the reference child, in
// order, for checks that draw their own moments later; empty with error set when it failed.
std::vector<Frame> referenceFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                   size_t momentCount, std::string& error);

// "scene2-013000ms": the stem of a moment's picture files.
std::string momentName(const FilmMoment& moment);

// The reference side: its renderer on one line, then every moment's frame, in order, as
// raw RGB on standard output.
int writeSoftwareMoments(const OffscreenSettings& settings);

// Every moment as a PNG file scene<N>-<ms>ms.png in dir. Returns the exit status.
int writeMomentPictures(const std::string& dir, const OffscreenSettings& settings);
