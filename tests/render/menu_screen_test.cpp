// Both menu screens drawn from small test pictures: background orientation, the dial's
// hands about their pivot, and the check mark inside the box it marks.

#include <cmath>
#include <string>
#include <vector>

#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"
#include "ui/menu.h"

namespace {

// Lit colours are half the material colour, so white and grey hands stay apart.
constexpr int kHalf = 128;
const Rgba kBottomHalf = {0, 0, 200, 255};
const Rgba kTopHalf = {0, 200, 0, 255};
const Rgba kCheckRed = {255, 0, 0, 255};
const Rgba kWhiteHand = {kHalf, kHalf, kHalf, 255};
const Rgba kGreyHand = {102, 102, 102, 255};

Rgba lit(const Rgba& c) { return {c.r / 2, c.g / 2, c.b / 2, 255}; }

class MenuScreenTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, half);
        // Blue along the picture's bottom half, green along its top half.
        const TexelPainter halves = [](int, int row) { return row < 128 ? kBottomHalf : kTopHalf; };
        mainMenuTexture = loadTestPicture(256, halves);
        settingsTexture = loadTestPicture(256, halves);
        // Red left half, transparent right half.
        checkTexture = loadTestPicture(16, [](int x, int) { return x < 8 ? kCheckRed : Rgba{0, 0, 0, 0}; });
        ASSERT_NE(mainMenuTexture, 0u);
        ASSERT_NE(checkTexture, 0u);
        beginFrame();
    }

    static Rgba at(float x, float y, float z) { return colourAtEye(x, y, z); }

    static void expectStateRestored() {
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, 1);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

TEST_F(MenuScreenTest, BackgroundFillsTheWindowUpright) {
    for (int screen : {1, 2}) {
        SCOPED_TRACE(screen);
        beginFrame();
        menuScreen = screen;
        drawMenu();
        const struct {
            int x, y;
            Rgba expected;
        } samples[] = {
            {1, 1, lit(kTopHalf)},       {510, 1, lit(kTopHalf)},      {256, 100, lit(kTopHalf)},
            {1, 382, lit(kBottomHalf)}, {510, 382, lit(kBottomHalf)}, {256, 280, lit(kBottomHalf)},
        };
        for (const auto& s : samples)
            EXPECT_TRUE(near(pixelAt(s.x, s.y), s.expected, 3)) << s.x << "," << s.y << ": " << describe(pixelAt(s.x, s.y));
        expectStateRestored();
    }
}

TEST_F(MenuScreenTest, NoScreenDrawsNothing) {
    menuScreen = 0;
    drawMenu();
    EXPECT_EQ(pixelsDifferingFrom(kClearColour, 2, kWidth, kHeight), 0);
}

// Pivot (6, -17); angle 0 points down and angles grow clockwise on screen.
TEST_F(MenuScreenTest, HandsTurnClockwiseFromStraightDown) {
    constexpr float kPivotX = 6.0f, kPivotY = -17.0f;
    const struct {
        float widthAngle, heightAngle;
        float whiteX, whiteY;  // a point 2.5 units along the white hand
        float greyX, greyY;    // a point 2 units along the grey hand
    } cases[] = {
        {0.0f, 180.0f, 0.0f, -2.5f, 0.0f, 2.0f},
        {90.0f, 270.0f, -2.5f, 0.0f, 2.0f, 0.0f},
        {270.0f, 0.0f, 2.5f, 0.0f, 0.0f, -2.0f},
        // Unwrapped angles, as the idle spin leaves them.
        {720.0f + 180.0f, 360.0f + 90.0f, 0.0f, 2.5f, -2.0f, 0.0f},
    };
    menuScreen = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.widthAngle) + " / " + std::to_string(c.heightAngle));
        beginFrame();
        widthNeedleAngle = c.widthAngle;
        heightNeedleAngle = c.heightAngle;
        drawMenu();
        maybeSave("menu_hands");
        const Rgba white = at(kPivotX + c.whiteX, kPivotY + c.whiteY, -41.0f);
        const Rgba grey = at(kPivotX + c.greyX, kPivotY + c.greyY, -40.5f);
        EXPECT_TRUE(near(white, kWhiteHand, 3)) << describe(white);
        EXPECT_TRUE(near(grey, kGreyHand, 3)) << describe(grey);
        // The white hand is not also pointing the opposite way.
        const Rgba opposite = at(kPivotX - c.whiteX, kPivotY - c.whiteY, -41.0f);
        EXPECT_FALSE(near(opposite, kWhiteHand, 3)) << describe(opposite);
        expectStateRestored();
    }
}

TEST_F(MenuScreenTest, CheckMarkSitsInTheBoxItMarks) {
    // Hit rectangles of the resolution boxes, window pixels.
    const struct {
        int index;
        float offset;
        int top, bottom;
    } boxes[] = {
        {0, 0.0f, 39, 62},     {1, 4.4f, 75, 99},      {4, 17.7f, 182, 207},
        {6, 26.6f, 252, 278},  {7, 31.0f, 290, 315},
    };
    constexpr int kBoxLeft = 15, kBoxRight = 47;
    menuScreen = 2;
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.index);
        beginFrame();
        checkMarkOffset = b.offset;
        drawMenu();
        maybeSave("menu_check");
        const float centreY = 17.7f - b.offset;
        int px = 0, py = 0;
        eyeToPixel(-27.8f, centreY, -41.0f, px, py);
        EXPECT_GE(px, kBoxLeft);
        EXPECT_LE(px, kBoxRight);
        EXPECT_GE(py, b.top);
        EXPECT_LE(py, b.bottom);
        // The mark's opaque half shows, its transparent half lets the box through.
        EXPECT_TRUE(near(at(-28.4f, centreY, -41.0f), lit(kCheckRed), 3)) << describe(at(-28.4f, centreY, -41.0f));
        // Half a unit up, clear of the background's own colour edge at y 0.
        const float clearY = centreY + 0.5f;
        const Rgba behind = clearY > 0.0f ? lit(kTopHalf) : lit(kBottomHalf);
        EXPECT_TRUE(near(at(-27.2f, clearY, -41.0f), behind, 3)) << describe(at(-27.2f, clearY, -41.0f));
        expectStateRestored();
    }
}

}  // namespace
