// Whole frames composed by displayFrame on the offscreen context.
#include <cmath>

#include "app/frame.h"
#include "app/state.h"
#include "app/toolkit.h"
#include "fake_glut.h"
#include "render_fixture.h"

namespace {

class FrameRenderTest : public RenderTest {};

TEST_F(FrameRenderTest, MenuFrameShowsClearColourWhereNothingIsDrawnAndNoWorld) {
    // Put the aircraft straight ahead of the camera: in the menus they must not be drawn.
    drakenPos[2] = -30;
    tu95Pos[2] = -60;
    displayFrame();
    maybeSave("frame_menu");
    EXPECT_TRUE(near(pixelAt(2, 2), kClearColour, 2)) << describe(pixelAt(2, 2));
    EXPECT_TRUE(near(pixelAt(256, 192), kClearColour, 2)) << describe(pixelAt(256, 192));
    EXPECT_EQ(fakeGlut().swaps, 1);
    EXPECT_EQ(fakeGlut().redisplays, 1);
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
