// The digit atlas: a glyph with transparent margins in each of the ten digit
// cells and in the two-cell label, nothing elsewhere, and the overlay's negative t
// coordinates reaching the cells as the atlas lays them out.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pictures/preview.h"
#include "pictures_support.h"

namespace {

// Opaque pixels of a cell block and whether its outer ring is fully transparent.
struct CellInk {
    int opaque;
    bool clearMargin;
    std::vector<uint8_t> alpha;
};

CellInk cellInk(const Image& atlas, int x0, int y0, int w, int h) {
    CellInk ink{0, true, {}};
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const uint8_t a = atlas.at(x, y)[3];
            ink.alpha.push_back(a);
            ink.opaque += a >= 200;
            const bool ring = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
            if (ring && a != 0) ink.clearMargin = false;
        }
    }
    return ink;
}

}  // namespace

TEST(PicturesDigits, EveryDigitCellHoldsAGlyphWithTransparentMargins) {
    const Image atlas = builtPicture("menu/digits.bmp");
    ASSERT_EQ(atlas.width, 64);
    std::set<std::vector<uint8_t>> shapes;
    for (int d = 0; d < 10; ++d) {
        const CellInk ink = cellInk(atlas, 16 * (d % 4), 16 * (d / 4), 16, 16);
        EXPECT_GE(ink.opaque, 14) << d;
        EXPECT_TRUE(ink.clearMargin) << d;
        shapes.insert(ink.alpha);
    }
    EXPECT_EQ(shapes.size(), 10u) << "two digits share a glyph";
    const CellInk label = cellInk(atlas, 32, 32, 32, 16);
    EXPECT_GE(label.opaque, 30);
    EXPECT_TRUE(label.clearMargin);
    for (int m = 0; m < 4; ++m) EXPECT_EQ(cellInk(atlas, 16 * m, 48, 16, 16).opaque, 0) << "row 3 is unused";
}

TEST(PicturesDigits, OverlayCoordinatesReachTheCellsThroughTheRepeatWrap) {
    // Digit d is addressed with s from 0.25m and t from -0.25(n + 1) to -0.25n; sampling
    // its texel centres must give the cell at column m, row n from the top.
    const Image atlas = builtPicture("menu/digits.bmp");
    for (int d = 0; d < 10; ++d) {
        const int m = d % 4, n = d / 4;
        for (int j = 0; j < 16; ++j) {
            for (int i = 0; i < 16; ++i) {
                const double s = 0.25 * m + (i + 0.5) / 64.0;
                const double t = -0.25 * n - (j + 0.5) / 64.0;  // j counts rows down from the top edge
                double rgba[4];
                sampleTexture(atlas, s, t, rgba);
                ASSERT_NEAR(rgba[3] * 255.0, atlas.at(16 * m + i, 16 * n + j)[3], 0.01) << d;
            }
        }
    }
}

TEST(PicturesDigits, CheckMarkOnATransparentGround) {
    const Image check = builtPicture("menu/check.bmp");
    ASSERT_EQ(check.width, 16);
    EXPECT_EQ(check.at(0, 0)[3], 0);
    EXPECT_EQ(check.at(15, 15)[3], 0);
    int opaque = 0;
    for (size_t i = 3; i < check.rgba.size(); i += 4) opaque += check.rgba[i] >= 200;
    EXPECT_GE(opaque, 20);
}
