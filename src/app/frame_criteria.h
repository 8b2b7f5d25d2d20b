#pragma once
// What the validation asks of a moment beyond its PSNR and share of pixels off: no clump of
// off pixels (a small wrong object hides in a tiny share), and of a run: no steady bias (a
// light a little too dim changes every moment by less than a rounding step each).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A clump: pixels each off by more than the off threshold, joined when they lie within two
// pixels of each other (so a speckled spot stays one clump). A solid block is a
// kClumpBlock x kClumpBlock block with more than half of its pixels off: a line up to two
// pixels wide (the edges where correct renderers round differently) fills at most half a
// block, single off pixels one each. A clump's strength is the largest mean difference of
// the off pixels in any of its solid blocks, 0 when it has none: a sliver of a triangle
// that correct renderers give to different primitives is solid but shades off by a ramp of
// 25 to 60 levels; a wrong colour or a missing object by far more. A moment fails when a
// clump is stronger than the limit.
constexpr int kClumpBlock = 4;                // px
constexpr int kDefaultMaxClumpLevel = 72;     // of 255

struct Clump {
    int left = 0, top = 0, right = 0, bottom = 0;  // bounding box, px, inclusive; row 0 on top
    int pixels = 0;                                // off pixels in it
    int strength = 0;                              // of 255; 0: no solid block
    int blockOff = 0;                              // off pixels in that block
    int blockLeft = 0, blockTop = 0;               // its corner
    int largestDelta = 0;                          // of 255
};

// The clumps of pixels whose largest channel difference exceeds level, the strongest first
// (then the largest), at most `limit` of them. Frames are 8-bit RGB, width px wide, rows
// from the top.
std::vector<Clump> findClumps(const std::vector<uint8_t>& tested, const std::vector<uint8_t>& reference, int width,
                              int height, int level, size_t limit = 16);

// A run's bias. Each moment gives per channel its mean signed difference (tested minus
// reference, levels of 255) and its balance: (higher - lower) / both over the values off by
// 1 to the off threshold, from -1 (all lower) to +1 (all higher). Correct renderers round
// both ways (balances within about +-0.3); a light a little too dim makes every small
// difference lower (-1) while moving the mean by a twentieth of a level. A run fails when a
// channel's mean balance over the moments reaches kDefaultMinBiasBalance and its mean
// difference kDefaultMinBiasLevels, either way.
constexpr double kDefaultMinBiasBalance = 0.6;
constexpr double kDefaultMinBiasLevels = 0.01;
constexpr size_t kBiasLeastMoments = 6;  // fewer moments are not tested

struct MomentSigns {
    double meanLevels[3];  // R, G, B
    double balance[3];
};

struct BiasFigures {
    size_t moments = 0;
    double meanLevels[3] = {0, 0, 0};  // R, G, B, over the moments
    double balance[3] = {0, 0, 0};
    double t[3] = {0, 0, 0};      // of the moments' mean differences; 0 when all are equal
    int worstChannel = 0;         // the channel with the largest |balance|, of the failing ones if any
    bool tested = false;          // enough moments
    bool passes = true;
};

BiasFigures measureBias(const std::vector<MomentSigns>& moments, double minBalance = kDefaultMinBiasBalance,
                        double minLevels = kDefaultMinBiasLevels);

// "-0.048 levels in G, balance -1.00": the worst channel's bias.
std::string biasLevelsText(const BiasFigures& bias);
// "bias R -0.048 G -0.050 B -0.042 levels, balance -1.00 -1.00 -1.00 (t -5.8 -5.9 -5.7)"
std::string biasText(const BiasFigures& bias);
