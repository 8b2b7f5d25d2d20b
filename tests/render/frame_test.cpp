// Whole frames composed by displayFrame on the offscreen context.
#include <cmath>
#include <vector>

#include "app/frame.h"
#include "core/gl.h"
#include "core/state.h"
#include "fake_glut.h"
#include "render_fixture.h"
#include "ui/digits.h"
#include "ui/menu.h"

namespace {

class FrameRenderTest : public RenderTest {
protected:
    std::vector<unsigned char> readFrame() {
        std::vector<unsigned char> frame(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        return frame;
    }
};

TEST_F(FrameRenderTest, MenuFrameHoldsOnlyTheMenuAndScore) {
    // Aircraft straight ahead and a frame rate to show: neither may appear in the menus.
    drakenPos[2] = -30;
    tu95Pos[2] = -60;
    fpsDigits[0] = fpsDigits[1] = 8;
    displayFrame();
    displayFrame();
    maybeSave("frame_menu");
    const std::vector<unsigned char> composed = readFrame();

    beginFrame();
    drawMenu();
    drawScoreOverlay();
    EXPECT_TRUE(composed == readFrame());
    EXPECT_EQ(fakeGlut().swaps, 2);
    EXPECT_EQ(fakeGlut().redisplays, 2);
}

TEST_F(FrameRenderTest, ClearColourShowsWhereNothingIsDrawn) {
    // Scene 3 before its set-up draws no scenery and no aircraft, only the frame rate.
    sceneNumber = 3;
    menuScreen = 0;
    sceneReady = 0;
    displayFrame();
    maybeSave("frame_unready_scene");
    EXPECT_TRUE(near(pixelAt(256, 300), kClearColour, 2)) << describe(pixelAt(256, 300));
    EXPECT_TRUE(near(pixelAt(2, 380), kClearColour, 2)) << describe(pixelAt(2, 380));
}

TEST_F(FrameRenderTest, HeightZeroDoesNotFail) {
    fakeGlut().windowHeight = 0;
    displayFrame();
    EXPECT_EQ(windowHeight, 0);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    for (double v : projection) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
