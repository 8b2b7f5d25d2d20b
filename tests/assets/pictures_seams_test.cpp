// Pictures that the program repeats tile without a visible seam: the step from the last
// column (or row) to the first is no larger than the picture's own steps between
// neighbours. The terrain mosaics are continuous across their inner seams, and the sky's
// surfaces agree where they meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pictures_support.h"

namespace {

struct Repeat {
    const char* path;
    bool across;  // repeats along the columns (s)
    bool down;    // repeats along the rows (t)
};

// What each program surface repeats, or scrolls, or wraps around.
const Repeat kRepeats[] = {
    {"runway/runway.bmp", true, false},       {"runway/grass_runway.bmp", true, false},
    {"runway/ground.bmp", true, true},        {"runway/sky1.bmp", true, false},
    {"sky2/sky2.bmp", true, false},           {"sky2/sky2_ground.bmp", true, true},
    {"sky2/sky2_cloudl1.bmp", true, true},    {"sky2/sky2_cloudl2.bmp", true, true},
    {"sky2/sky2_cloudl3.bmp", true, true},
};

void expectSeamless(const Image& image, bool rows) {
    const int last = (rows ? image.height : image.width) - 1;
    const double seam = lineDistance(image, last, 0, rows);
    const double inner = largestInnerStep(image, rows);
    EXPECT_LE(seam, inner + 1.0) << (rows ? "rows" : "columns") << ": seam " << seam << ", largest inner step " << inner;
}

std::vector<Image> tiles(int set) {
    std::vector<Image> out;
    for (int i = 1; i <= 4; ++i)
        out.push_back(builtPicture("ground" + std::to_string(set) + "/ground" + std::to_string(set) + "_" +
                                   std::to_string(i) + ".bmp"));
    return out;
}

// Mean distance between column `ca` of a and column `cb` of b (or rows).
double across(const Image& a, int ia, const Image& b, int ib, bool rows) {
    const int n = rows ? a.width : a.height;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += rows ? pixelDistance(a.at(i, ia), b.at(i, ib)) : pixelDistance(a.at(ia, i), b.at(ib, i));
    return sum / n;
}

}  // namespace

TEST(PicturesSeams, RepeatedPicturesTile) {
    for (const Repeat& r : kRepeats) {
        SCOPED_TRACE(r.path);
        const Image image = builtPicture(r.path);
        if (r.across) expectSeamless(image, false);
        if (r.down) expectSeamless(image, true);
    }
}

TEST(PicturesSeams, CloudLayersWrapInAlphaToo) {
    for (int layer = 1; layer <= 3; ++layer) {
        const Image image = builtPicture("sky2/sky2_cloudl" + std::to_string(layer) + ".bmp");
        double seamCols = 0.0, seamRows = 0.0;
        for (int i = 0; i < image.width; ++i) {
            seamCols += std::abs(image.at(0, i)[3] - image.at(image.width - 1, i)[3]);
            seamRows += std::abs(image.at(i, 0)[3] - image.at(i, image.height - 1)[3]);
        }
        EXPECT_LT(seamCols / image.width, 12.0) << layer;
        EXPECT_LT(seamRows / image.width, 12.0) << layer;
    }
}

TEST(PicturesSeams, TerrainMosaicsAreContinuousAcrossTheirInnerSeams) {
    for (int set = 2; set <= 3; ++set) {
        SCOPED_TRACE(set);
        const std::vector<Image> t = tiles(set);
        double inner = 0.0;
        for (const Image& tile : t) inner = std::max(inner, std::max(largestInnerStep(tile, false), largestInnerStep(tile, true)));
        // Tile 1 | tile 2 and tile 3 | tile 4 along z = 0 (s = 0.998 meets s = 0.002).
        EXPECT_LE(across(t[0], 255, t[1], 0, false), inner + 1.0);
        EXPECT_LE(across(t[2], 255, t[3], 0, false), inner + 1.0);
        // Tile 1 over tile 3 and tile 2 over tile 4 along x = 0 (t = 0 meets t = 1).
        EXPECT_LE(across(t[0], 255, t[2], 0, true), inner + 1.0);
        EXPECT_LE(across(t[1], 255, t[3], 0, true), inner + 1.0);
    }
}

TEST(PicturesSeams, TerrainWrappedEdgeRowsAgreeAcrossTheSeam) {
    // At t = 0 and t = 1 linear filtering mixes a tile's edge row with its opposite edge
    // row, half and half; that mix must match on both sides of the seam x = 0.
    for (int set = 2; set <= 3; ++set) {
        SCOPED_TRACE(set);
        const std::vector<Image> t = tiles(set);
        for (int left = 0; left < 2; ++left) {
            const Image& upper = t[size_t(left)];      // tile 1 or 2: its bottom row is at x = 0
            const Image& lower = t[size_t(left + 2)];  // tile 3 or 4: its top row is at x = 0
            double sum = 0.0;
            for (int x = 0; x < 256; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const double a = (upper.at(x, 255)[c] + upper.at(x, 0)[c]) / 2.0;
                    const double b = (lower.at(x, 0)[c] + lower.at(x, 255)[c]) / 2.0;
                    sum += std::abs(a - b) / 3.0;
                }
            }
            EXPECT_LT(sum / 256, 12.0);
        }
    }
}

TEST(PicturesSeams, SkyTopMeetsTheWallsTopRow) {
    const Image wall = builtPicture("sky2/sky2.bmp");
    const Image top = builtPicture("sky2/sky2_top.bmp");
    double wallTop[3] = {0, 0, 0};
    for (int x = 0; x < 256; ++x)
        for (int c = 0; c < 3; ++c) wallTop[c] += wall.at(x, 0)[c] / 256.0;
    // Every edge pixel of the top, all the way round.
    for (int i = 0; i < 256; ++i) {
        const uint8_t* edge[4] = {top.at(i, 0), top.at(i, 255), top.at(0, i), top.at(255, i)};
        for (const uint8_t* p : edge)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], wallTop[c], 6.0) << i;
    }
}

TEST(PicturesSeams, CloudBorderIsClearInsideAndOpaqueOnItsEdges) {
    const Image border = builtPicture("sky2/sky2_cloud_border.bmp");
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(border.at(i, 0)[3], 255);
        EXPECT_EQ(border.at(i, 255)[3], 255);
        EXPECT_EQ(border.at(0, i)[3], 255);
        EXPECT_EQ(border.at(255, i)[3], 255);
    }
    for (int y = 96; y < 160; ++y)
        for (int x = 96; x < 160; ++x) EXPECT_EQ(border.at(x, y)[3], 0);
    // The border's edge colour is the walls' colour at the layers' height (y about -192,
    // row 176 of the walls), so the deck fades into the horizon without a line.
    const Image wall = builtPicture("sky2/sky2.bmp");
    EXPECT_LT(pixelDistance(border.at(0, 128), wall.at(0, 176)), 6.0);
}

TEST(PicturesSeams, SunGlowFallsToNothingAtItsEdge) {
    const Image sun = builtPicture("sky2/sun.bmp");
    ASSERT_EQ(sun.width, 128);
    int maxEdgeAlpha = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const double r = std::hypot(x + 0.5 - 64, y + 0.5 - 64);
            if (r >= 63.0) maxEdgeAlpha = std::max(maxEdgeAlpha, int(sun.at(x, y)[3]));
        }
    }
    EXPECT_EQ(maxEdgeAlpha, 0);
    EXPECT_EQ(sun.at(64, 64)[3], 255);
}

TEST(PicturesSeams, GrassStripFadesOutAtItsLongEdges) {
    // Opaque where the strip shows beside the runway, transparent on its outer rows (where
    // linear filtering also wraps the two edges onto each other).
    const Image grass = builtPicture("runway/grass_runway.bmp");
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(grass.at(x, 0)[3], 0);
        EXPECT_EQ(grass.at(x, 255)[3], 0);
        for (int y = 40; y < 216; ++y) ASSERT_EQ(grass.at(x, y)[3], 255) << x << "," << y;
    }
}
