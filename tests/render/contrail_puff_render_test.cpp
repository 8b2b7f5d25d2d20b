// A contrail puff drawn under a turned and tilted modelview still faces the camera: an
// upright square of its own size round its eye-space position.
#include <algorithm>
#include <vector>

#include "aircraft/contrail.h"
#include "core/gl.h"
#include "render_fixture.h"

namespace {

using ContrailPuffRenderTest = RenderTest;

// Bounding box (window pixels, y from the top) of what differs from the clear colour.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

Box drawnBox(int width, int height) {
    std::vector<unsigned char> frame(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    Box box;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &frame[(size_t(row) * width + x) * 4];
            if (near({p[0], p[1], p[2], p[3]}, kClearColour, 2)) continue;
            const int y = height - 1 - row;
            box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
            box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        }
    return box;
}

TEST_F(ContrailPuffRenderTest, FacesTheCameraWhateverTheAircraftsAttitude) {
    const unsigned int white = loadTestPicture(16, [](int, int) { return Rgba{255, 255, 255, 255}; });
    ASSERT_NE(white, 0u);
    // At 50 units behind the emitter a puff is 1.5 units from its centre to each edge.
    // The row runs along the aircraft's x axis, turned to point away from the camera and
    // then tilted about that axis and banked, which keeps the puff in view.
    const struct {
        const char* what;
        float tilt, bank;  // degrees about x and z
    } attitudes[] = {{"level", 0, 0}, {"tilted", 35, 0}, {"rolled far over", -130, 0}, {"banked", 35, 30},
                     {"banked the other way", -20, -25}};
    for (const auto& a : attitudes) {
        SCOPED_TRACE(a.what);
        beginFrame();
        glDisable(GL_LIGHTING);
        glBindTexture(GL_TEXTURE_2D, white);
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glTranslatef(0, 0, -20);
        glRotatef(-90, 0, 1, 0);
        glRotatef(a.tilt, 1, 0, 0);
        glRotatef(a.bank, 0, 0, 1);
        // Where the puff's centre lands in eye space: 50 units along the row, behind x = 0.
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        const float centre[3] = {m[12] - 50 * m[0], m[13] - 50 * m[1], m[14] - 50 * m[2]};
        float distance = 50;
        const float emitter[3] = {0, 0, 0};
        drawContrailPuff(distance, 0, emitter);
        glDepthMask(GL_TRUE);
        maybeSave("contrail_puff_facing");

        // At 50 units a puff reaches 1.5 units from its centre to each edge, at the centre's depth.
        int left = 0, top = 0, right = 0, bottom = 0;
        eyeToPixel(centre[0] - 1.5f, centre[1] + 1.5f, centre[2], left, top);
        eyeToPixel(centre[0] + 1.5f, centre[1] - 1.5f, centre[2], right, bottom);
        const Box box = drawnBox(kWidth, kHeight);
        EXPECT_NEAR(box.x0, left, 1);
        EXPECT_NEAR(box.x1, right - 1, 1);
        EXPECT_NEAR(box.y0, top, 1);
        EXPECT_NEAR(box.y1, bottom - 1, 1);
    }
}

}  // namespace
