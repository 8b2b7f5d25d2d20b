// Start-up against the fake toolkit: the window, the callbacks and the timers, in order;
// the state the program starts in.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/score.h"
#include "app/startup.h"
#include "app/tick.h"
#include "app/vsync.h"
#include "logic_fixture.h"

namespace {

using StartupTest = LogicTest;

// The fake main loop returns, so runDozar comes back with 0 and the whole sequence of calls can be
// compared.
TEST_F(StartupTest, OpensTheWindowRegistersCallbacksAndEntersTheMainLoopInOrder) {
    char name[] = "dozar";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(runDozar(1, argv), 0);
    // The window is 512 x 384 at 80, 50. The display, mouse and keyboard callbacks are registered
    // before the two timers are armed with no delay, and mainLoop comes last.
    const std::vector<std::string> expected = {
        "init",   "displayMode", "initPosition 80 50", "initSize 512 384", "createWindow", "displayFunc",
        "mouseFunc", "keyboardFunc", "timer 0",         "timer 0",          "mainLoop"};
    EXPECT_EQ(fakeGlut().calls, expected);
    EXPECT_EQ(fakeGlut().title, "QOR DOZAR v1.3 by Ostrel.K");
    EXPECT_EQ(fakeGlut().displayMode, unsigned(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH));
    EXPECT_EQ(fakeGlut().display, &displayFrame);
    EXPECT_EQ(fakeGlut().mouse, &mouseHandler);
    EXPECT_EQ(fakeGlut().keyboard, &keyboardHandler);
    // The first zero-delay timer starts the timeline and the second starts the once-a-second
    // frame-rate timer.
    ASSERT_EQ(fakeGlut().timers.size(), 2u);
    EXPECT_EQ(fakeGlut().timers[0].callback, &timelineTick);
    EXPECT_EQ(fakeGlut().timers[1].callback, &fpsTimerTick);
}

// The program starts in the main menu with 800 x 600 chosen and no score; a test that
// scribbles over the state gets exactly that back from resetDozarState.
TEST(StartState, MainMenuWithNoScoreAnd800x600Chosen) {
    // Each entry links a global int to the value resetDozarState must restore, with its name for
    // the failure message.
    struct IntField {
        const char* name;
        int* field;
        int start;
    };
    const IntField ints[] = {
        {"windowWidth", &windowWidth, 512},   {"windowHeight", &windowHeight, 384},
        {"isFullScreen", &isFullScreen, 0},   {"savedWindowX", &savedWindowX, 0},
        {"savedWindowY", &savedWindowY, 0},   {"demoMode", &demoMode, 0},
        {"menuScreen", &menuScreen, 1},       {"sceneNumber", &sceneNumber, 0},
        {"sceneReady", &sceneReady, 0},       {"timeStep", &timeStep, 0},
        {"leftButtonDown", &leftButtonDown, 0}, {"mouseX", &mouseX, 0},
        {"mouseY", &mouseY, 0},               {"clickHandled", &clickHandled, 0},
        {"pressPending", &pressPending, 0},   {"pendingPressX", &pendingPressX, 0},
        {"pendingPressY", &pendingPressY, 0},
        {"windowPlacementDueAt", &windowPlacementDueAt, -1}, {"windowPlacementChecksLeft", &windowPlacementChecksLeft, 0},
        {"dozarFrameCount", &dozarFrameCount, 0}, {"framesThisSecond", &framesThisSecond, 0},
        {"drakenGearDown", &drakenGearDown, 1}, {"drakenFlameOn", &drakenFlameOn, 1},
        {"drakenContrailOn", &drakenContrailOn, 0}, {"terrainSet", &terrainSet, 1},
    };
    // A float array, or a single float with a count of 1, that reset must bring back to all zeros.
    struct FloatGroup {
        const char* name;
        float* first;
        int count;
    };
    const FloatGroup zeroFloats[] = {
        {"cameraRot", cameraRot, 3}, {"cameraPos", cameraPos, 3}, {"sceneryRot", sceneryRot, 3},
        {"sceneryPos", sceneryPos, 3}, {"drakenRot", drakenRot, 3}, {"drakenPos", drakenPos, 3},
        {"tu95Rot", tu95Rot, 3}, {"tu95Pos", tu95Pos, 3}, {"lightPosition", lightPosition, 4},
        {"drakenContrailParticles", drakenContrailParticles, kContrailPuffs},
        {"tu95ContrailParticles", tu95ContrailParticles, kContrailPuffs},
        {"tu95PropellerAngle", &tu95PropellerAngle, 1}, {"cloudOffset", &cloudOffset, 1},
    };

    // Each int becomes 77 and each float 7.5, values the reset must overwrite; resolutionIndex and
    // both digit arrays are also changed.
    for (const IntField& f : ints) *f.field = 77;
    for (const FloatGroup& g : zeroFloats) std::fill(g.first, g.first + g.count, 7.5f);
    resolutionIndex = 0;
    std::fill(std::begin(scoreDigits), std::end(scoreDigits), 3);
    std::fill(std::begin(fpsDigits), std::end(fpsDigits), 3);

    resetDozarState();

    for (const IntField& f : ints) EXPECT_EQ(*f.field, f.start) << f.name;
    for (const FloatGroup& g : zeroFloats)
        for (int i = 0; i < g.count; ++i) EXPECT_EQ(g.first[i], 0.0f) << g.name << "[" << i << "]";
    // The index is range-checked before it is used to look up the table.
    ASSERT_TRUE(resolutionIndex >= 0 && resolutionIndex < kResolutionCount) << resolutionIndex;
    EXPECT_EQ(resolutionTable[resolutionIndex].width, 800);
    EXPECT_EQ(resolutionTable[resolutionIndex].height, 600);
    // The score reads as a single 0.
    EXPECT_EQ(scoreDigits[0], 0);
    for (int i = 1; i < kScoreDigitSlots; ++i) EXPECT_EQ(scoreDigits[i], kBlankDigit) << "score slot " << i;
    // Unlike the score, whose unused slots are blank, every frame-rate slot starts at 0.
    for (int i = 0; i < kFpsDigitSlots; ++i) EXPECT_EQ(fpsDigits[i], 0) << "frame-rate slot " << i;
}

// Names must match whole space-separated entries: a longer name that starts with the same text, or
// one with an extra prefix, does not count. An empty or null list has no extensions.
TEST(SwapControlExtension, MatchesWholeNamesOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GLX_ARB_create_context GLX_EXT_swap_control GLX_MESA_swap_control", "GLX_EXT_swap_control", true},
        {"GLX_EXT_swap_control_tear GLX_SGI_swap_control", "GLX_EXT_swap_control", false},
        {"GLX_MESA_swap_control", "GLX_MESA_swap_control", true},
        {"XGLX_MESA_swap_control", "GLX_MESA_swap_control", false},
        {"", "GLX_EXT_swap_control", false},
        {nullptr, "GLX_EXT_swap_control", false},
    };
    for (const Case& c : cases) EXPECT_EQ(hasExtension(c.list, c.name), c.found) << (c.list ? c.list : "null");
}

}  // namespace
