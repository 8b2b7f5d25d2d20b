// Contrail puffs: how they look along the row and how their distances start over.
// No GL context here: the GL calls do nothing, the distances are what is checked.
#include <gtest/gtest.h>

#include <vector>

#include "aircraft/contrail.h"
#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/state.h"

namespace {

TEST(ContrailPuffLook, SizeAndOpacityFollowDistance) {
    struct Case {
        float distance;
        float size;
        float opacity;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},     // invisible, a 2 x 2 quad
        {50.0f, 1.5f, 0.5f},
        {99.0f, 1.99f, 0.99f},
        {100.0f, 2.0f, 1.0f},
        {124.0f, 2.0f, 1.0f},
        {125.0f, 2.0f, 0.9f},   // the fade starts with a step
        {130.0f, 2.0f, 0.4f},
        {134.0f, 2.0f, 0.0f},
        {150.0f, 2.0f, -1.6f},  // clamped to invisible by GL
    };
    for (const Case& c : cases) {
        const PuffLook look = puffLook(c.distance);
        EXPECT_NEAR(look.size, c.size, 1e-5f) << "d = " << c.distance;
        EXPECT_NEAR(look.opacity, c.opacity, 1e-5f) << "d = " << c.distance;
    }
}

TEST(ContrailPuffWrap, DrawingTakesOffOnePeriodPerFrameOnceAt150) {
    struct Case {
        float start;
        std::vector<float> afterEachFrame;
    };
    const Case cases[] = {
        {0.0f, {0.0f}},
        {149.5f, {149.5f, 149.5f}},
        {150.0f, {0.0f, 0.0f}},
        {151.25f, {1.25f}},
        // Left to grow while the contrail was off: back in range after three frames.
        {450.0f, {300.0f, 150.0f, 0.0f, 0.0f}},
        {1000.0f, {850.0f, 700.0f, 550.0f, 400.0f, 250.0f, 100.0f, 100.0f}},
    };
    const float emitter[3] = {0.0f, 1.0f, 0.0f};
    for (const Case& c : cases) {
        float distance = c.start;
        for (size_t frame = 0; frame < c.afterEachFrame.size(); ++frame) {
            drawContrailPuff(distance, 10.0f, emitter);
            EXPECT_FLOAT_EQ(distance, c.afterEachFrame[frame]) << "start " << c.start << ", frame " << frame + 1;
        }
    }
}

TEST(ContrailPuffWrap, FighterWrapsOnlyWhileItsContrailIsOn) {
    const struct {
        int contrailOn;
        float expected;
    } cases[] = {{0, 450.0f}, {1, 300.0f}, {2, 450.0f}};
    for (const auto& c : cases) {
        resetDozarState();
        drakenContrailOn = c.contrailOn;
        for (float& d : drakenContrailParticles) d = 450.0f;
        drawDraken();
        for (float d : drakenContrailParticles) ASSERT_FLOAT_EQ(d, c.expected) << "flag " << c.contrailOn;
    }
}

TEST(ContrailPuffWrap, BomberEnginesShareOneDistancePerPuff) {
    // Each of the four engines draws the same value in turn and may wrap it for the next:
    // 150 is drawn once at 150 and three times at 0; 450 comes down to 0 within one frame.
    const struct {
        float start;
        float expected;
    } cases[] = {{149.0f, 149.0f}, {150.0f, 0.0f}, {300.0f, 0.0f}, {450.0f, 0.0f}, {750.0f, 150.0f}};
    for (const auto& c : cases) {
        resetDozarState();
        for (float& d : tu95ContrailParticles) d = c.start;
        drawTu95();
        for (float d : tu95ContrailParticles) ASSERT_FLOAT_EQ(d, c.expected) << "start " << c.start;
    }
}

}  // namespace
