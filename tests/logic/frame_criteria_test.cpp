// The validation's clump and bias criteria on hand-made frames: what a correct renderer's
// differences look like (single pixels, thin edges, a soft sliver, rounding both ways)
// against what a fault makes (a solid wrong spot, a speckled one, every small difference
// lower).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/difference_picture.h"
#include "app/frame_comparison.h"
#include "app/frame_criteria.h"

namespace {

constexpr int kSize = 24;

Frame greyFrame() { return Frame(size_t(kSize) * kSize * 3, 100); }

// The reference grey with each listed pixel's red channel moved by delta.
Frame withPixels(const std::vector<std::pair<int, int>>& pixels, int delta) {
    Frame frame = greyFrame();
    for (const auto& [x, y] : pixels) frame[(size_t(y) * kSize + size_t(x)) * 3] = uint8_t(100 + delta);
    return frame;
}

std::vector<std::pair<int, int>> rectangle(int left, int top, int width, int height) {
    std::vector<std::pair<int, int>> pixels;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) pixels.push_back({x, y});
    return pixels;
}

std::vector<std::pair<int, int>> diagonal(int from, int length, int thickness) {
    std::vector<std::pair<int, int>> pixels;
    for (int i = 0; i < length; ++i)
        for (int t = 0; t < thickness; ++t) pixels.push_back({from + i + t, from + i});
    return pixels;
}

}  // namespace

TEST(FrameCriteria, OnlyAStrongSolidClumpFailsItsMoment) {
    // A 4 x 4 spot with every other pixel of its last row missing: speckled, still solid.
    std::vector<std::pair<int, int>> speckled = rectangle(8, 8, 4, 3);
    speckled.push_back({8, 11});
    speckled.push_back({10, 11});
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pixels;
        int delta;
        int strength;  // expected of the strongest clump
        bool passes;
    };
    const Case cases[] = {
        {"a single pixel far off", {{5, 5}}, 150, 0, true},
        {"scattered single pixels", {{2, 2}, {9, 3}, {20, 20}, {14, 6}}, 150, 0, true},
        {"an edge line one pixel wide", rectangle(2, 10, 20, 1), 150, 0, true},
        {"an edge line two pixels wide", rectangle(2, 10, 20, 2), 150, 0, true},
        {"a diagonal edge two pixels wide", diagonal(2, 18, 2), 150, 0, true},
        {"a solid sliver off by a ramp of soft shading", rectangle(8, 8, 4, 4), kDefaultMaxClumpLevel, 72, true},
        {"a solid spot just over the limit", rectangle(8, 8, 4, 4), kDefaultMaxClumpLevel + 1, 73, false},
        {"a solid spot of a wrong colour", rectangle(8, 8, 3, 3), 150, 150, false},
        {"a speckled spot", speckled, 150, 150, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FrameComparison result =
            compareFrames(withPixels(c.pixels, c.delta), greyFrame(), kSize, 0.0, 1.0);  // PSNR and share let pass
        ASSERT_FALSE(result.clumps.empty());
        EXPECT_EQ(result.worstStrength, c.strength);
        EXPECT_EQ(result.passes, c.passes) << result.failure;
        EXPECT_EQ(result.failure.find("clump of ") != std::string::npos, !c.passes) << result.failure;
        EXPECT_EQ(result.failingClumps, c.passes ? 0u : 1u);
    }
}

TEST(FrameCriteria, ClumpsAreJoinedAcrossSmallGapsAndBoxed) {
    // Two spots a pixel apart are one clump; one further off is another.
    std::vector<std::pair<int, int>> pixels = rectangle(2, 2, 3, 3);
    for (const auto& p : rectangle(6, 2, 3, 3)) pixels.push_back(p);
    for (const auto& p : rectangle(15, 15, 4, 4)) pixels.push_back(p);
    const std::vector<Clump> clumps = findClumps(withPixels(pixels, -90), greyFrame(), kSize, kSize, 24);
    ASSERT_EQ(clumps.size(), 2u);
    // Equal strength: the larger first.
    EXPECT_EQ(clumps[0].pixels, 18);
    EXPECT_EQ(clumps[0].left, 2);
    EXPECT_EQ(clumps[0].right, 8);
    EXPECT_EQ(clumps[0].top, 2);
    EXPECT_EQ(clumps[0].bottom, 4);
    EXPECT_EQ(clumps[1].pixels, 16);
    EXPECT_EQ(clumps[1].blockOff, 16);
    EXPECT_EQ(clumps[1].blockLeft, 15);
    EXPECT_EQ(clumps[1].blockTop, 15);
    EXPECT_EQ(clumps[1].largestDelta, 90);
    // Within the off threshold nothing is a clump.
    EXPECT_TRUE(findClumps(withPixels(pixels, 24), greyFrame(), kSize, kSize, 24).empty());
}

TEST(FrameCriteria, AOneSidedBiasAcrossTheMomentsFailsTheRun) {
    struct Case {
        const char* name;
        std::vector<MomentSigns> moments;
        bool tested, passes;
        int worstChannel;
    };
    const auto many = [](size_t count, MomentSigns signs) { return std::vector<MomentSigns>(count, signs); };
    // Rounding both ways with a small mean that leans one way, as softpipe against llvmpipe.
    std::vector<MomentSigns> rounding;
    for (int i = 0; i < 18; ++i) {
        const double lean = i % 2 == 0 ? 0.3 : -0.2;
        rounding.push_back({{-0.02, 0.015, 0.01}, {-0.1, lean, -lean}});
    }
    // A light too dim: every small difference lower, by a twentieth of a level on average.
    std::vector<MomentSigns> dim;
    for (int i = 0; i < 18; ++i) dim.push_back({{-0.01 * (i % 5), -0.05, -0.04}, {-1.0, -1.0, -1.0}});
    const Case cases[] = {
        {"equal frames", many(18, {{0, 0, 0}, {0, 0, 0}}), true, true, 0},
        {"rounding both ways", rounding, true, true, 0},
        {"a light too dim", dim, true, false, 0},
        {"one-sided but far under a hundredth of a level", many(18, {{0, 0, -0.004}, {0, 0, -1.0}}), true, true, 2},
        {"blue a little higher everywhere", many(18, {{0, 0, 0.03}, {0, 0, 0.7}}), true, false, 2},
        {"too few moments to tell", many(5, {{-0.05, -0.05, -0.05}, {-1.0, -1.0, -1.0}}), false, true, 0},
        // Red leans further but by too little to count; green fails and is the one named.
        {"the failing channel named", many(18, {{-0.001, 0.02, 0}, {-1.0, 0.8, 0}}), true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BiasFigures bias = measureBias(c.moments);
        EXPECT_EQ(bias.tested, c.tested);
        EXPECT_EQ(bias.passes, c.passes) << biasText(bias);
        EXPECT_EQ(bias.worstChannel, c.worstChannel) << biasText(bias);
    }
    const BiasFigures dimBias = measureBias(dim);
    EXPECT_NEAR(dimBias.meanLevels[1], -0.05, 1e-9);
    EXPECT_LT(dimBias.t[0], -3);
    EXPECT_EQ(dimBias.t[1], 0);  // the same mean in every moment: no spread to weigh it by
    EXPECT_EQ(biasLevelsText(dimBias), "-0.018 levels in R, balance -1.00");
}

// A moment's balance counts the small differences of each channel by their sign; those off
// by more than the off threshold (edges, single far pixels) do not count.
TEST(FrameCriteria, TheBalanceWeighsTheSmallDifferencesBySign) {
    Frame tested = greyFrame();
    for (size_t p = 0; p < 30; ++p) tested[p * 3] = 98;      // red: 30 lower
    for (size_t p = 30; p < 40; ++p) tested[p * 3] = 101;    // 10 higher
    tested[40 * 3] = 250;                                    // one far higher, not counted
    for (size_t p = 0; p < 8; ++p) tested[p * 3 + 2] = 103;  // blue: 8 higher
    const FrameComparison result = compareFrames(tested, greyFrame(), kSize);
    EXPECT_DOUBLE_EQ(result.signBalance[0], (10.0 - 30.0) / 40.0);
    EXPECT_DOUBLE_EQ(result.signBalance[1], 0.0);
    EXPECT_DOUBLE_EQ(result.signBalance[2], 1.0);
}

TEST(FrameCriteria, TheDifferencePictureBoxesEachFailingClump) {
    const Frame tested = withPixels(rectangle(10, 10, 4, 4), 150);
    const FrameComparison result = compareFrames(tested, greyFrame(), kSize);
    ASSERT_EQ(result.failingClumps, 1u);
    const auto pixel = [](const Frame& picture, int x, int y) {
        const size_t at = (size_t(y) * kSize + size_t(x)) * 3;
        return std::vector<int>{picture[at], picture[at + 1], picture[at + 2]};
    };
    const std::vector<int> magenta = {255, 0, 255};
    const Frame boxed = differencePicture(tested, greyFrame(), kSize, kSize, failingClumps(result));
    const Frame plain = differencePicture(tested, greyFrame(), kSize, kSize);
    // The box runs 5 px outside the clump, on all four sides; the clump itself keeps its colour.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 12}, {18, 12}, {12, 5}, {12, 18}}) {
        EXPECT_EQ(pixel(boxed, x, y), magenta) << x << "," << y;
        EXPECT_NE(pixel(plain, x, y), magenta) << x << "," << y;
    }
    EXPECT_EQ(pixel(boxed, 11, 11), pixel(plain, 11, 11));
}

TEST(FrameCriteria, TheClumpPictureShowsTestedBesideReferenceZoomed) {
    Frame tested = greyFrame(), reference = greyFrame();
    for (size_t p = 0; p < size_t(kSize) * kSize; ++p) {
        reference[p * 3 + 1] = uint8_t(p);  // every pixel its own green
        tested[p * 3 + 1] = uint8_t(p);
    }
    tested[(size_t(12) * kSize + 12) * 3] = 250;
    Clump clump;
    clump.left = clump.right = clump.top = clump.bottom = 12;
    int width = 0, height = 0;
    const Frame picture = clumpPicture(tested, reference, kSize, kSize, clump, width, height);
    // The whole 24 px frame, zoomed 10 times, twice with a gap, under a caption.
    const int zoom = 10, panel = kSize * zoom, caption = height - panel;
    EXPECT_EQ(width, 2 * panel + 8);
    EXPECT_GT(caption, 0);
    ASSERT_EQ(picture.size(), size_t(width) * size_t(height) * 3);
    const auto at = [&](int side, int frameX, int frameY, int c) {
        const int x = side * (panel + 8) + frameX * zoom + zoom / 2, y = caption + frameY * zoom + zoom / 2;
        return int(picture[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]);
    };
    EXPECT_EQ(at(0, 12, 12, 0), 250);
    EXPECT_EQ(at(1, 12, 12, 0), 100);
    EXPECT_EQ(at(0, 3, 7, 1), 7 * kSize + 3);
    EXPECT_EQ(at(1, 3, 7, 1), 7 * kSize + 3);
}
