/*
 * Compares a tested frame with its reference in one pass over the RGB bytes. The pass gathers
 * squared error for PSNR, the count of off pixels, the largest channel difference, and per-channel
 * signed sums and sign counts. Only when some pixel is off and the sizes match does it call
 * findClumps. Each failed criterion appends a text with its margin to failure, and passes means
 * failure stayed empty. failingClumps and momentSigns read that result afterwards.
 */
#include "app/frame_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

FrameComparison compareFrames(const Frame& tested, const Frame& reference, int width, double minPsnrDb,
                              double maxOffShare, int maxClumpLevel) {
    // Only the common length is compared, so frames of different sizes still get figures; that
    // mismatch fails and skips the clumps.
    const size_t bytes = std::min(tested.size(), reference.size());
    double squares = 0;
    long long signedSums[3] = {0, 0, 0};
    long long higher[3] = {0, 0, 0}, lower[3] = {0, 0, 0};
    size_t off = 0;
    int largestDelta = 0;
    // The i + 2 < bytes test leaves out a trailing partial pixel.
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int signedDelta = int(tested[i + c]) - int(reference[i + c]);
            const int delta = std::abs(signedDelta);
            signedSums[c] += signedDelta;
            // Zero differences add to neither count. Channels off by more than the threshold stay
            // out of the balance.
            if (delta <= kOffChannelDelta) {
                higher[c] += signedDelta > 0 ? 1 : 0;
                lower[c] += signedDelta < 0 ? 1 : 0;
            }
            squares += double(delta) * delta;
            largest = std::max(largest, delta);
        }
        if (largest > kOffChannelDelta) ++off;
        largestDelta = std::max(largestDelta, largest);
    }
    const size_t pixels = bytes / 3;
    FrameComparison result{};
    // The mean runs over channel values, not pixels. Example: one pixel with one channel off by 10
    // gives 100 / 3 = 33.3, and 10 log10(65025 / 33.3) = 32.9 dB. Equal frames give infinity.
    const double meanSquare = bytes > 0 ? squares / double(pixels * 3) : 0;
    result.psnrDb = meanSquare > 0 ? 10.0 * std::log10(255.0 * 255.0 / meanSquare)
                                   : std::numeric_limits<double>::infinity();
    result.offShare = pixels > 0 ? double(off) / double(pixels) : 0;
    result.largestDelta = largestDelta;
    for (size_t c = 0; c < 3; ++c) {
        result.meanSignedDelta[c] = pixels > 0 ? double(signedSums[c]) / double(pixels) : 0;
        const long long both = higher[c] + lower[c];
        result.signBalance[c] = both > 0 ? double(higher[c] - lower[c]) / double(both) : 0;
    }
    if (off > 0 && width > 0 && tested.size() == reference.size())
        result.clumps = findClumps(tested, reference, width, int(pixels / size_t(width)), kOffChannelDelta);
    result.worstStrength = result.clumps.empty() ? 0 : result.clumps.front().strength;
    // Clumps come strongest first, so those over the limit are a leading run. failingClumps relies
    // on this, and at most findClumps' limit are counted.
    for (const Clump& clump : result.clumps) result.failingClumps += clump.strength > maxClumpLevel ? 1 : 0;

    std::string& failure = result.failure;
    const auto add = [&failure](const char* text) { failure += (failure.empty() ? "" : "; ") + std::string(text); };
    char text[160];
    if (tested.size() != reference.size()) add("frames of different sizes");
    if (result.psnrDb < minPsnrDb) {
        std::snprintf(text, sizeof text, "PSNR %.1f dB, %.1f dB under %g", result.psnrDb, minPsnrDb - result.psnrDb,
                      minPsnrDb);
        add(text);
    }
    if (result.offShare > maxOffShare) {
        // The 1e-9 floor keeps a zero limit from dividing by zero. Example: 0.001 against 0.0005
        // reads "0.100% off, 2.0 times 0.05%".
        std::snprintf(text, sizeof text, "%.3f%% off, %.1f times %g%%", result.offShare * 100.0,
                      result.offShare / std::max(maxOffShare, 1e-9), maxOffShare * 100.0);
        add(text);
    }
    if (result.worstStrength > maxClumpLevel) {
        const Clump& worst = result.clumps.front();
        // The position is the middle of the bounding box, halved by integer division.
        std::snprintf(text, sizeof text, "clump of %d px at %d,%d off by %d on average in a block, %d over %d",
                      worst.pixels, (worst.left + worst.right) / 2, (worst.top + worst.bottom) / 2, worst.strength,
                      worst.strength - maxClumpLevel, maxClumpLevel);
        add(text);
    }
    result.passes = failure.empty();
    return result;
}

std::vector<Clump> failingClumps(const FrameComparison& comparison) {
    return {comparison.clumps.begin(), comparison.clumps.begin() + long(comparison.failingClumps)};
}

MomentSigns momentSigns(const FrameComparison& comparison) {
    MomentSigns signs{};
    for (size_t c = 0; c < 3; ++c) {
        signs.meanLevels[c] = comparison.meanSignedDelta[c];
        signs.balance[c] = comparison.signBalance[c];
    }
    return signs;
}
