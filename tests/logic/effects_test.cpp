// Light presets and the per-tick drift of propellers, contrails and clouds.
#include "logic_fixture.h"
#include "timeline/effects.h"

namespace {

using EffectsTest = LogicTest;

TEST_F(EffectsTest, PresetsPlaceAPositionalLight) {
    struct Case {
        void (*preset)();
        float x, y, z;
    };
    const Case cases[] = {{setMenuLight, 0, 0, 1000}, {setGroundLight, 0, 10000, 3500}, {setCloudLight, 100, 490, -300}};
    for (const Case& c : cases) {
        c.preset();
        EXPECT_EQ(lightPosition[0], c.x);
        EXPECT_EQ(lightPosition[1], c.y);
        EXPECT_EQ(lightPosition[2], c.z);
        // A w of 1 makes each preset a positional light in GL terms, not a directional one.
        EXPECT_EQ(lightPosition[3], 1.0f);
    }
}

TEST_F(EffectsTest, DriftScalesWithTheStepAndNeverWraps) {
    drakenContrailParticles[0] = 149.9f;
    tu95ContrailParticles[49] = 147;
    // At 5 ms per tick the drift rates per ms show in the results: propeller 0.05 gives 0.25,
    // puffs 0.072 give 0.36 (149.9 becomes 150.26), and clouds 0.0001 give 0.0005.
    timeStep = 5;
    advanceTu95Effects();
    advanceDrakenContrail();
    advanceCloudOffset();
    EXPECT_FLOAT_EQ(tu95PropellerAngle, 0.25f);
    EXPECT_FLOAT_EQ(tu95ContrailParticles[49], 147.36f);
    EXPECT_FLOAT_EQ(tu95ContrailParticles[0], 0.36f);
    EXPECT_FLOAT_EQ(drakenContrailParticles[0], 150.26f);  // only the drawing wraps
    EXPECT_FLOAT_EQ(cloudOffset, 0.0005f);

    // A zero step must leave every drifted value where the first tick put it.
    timeStep = 0;
    advanceTu95Effects();
    advanceDrakenContrail();
    advanceCloudOffset();
    EXPECT_FLOAT_EQ(tu95PropellerAngle, 0.25f);
    EXPECT_FLOAT_EQ(drakenContrailParticles[0], 150.26f);
    EXPECT_FLOAT_EQ(cloudOffset, 0.0005f);
}

TEST_F(EffectsTest, MenuTicksKeepTheMenuLight) {
    setCloudLight();
    // A tick while the menus show puts the menu light back, replacing the cloud preset's z of -300
    // with 1000.
    tickAt(5);
    EXPECT_EQ(lightPosition[2], 1000.0f);
}

}  // namespace
