// The frame-rate and score overlays drawn from a test atlas whose cells have their own
// colours, so each quad shows which cell it took.

#include <cmath>
#include <string>
#include <vector>

#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"
#include "ui/digits.h"

namespace {

constexpr int kAtlasSize = 64;  // px, 4 x 4 cells of 16
constexpr int kCellSize = 16;

// Column m, row n (row 0 the top quarter as displayed).
Rgba cellColour(int m, int n) { return {40 + 60 * m, 40 + 60 * n, 220, 255}; }
Rgba digitColour(int d) { return cellColour(d % 4, d / 4); }

class DigitsOverlayTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        digitsTexture = loadTestPicture(kAtlasSize, atlasTexel);
        ASSERT_NE(digitsTexture, 0u);
        beginFrame();
    }

    // The left quarter of every cell is transparent, to show the glyphs are cut out.
    static Rgba atlasTexel(int x, int fileRow) {
        const int n = (kAtlasSize - 1 - fileRow) / kCellSize;
        const Rgba c = cellColour(x / kCellSize, n);
        return {c.r, c.g, c.b, x % kCellSize < kCellSize / 4 ? 0 : 255};
    }

    static Rgba at(float x, float y, float z) { return colourAtEye(x, y, z); }

    static void expectStateRestored() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

void setDigits(int* slots, int count, const std::vector<int>& digits) {
    for (int i = 0; i < count; ++i) slots[i] = i < int(digits.size()) ? digits[i] : kBlankDigit;
}

constexpr float kScoreY = -1.5f;  // middle of the score row
constexpr float kScoreZ = -12.0f;
constexpr float kFpsY = 10.5f;  // middle of the frame-rate row
constexpr float kFpsZ = -20.0f;

TEST_F(DigitsOverlayTest, ScoreDigitsLandLeastSignificantRightmost) {
    const struct {
        std::vector<int> digits;  // least significant first
        float leftX;              // left edge of the most significant digit
        const char* what;
    } cases[] = {
        {{5, 4, 3, 2, 1}, 1.0f, "12345"},
        {{0}, 5.0f, "0"},
        {{0, 8, 9, 6, 7, 2, 3, 1}, -2.0f, "13276980, all eight slots"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        beginFrame();
        setDigits(scoreDigits, kScoreDigitSlots, c.digits);
        drawScoreOverlay();
        maybeSave("digits_score");
        for (std::size_t i = 0; i < c.digits.size(); ++i) {
            const float left = 5.0f - float(i);
            EXPECT_TRUE(near(at(left + 0.5f, kScoreY, kScoreZ), digitColour(c.digits[i]), 4))
                << "slot " << i << ": " << describe(at(left + 0.5f, kScoreY, kScoreZ));
            // The transparent quarter of the cell lets the background through.
            EXPECT_TRUE(near(at(left + 0.1f, kScoreY, kScoreZ), kClearColour, 4)) << "slot " << i;
        }
        // Nothing left of the number or right of the units digit.
        EXPECT_TRUE(near(at(c.leftX - 0.5f, kScoreY, kScoreZ), kClearColour, 2));
        EXPECT_TRUE(near(at(6.5f, kScoreY, kScoreZ), kClearColour, 2));
        expectStateRestored();
    }
}

TEST_F(DigitsOverlayTest, FrameRateShowsItsDigitsAndTheLabel) {
    const struct {
        std::vector<int> digits;  // least significant first, empty: a second without frames
        const char* what;
    } cases[] = {
        {{7}, "7 frames"},
        {{}, "no frames"},
        {{2, 1, 0, 0, 1}, "10012 frames, all five slots"},
    };
    glDisable(GL_DEPTH_TEST);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        beginFrame();
        glDisable(GL_DEPTH_TEST);
        setDigits(fpsDigits, kFpsDigitSlots, c.digits);
        drawFpsOverlay();
        maybeSave("digits_fps");
        for (int i = 0; i < kFpsDigitSlots; ++i) {
            const Rgba expected = i < int(c.digits.size()) ? digitColour(c.digits[i]) : kClearColour;
            const Rgba seen = at(3.5f - float(i), kFpsY, kFpsZ);
            EXPECT_TRUE(near(seen, expected, 4)) << "slot " << i << ": " << describe(seen);
        }
        // The label: columns 2 and 3 of atlas row 2, right of the units digit.
        EXPECT_TRUE(near(at(4.5f, kFpsY, kFpsZ), cellColour(2, 2), 4)) << describe(at(4.5f, kFpsY, kFpsZ));
        EXPECT_TRUE(near(at(5.5f, kFpsY, kFpsZ), cellColour(3, 2), 4)) << describe(at(5.5f, kFpsY, kFpsZ));
        EXPECT_TRUE(near(at(6.5f, kFpsY, kFpsZ), kClearColour, 2));
        expectStateRestored();
    }
}

}  // namespace
