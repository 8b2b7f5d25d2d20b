// The aircraft pictures: sizes, and alpha where the drawing depends on it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/bmp.h"
#include "pictures/pictures.h"
#include "temp_dir.h"

namespace {

// Each test reads from one shared set of aircraft pictures, written once for the whole suite into
// a temporary directory that `dir_` holds from the first test until the suite ends.
class AircraftPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = makeTempDir("aircraft_pictures");
        writeAircraftPictures(dir_);
    }
    static void TearDownTestSuite() { finishTempDir(dir_); }
    // Paths in the tests are relative to that directory, such as "draken/J35_draken.bmp".
    static Image load(const std::string& name) { return readBmp(dir_ + "/" + name); }
    // alpha at texture coordinates (s, t), t = 0 being the bottom row
    static int alphaAt(const Image& img, double s, double t) {
        // The `min` keeps s = 1 or t = 0 on the last column or row instead of one past it; for
        // example, width 256 and s = 0.92 give column 235.
        const int x = std::min(img.width - 1, int(s * img.width));
        // Rows count from the top, so t is flipped first: t = 0.93 on a height of 256 gives (0.07
        // * 256) = 17.92, which is row 17.
        const int y = std::min(img.height - 1, int((1 - t) * img.height));
        return img.at(x, y)[3];
    }
    static std::string dir_;
};
std::string AircraftPictures::dir_;

// Cases not marked opaque are only size-checked here. The body's alpha has its own test below.
TEST_F(AircraftPictures, SizesAndOpaqueSurfaces) {
    const struct {
        const char* name;
        int size;
        bool opaque;
    } cases[] = {
        {"draken/J35_draken_w.bmp", 256, true},   {"draken/J35_draken_sw.bmp", 128, true},
        {"draken/contrail2.bmp", 128, false},     {"tu_95/tu_95_fuselage.bmp", 256, true},
        {"tu_95/tu_95_wings.bmp", 256, true},     {"tu_95/tu_95_f_prop.bmp", 256, false},
        {"tu_95/contrail.bmp", 128, false},       {"draken/J35_draken.bmp", 256, false},
    };
    for (const auto& c : cases) {
        const Image img = load(c.name);
        EXPECT_EQ(img.width, c.size) << c.name;
        EXPECT_EQ(img.height, c.size) << c.name;
        if (!c.opaque) continue;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) ASSERT_EQ(img.at(x, y)[3], 255) << c.name << " at " << x << "," << y;
    }
}

// The body is opaque except the canopy glass, which lets the cockpit show through.
TEST_F(AircraftPictures, BodyTranslucentOnlyInTheCanopy) {
    const Image img = load("draken/J35_draken.bmp");
    int glass = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            // Each pixel is mapped to its texel centre, with t growing upwards, so the canopy box
            // below is in texture coordinates.
            const double s = (x + 0.5) / img.width, t = 1 - (y + 0.5) / img.height;
            const bool canopy = s >= 0.85 && s <= 0.99 && t >= 0.89 && t <= 0.98;
            const int a = img.at(x, y)[3];
            if (!canopy) {
                ASSERT_EQ(a, 255) << x << "," << y;
            }
            // Only partly transparent canopy pixels (alpha 41 to 199) count as glass. Fully opaque
            // or fully clear ones there do not.
            if (canopy && a > 40 && a < 200) ++glass;
        }
    EXPECT_GT(glass, 100);
    EXPECT_LT(alphaAt(img, 0.92, 0.93), 200);
}

TEST_F(AircraftPictures, PuffsFadeToNothingAtTheirEdge) {
    for (const char* name : {"draken/contrail2.bmp", "tu_95/contrail.bmp"}) {
        const Image img = load(name);
        EXPECT_GT(alphaAt(img, 0.5, 0.5), 100) << name;
        // Using k for both rows and columns relies on the puff pictures being square.
        for (int k = 0; k < img.width; ++k) {
            EXPECT_EQ(img.at(k, 0)[3], 0) << name;
            EXPECT_EQ(img.at(0, k)[3], 0) << name;
            EXPECT_EQ(img.at(k, img.height - 1)[3], 0) << name;
            EXPECT_EQ(img.at(img.width - 1, k)[3], 0) << name;
        }
        // soft: alpha falls gradually from the middle outwards
        EXPECT_GT(alphaAt(img, 0.5, 0.5), alphaAt(img, 0.5, 0.82)) << name;
        // Alpha halfway to the edge is still above zero, so it fades rather than cutting off.
        EXPECT_GT(alphaAt(img, 0.5, 0.82), 0) << name;
    }
}

TEST_F(AircraftPictures, PropellerBladesOpaqueGapsClear) {
    const Image img = load("tu_95/tu_95_f_prop.bmp");
    int opaque = 0, clear = 0;
    // walk the circle at 60 % of the radius: four blades, four gaps
    int runs = 0;
    bool was = false;
    // A step is half a degree, so 721 samples cover the full turn, and k = 720 repeats k = 0.
    for (int k = 0; k <= 720; ++k) {
        const double a = k * 3.14159265358979 / 360;
        // A radius of 0.3 in texture units is 60 % of the disc's half-width of 0.5.
        const int alpha = alphaAt(img, 0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a));
        if (alpha == 255) ++opaque;
        if (alpha == 0) ++clear;
        const bool blade = alpha > 128;
        // A run is counted when alpha rises above 128 from a gap. Skipping k = 0 means a blade
        // across angle 0 is counted once, on re-entry near the end of the turn.
        if (blade && !was && k > 0) ++runs;
        was = blade;
    }
    // Of the 721 samples, more than 60 must be fully opaque, and more than half must be fully
    // clear.
    EXPECT_GT(opaque, 60);
    EXPECT_GT(clear, 360);
    EXPECT_EQ(runs, 4);
    // outside the disc's circle nothing shows
    EXPECT_EQ(alphaAt(img, 0.02, 0.02), 0);
}

}  // namespace
