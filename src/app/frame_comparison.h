#pragma once
// One film moment drawn by the tested renderer against the same moment from the reference:
// PSNR, the share of pixels off, the clumps of them and the signs of the differences, and
// the criteria a moment passes.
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
