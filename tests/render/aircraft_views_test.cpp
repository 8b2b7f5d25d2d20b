// The aircraft as they show on screen: which parts their switches bring, and whether the
// embedded meshes give the outlines of a fighter and a bomber. Views are orthographic,
// with the light from the viewer. Set DOZAR_SAVE_FRAMES to keep the frames as PNG files.
#include <algorithm>
#include <string>
#include <vector>

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"

namespace {

struct Box {
    float low[3];
    float high[3];
};

struct ScreenRect {
    int x0, y0, x1, y1;  // window px, y up, inclusive
};

class AircraftViewsTest : public RenderTest {
protected:
    // Texture names belong to this test's context; later tests start from none.
    void TearDown() override {
        for (unsigned int* name : {&drakenBodyTexture, &drakenGearTexture, &drakenStoresTexture,
                                   &drakenContrailTexture, &tu95FuselageTexture, &tu95WingsTexture,
                                   &tu95PropellerTexture, &tu95ContrailTexture}) {
            *name = 0;
        }
        RenderTest::TearDown();
    }


    // The window rectangle covering a box of aircraft units in the current view.
    static ScreenRect rectOf(const Box& box) {
        GLdouble modelview[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int corner = 0; corner < 8; ++corner) {
            double x, y, z;
            gluProject(corner & 1 ? box.high[0] : box.low[0], corner & 2 ? box.high[1] : box.low[1],
                       corner & 4 ? box.high[2] : box.low[2], modelview, projection, viewport, &x, &y, &z);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        return {int(x0 + 0.5), int(y0 + 0.5), int(x1 - 0.5), int(y1 - 0.5)};
    }

    // Pixels inside the rectangle that are not the clear colour; also records in `depthWritten`
    // whether any of them wrote depth.
    static int coveredIn(const ScreenRect& r, bool* depthWritten = nullptr) {
        const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
        if (w <= 0 || h <= 0) return 0;
        std::vector<unsigned char> colour(size_t(w) * h * 4);
        std::vector<float> depth(size_t(w) * h);
        glReadPixels(r.x0, r.y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
        glReadPixels(r.x0, r.y0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        int count = 0;
        if (depthWritten != nullptr) *depthWritten = false;
        for (size_t i = 0; i < depth.size(); ++i) {
            const Rgba c = {colour[4 * i], colour[4 * i + 1], colour[4 * i + 2], colour[4 * i + 3]};
            if (near(c, kClearColour, 6)) continue;
            ++count;
            if (depthWritten != nullptr && depth[i] < 1.0f) *depthWritten = true;
        }
        return count;
    }

    // Covered pixels and their bounding rectangle over the whole frame.
    static int coveredFrame(ScreenRect* bounds) {
        return coveredWithin({0, 0, kWidth - 1, kHeight - 1}, bounds);
    }

    static int coveredWithin(const ScreenRect& r, ScreenRect* bounds) {
        const int w = r.x1 - r.x0 + 1, h = r.y1 - r.y0 + 1;
        std::vector<unsigned char> colour(size_t(w) * h * 4);
        glReadPixels(r.x0, r.y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
        int count = 0;
        *bounds = {kWidth, kHeight, -1, -1};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &colour[(size_t(y) * w + x) * 4];
                if (near({p[0], p[1], p[2], p[3]}, kClearColour, 6)) continue;
                ++count;
                bounds->x0 = std::min(bounds->x0, r.x0 + x), bounds->x1 = std::max(bounds->x1, r.x0 + x);
                bounds->y0 = std::min(bounds->y0, r.y0 + y), bounds->y1 = std::max(bounds->y1, r.y0 + y);
            }
        }
        return count;
    }
};

const float kUp[3] = {0.0f, 1.0f, 0.0f};
// From above with this up, the nose points to the screen's right.
const float kLeftWingUp[3] = {0.0f, 0.0f, -1.0f};
const float kFromAhead[3] = {300.0f, 0.0f, 0.0f};
const float kFromAbove[3] = {0.0f, 300.0f, 0.0f};
const float kFromRight[3] = {0.0f, 0.0f, 300.0f};

TEST_F(AircraftViewsTest, GearAndFlameShowOnlyWhileTheirFlagIsOne) {
    // Below the body's lowest point (0.33 units up) only the gear reaches; behind the
    // nozzle (x -5.83) only the flame.
    const Box gearBand = {{-3.8f, -0.3f, -2.0f}, {4.1f, 0.25f, 2.0f}};
    const Box flameBand = {{-10.6f, 0.9f, -0.3f}, {-6.2f, 1.5f, 0.3f}};
    const float centre[3] = {-1.0f, 1.5f, 0.0f};
    const struct {
        int flag;
        bool shown;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        drakenGearDown = c.flag;
        drakenFlameOn = c.flag;
        lookAtOrtho(24.0f, centre, kFromRight, kUp);
        drawDraken();
        bool flameWroteDepth = false;
        const int gear = coveredIn(rectOf(gearBand));
        const int flame = coveredIn(rectOf(flameBand), &flameWroteDepth);
        if (c.shown) {
            maybeSave("aircraft_fighter_gear_flame");
            EXPECT_GT(gear, 200) << "flag " << c.flag;
            EXPECT_GT(flame, 200) << "flag " << c.flag;
            // Translucent, yet it hides what is drawn behind it later.
            EXPECT_TRUE(flameWroteDepth);
        } else {
            EXPECT_EQ(gear, 0) << "flag " << c.flag;
            EXPECT_EQ(flame, 0) << "flag " << c.flag;
        }
    }
}

TEST_F(AircraftViewsTest, OutlinesSpanTheModelsAndAreBroadFromAboveAndSlimEdgeOn) {
    loadDrakenTextures();
    loadTu95Textures();
    // Puffs past 134 units are fully transparent: only the aircraft themselves cover pixels.
    for (float& d : tu95ContrailParticles) d = 140.0f;
    drakenContrailOn = 0;
    tu95PropellerAngle = 20.0f;

    enum { kAbove, kSide, kAhead };
    const struct {
        const char* name;
        const float* eyeOffset;
        const float* up;
    } views[] = {{"above", kFromAbove, kLeftWingUp}, {"side", kFromRight, kUp}, {"ahead", kFromAhead, kUp}};
    // Seen from the side the propeller discs are edge on, so the outline is the meshes'
    // (with the flame for the fighter). From ahead the bomber shows its eight discs, so
    // its flat view is compared with its side view instead.
    const struct {
        const char* name;
        void (*draw)();
        float unitsAcross;
        float centre[3];
        Box sideExtent;  // units
        int slimView;
        int broadFactor;
    } aircraft[] = {
        {"fighter", drawDraken, 24.0f, {-0.7f, 1.6f, 0.0f}, {{-10.72f, -0.37f, -4.76f}, {9.28f, 3.62f, 4.76f}}, kAhead,
         3},
        {"bomber", drawTu95, 72.0f, {-4.2f, 3.7f, 0.0f}, {{-28.52f, -1.51f, -24.82f}, {20.16f, 8.87f, 24.82f}}, kSide,
         2},
    };

    for (const auto& a : aircraft) {
        int covered[3] = {};
        for (int v : {kAbove, kSide, kAhead}) {
            lookAtOrtho(a.unitsAcross, a.centre, views[v].eyeOffset, views[v].up);
            a.draw();
            maybeSave((std::string("aircraft_") + a.name + "_" + views[v].name).c_str());
            ScreenRect drawn{};
            covered[v] = coveredFrame(&drawn);
            if (v != kSide) continue;
            // px: the pointed nose and flame tip cover no pixel centre in their last sliver.
            constexpr int kTolerance = 3;
            const ScreenRect expected = rectOf(a.sideExtent);
            EXPECT_NEAR(drawn.x0, expected.x0, kTolerance) << a.name << " tail";
            EXPECT_NEAR(drawn.x1, expected.x1, kTolerance) << a.name << " nose";
            EXPECT_NEAR(drawn.y0, expected.y0, kTolerance) << a.name << " bottom";
            EXPECT_NEAR(drawn.y1, expected.y1, kTolerance) << a.name << " fin top";
        }
        // Wings seen flat against the aircraft seen with its wings edge on.
        EXPECT_GT(covered[kAbove], a.broadFactor * covered[a.slimView])
            << a.name << ": above " << covered[kAbove] << ", " << views[a.slimView].name << " " << covered[a.slimView];
    }
}

}  // namespace
