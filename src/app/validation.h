#pragma once
// Validation: film moments drawn by the chosen renderer against the same moments drawn by
// Mesa's llvmpipe in a child process whose environment selects nothing else, compared
// picture by picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_criteria.h"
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
    int maxClumpLevel = kDefaultMaxClumpLevel;  // ... and no clump stronger; a run passes ...
    double minBiasBalance = kDefaultMinBiasBalance;  // ... with no channel's bias this one-sided ...
    double minBiasLevels = kDefaultMinBiasLevels;    // ... and this large
    std::string referencePictures;  // the reference side's folder holding textures/; empty: its search
    std::string junitPath;          // JUnit XML report; empty: none
};

struct FrameComparison {
    double psnrDb;              // infinite for equal frames
    double offShare;            // 0..1
    int largestDelta;           // of 255, over all channels
    double meanSignedDelta[3];  // tested minus reference, per channel R, G, B
    double signBalance[3];      // (higher - lower) / both, over the channel values off by 1 to the off threshold
    std::vector<Clump> clumps;  // the clumps of off pixels, strongest first
    int worstStrength;          // the first clump's strength, 0 when none
    size_t failingClumps;       // how many of the first clumps are stronger than the limit
    bool passes;
    std::string failure;        // each criterion that failed and by how much; empty when it passes
};

// Both frames 8-bit RGB of the same size, width px wide.
FrameComparison compareFrames(const Frame& tested, const Frame& reference, int width,
                              double minPsnrDb = kDefaultMinPsnrDb, double maxOffShare = kDefaultMaxOffShare,
                              int maxClumpLevel = kDefaultMaxClumpLevel);

// The clumps that failed the comparison, densest first.
std::vector<Clump> failingClumps(const FrameComparison& comparison);

// What the run's bias test takes of a moment.
MomentSigns momentSigns(const FrameComparison& comparison);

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
