/*
 * Reads the score a menu screenshot shows by matching each of eight slots against the digit atlas.
 * menuEyeToPixel maps a slot's eye-space corners to window pixels, digitAtlasInk turns the atlas
 * file into a 64 x 64 ink map, and slotCorrelation samples that map across the slot as the
 * filtered texture would show it and compares it with the picture's luminance; readScoreSlots
 * keeps each slot's best digit.
 */
#include "score_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

constexpr int kAtlasSize = 64;  // texels, 4 x 4 cells of 16
constexpr int kScoreSlots = 8;

// Correlation of the picture's luminance over score slot `slot` (x 5 - slot to 6 - slot,
// y -2 to -1 at eye depth 12) with the ink of digit d's atlas cell.
double slotCorrelation(int width, int height, const std::vector<uint8_t>& rgb, const std::vector<double>& atlas,
                       int slot, int digit) {
    double x0, y0, x1, y1;
    // Slot 0 spans x 5 to 6; at depth 12 the half height is 12 * tan 30° ≈ 6.93, giving pixels x ≈
    // 394.6 to 422.3 and y ≈ 219.7 to 247.4.
    menuEyeToPixel(5.0 - slot, -1.0, -12.0, x0, y0);
    menuEyeToPixel(6.0 - slot, -2.0, -12.0, x1, y1);
    // Digits fill the 4-wide grid row by row: digit 6 is column 2, row 1.
    const int column = digit % 4, row = digit / 4;
    std::vector<double> seen, shape;
    // The bounds skip the slot's edge pixels, so slot 0 samples x 396 to 420 and y 221 to 245.
    for (int py = std::max(0, int(std::ceil(y0)) + 1); py < std::min(height, int(y1) - 1); ++py) {
        for (int px = std::max(0, int(std::ceil(x0)) + 1); px < std::min(width, int(x1) - 1); ++px) {
            // Bilinear, as the texture is filtered.
            const double tx = column * 16 + (px + 0.5 - x0) / (x1 - x0) * 16.0 - 0.5;
            const double ty = row * 16 + (py + 0.5 - y0) / (y1 - y0) * 16.0 - 0.5;
            // Clamping to 62 keeps ix + 1 inside the 64-texel row; fx and fy are clamped so edges
            // repeat rather than extrapolate.
            const int ix = std::clamp(int(std::floor(tx)), 0, kAtlasSize - 2);
            const int iy = std::clamp(int(std::floor(ty)), 0, kAtlasSize - 2);
            const double fx = std::clamp(tx - ix, 0.0, 1.0), fy = std::clamp(ty - iy, 0.0, 1.0);
            auto a = [&](int x, int y) { return atlas[size_t(y) * kAtlasSize + x]; };
            shape.push_back((a(ix, iy) * (1 - fx) + a(ix + 1, iy) * fx) * (1 - fy) +
                            (a(ix, iy + 1) * (1 - fx) + a(ix + 1, iy + 1) * fx) * fy);
            const uint8_t* p = &rgb[(size_t(py) * width + px) * 3];
            seen.push_back(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
        }
    }
    // A slot wholly off the picture has no samples and scores 0.
    if (seen.empty()) return 0.0;
    double ms = 0, mt = 0;
    for (size_t i = 0; i < seen.size(); ++i) ms += seen[i], mt += shape[i];
    ms /= double(seen.size());
    mt /= double(seen.size());
    double st = 0, ss = 0, cross = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        cross += (seen[i] - ms) * (shape[i] - mt);
        ss += (seen[i] - ms) * (seen[i] - ms);
        st += (shape[i] - mt) * (shape[i] - mt);
    }
    // Pearson correlation; when the picture or the ink is flat over the slot, 0 is returned
    // instead of dividing by zero.
    return ss < 1e-9 || st < 1e-9 ? 0.0 : cross / std::sqrt(ss * st);
}

}  // namespace

void menuEyeToPixel(double x, double y, double z, double& px, double& py) {
    // Half the visible height at depth -z under a 60° vertical field; half the width is that times
    // 512 / 384.
    const double half = -z * std::tan(M_PI / 6.0);
    px = (x / (half * 512.0 / 384.0) + 1.0) / 2.0 * 512.0;
    py = (1.0 - y / half) / 2.0 * 384.0;
}

std::vector<double> digitAtlasInk(const std::string& buildDir, std::string& why) {
    const std::string path = buildDir + "/textures/menu/digits.bmp";
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> ink;
    // 54 bytes is the smallest file holding the offset, width and height read below.
    if (file.size() < 54) return why = "cannot read " + path, ink;
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    // Little-endian header fields: pixel data offset at byte 10, width at 18, height at 22.
    const uint32_t offset = le32(10), width = le32(18), height = le32(22);
    // Only a 64 x 64 file with four bytes per texel passes.
    if (width != kAtlasSize || height != kAtlasSize || file.size() < offset + kAtlasSize * kAtlasSize * 4)
        return why = "digit atlas is not 64 x 64", ink;
    ink.resize(kAtlasSize * kAtlasSize);
    // Rows are stored bottom-up, BGRA with straight alpha.
    for (int row = 0; row < kAtlasSize; ++row) {
        for (int x = 0; x < kAtlasSize; ++x) {
            const auto texel = [&](int c) { return double(uint8_t(file[offset + (row * kAtlasSize + x) * 4 + c])); };
            // The row is flipped so ink[0] is the top-left texel; alpha scales the luminance, so a
            // transparent texel adds 0 however bright.
            ink[size_t(kAtlasSize - 1 - row) * kAtlasSize + x] =
                texel(3) / 255.0 * (0.299 * texel(2) + 0.587 * texel(1) + 0.114 * texel(0));
        }
    }
    return ink;
}

std::string readScoreSlots(int width, int height, const std::vector<uint8_t>& rgb, const std::vector<double>& atlas) {
    std::string text;
    // Bad sizes give an empty string rather than reading out of range.
    if (width <= 0 || height <= 0 || rgb.size() < size_t(width) * size_t(height) * 3 ||
        atlas.size() < size_t(kAtlasSize * kAtlasSize))
        return text;
    // Slot 7 is leftmost (x -2 to -1), so counting down writes the most significant digit first.
    for (int slot = kScoreSlots - 1; slot >= 0; --slot) {
        int best = -1;
        // A digit must correlate above 0.5 to count, or the slot gets '.'; the strict > keeps the
        // lower digit on a tie.
        double bestCorrelation = 0.5;
        for (int d = 0; d <= 9; ++d) {
            const double c = slotCorrelation(width, height, rgb, atlas, slot, d);
            if (c > bestCorrelation) bestCorrelation = c, best = d;
        }
        text += best < 0 ? '.' : char('0' + best);
    }
    return text;
}
