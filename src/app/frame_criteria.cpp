/*
 * Finds clumps of off pixels and measures a run's bias. findClumps first marks each pixel's
 * largest channel difference past the level and builds summed-area tables of off counts and
 * differences. From each unseen off pixel it then floods through off pixels within kReach. It
 * slides a kClumpBlock block over each clump's box, scoring solid blocks from the tables, then
 * sorts and trims the clumps. measureBias averages the moments' signs per channel with a t figure,
 * and fails only with at least kBiasLeastMoments moments; the text functions format the result.
 */
#include "app/frame_criteria.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::vector<Clump> findClumps(const std::vector<uint8_t>& tested, const std::vector<uint8_t>& reference, int width,
                              int height, int level, size_t limit) {
    std::vector<Clump> clumps;
    if (width <= 0 || height <= 0) return clumps;
    const size_t pixels = size_t(width) * size_t(height);
    // Frames too short give no clumps, and bytes past width x height pixels are ignored.
    if (tested.size() < pixels * 3 || reference.size() < pixels * 3) return clumps;
    // 0: within the level; else the pixel's largest channel difference.
    std::vector<uint8_t> off(pixels, 0);
    bool any = false;
    for (size_t p = 0; p < pixels; ++p) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int(tested[p * 3 + c]) - int(reference[p * 3 + c])));
        if (largest > level) {
            off[p] = uint8_t(largest);
            any = true;
        }
    }
    if (!any) return clumps;
    // The off pixels above and left of each point, and the sum of their differences, for the
    // blocks' figures.
    const size_t stride = size_t(width) + 1;
    // An extra zero row and column let entry (y+1, x+1) hold the totals over rows 0..y and columns
    // 0..x without bounds checks; each entry adds its pixel to the entries above and left and
    // takes away the overlap.
    std::vector<int> counts(stride * (size_t(height) + 1), 0), sums(counts.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int delta = off[size_t(y) * size_t(width) + size_t(x)];
            const size_t at = size_t(y + 1) * stride + size_t(x + 1), up = at - stride;
            counts[at] = (delta != 0 ? 1 : 0) + counts[up] + counts[at - 1] - counts[up - 1];
            sums[at] = delta + sums[up] + sums[at - 1] - sums[up - 1];
        }
    }
    // Over the block with its top left corner at x, y, clipped to the frame.
    const auto blockTotal = [&](const std::vector<int>& table, int x, int y) {
        const int x0 = std::max(0, x), y0 = std::max(0, y);
        const int x1 = std::min(width, x + kClumpBlock), y1 = std::min(height, y + kClumpBlock);
        if (x0 >= x1 || y0 >= y1) return 0;
        return table[size_t(y1) * stride + size_t(x1)] - table[size_t(y0) * stride + size_t(x1)] -
               table[size_t(y1) * stride + size_t(x0)] + table[size_t(y0) * stride + size_t(x0)];
    };
    // A pixel is marked when pushed, not when popped, so each is pushed once and belongs to one
    // clump.
    std::vector<uint8_t> seen(pixels, 0);
    std::vector<int> stack;
    // The 5 x 5 window joins off pixels with up to one unchanged pixel between them.
    constexpr int kReach = 2;  // px: pixels this close belong to one clump
    for (size_t start = 0; start < pixels; ++start) {
        if (off[start] == 0 || seen[start] != 0) continue;
        Clump clump;
        clump.left = clump.right = int(start % size_t(width));
        clump.top = clump.bottom = int(start / size_t(width));
        seen[start] = 1;
        stack.assign(1, int(start));
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % width, y = p / width;
            ++clump.pixels;
            clump.largestDelta = std::max(clump.largestDelta, int(off[size_t(p)]));
            clump.left = std::min(clump.left, x);
            clump.right = std::max(clump.right, x);
            clump.top = std::min(clump.top, y);
            clump.bottom = std::max(clump.bottom, y);
            for (int ny = std::max(0, y - kReach); ny <= std::min(height - 1, y + kReach); ++ny) {
                for (int nx = std::max(0, x - kReach); nx <= std::min(width - 1, x + kReach); ++nx) {
                    const size_t q = size_t(ny) * size_t(width) + size_t(nx);
                    if (off[q] != 0 && seen[q] == 0) {
                        seen[q] = 1;
                        stack.push_back(int(q));
                    }
                }
            }
        }
        // Every block overlapping the clump's box by at least one pixel is tried.
        for (int y = clump.top - kClumpBlock + 1; y <= clump.bottom; ++y) {
            for (int x = clump.left - kClumpBlock + 1; x <= clump.right; ++x) {
                const int count = blockTotal(counts, x, y);
                // With 4 x 4 blocks a solid one needs at least 9 off pixels; a 2 px line across it
                // gives 8 and is skipped.
                if (2 * count <= kClumpBlock * kClumpBlock) continue;
                // The strength is the off pixels' mean difference in the block, truncated by
                // integer division.
                const int strength = blockTotal(sums, x, y) / count;
                // Equal strengths keep the block with more off pixels, and the stored corner is
                // clipped to the frame.
                if (strength > clump.strength || (strength == clump.strength && count > clump.blockOff)) {
                    clump.strength = strength;
                    clump.blockOff = count;
                    clump.blockLeft = std::max(0, x);
                    clump.blockTop = std::max(0, y);
                }
            }
        }
        clumps.push_back(clump);
    }
    std::sort(clumps.begin(), clumps.end(), [](const Clump& a, const Clump& b) {
        return a.strength != b.strength ? a.strength > b.strength : a.pixels > b.pixels;
    });
    // Trimming after the sort drops the weakest, then smallest, clumps.
    if (clumps.size() > limit) clumps.resize(limit);
    return clumps;
}

BiasFigures measureBias(const std::vector<MomentSigns>& moments, double minBalance, double minLevels) {
    BiasFigures bias;
    bias.moments = moments.size();
    // With too few moments the figures are still computed, but no channel can fail.
    bias.tested = bias.moments >= kBiasLeastMoments;
    if (bias.moments == 0) return bias;
    const double n = double(bias.moments);
    bool fails[3] = {false, false, false};
    for (int c = 0; c < 3; ++c) {
        double sum = 0, balance = 0;
        for (const MomentSigns& m : moments) {
            sum += m.meanLevels[c];
            balance += m.balance[c];
        }
        const double mean = sum / n;
        bias.meanLevels[c] = mean;
        bias.balance[c] = balance / n;
        double squares = 0;
        for (const MomentSigns& m : moments) squares += (m.meanLevels[c] - mean) * (m.meanLevels[c] - mean);
        // This is the sample deviation over n - 1, and it is 0 for a single moment.
        const double deviation = bias.moments > 1 ? std::sqrt(squares / (n - 1)) : 0;
        // t is the mean over its standard error. Example: a mean of -0.05 with deviation 0.02 over
        // 9 moments gives -0.05 / (0.02 / 3) = -7.5.
        bias.t[c] = deviation > 1e-9 ? mean / (deviation / std::sqrt(n)) : 0;
        // Both thresholds must hold for a channel to fail, in either direction.
        fails[c] = bias.tested && std::fabs(bias.balance[c]) >= minBalance && std::fabs(mean) >= minLevels;
        if (fails[c]) bias.passes = false;
    }
    // The most one-sided channel, among those that fail when any does.
    for (int c = 1; c < 3; ++c) {
        const int w = bias.worstChannel;
        // A failing channel beats one that passes. Within the same state the larger |balance|
        // wins, and ties keep the earlier channel.
        if (fails[c] != fails[w] ? fails[c] : std::fabs(bias.balance[c]) > std::fabs(bias.balance[w]))
            bias.worstChannel = c;
    }
    return bias;
}

std::string biasLevelsText(const BiasFigures& bias) {
    const int c = bias.worstChannel;
    char text[80];
    // "RGB"[c] picks the channel's letter.
    std::snprintf(text, sizeof text, "%+.3f levels in %c, balance %+.2f", bias.meanLevels[c], "RGB"[c], bias.balance[c]);
    return text;
}

std::string biasText(const BiasFigures& bias) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "bias R %+.3f G %+.3f B %+.3f levels, balance %+.2f %+.2f %+.2f (t %+.1f %+.1f %+.1f)",
                  bias.meanLevels[0], bias.meanLevels[1], bias.meanLevels[2], bias.balance[0], bias.balance[1],
                  bias.balance[2], bias.t[0], bias.t[1], bias.t[2]);
    return text;
}
