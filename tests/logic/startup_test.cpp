// Start-up against the fake toolkit: the window, the callbacks and the timers, in order.
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/score.h"
#include "app/startup.h"
#include "app/vsync.h"
#include "logic_fixture.h"

namespace {

using StartupTest = LogicTest;

TEST_F(StartupTest, OpensTheWindowRegistersCallbacksAndEntersTheMainLoopInOrder) {
    char name[] = "dozar";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(runDozar(1, argv), 0);
    const std::vector<std::string> expected = {
        "init",   "displayMode", "initPosition 80 50", "initSize 512 384", "createWindow", "displayFunc",
        "mouseFunc", "keyboardFunc", "timer 0",         "timer 0",          "mainLoop"};
    EXPECT_EQ(fakeGlut().calls, expected);
    EXPECT_EQ(fakeGlut().title, "QOR DOZAR v1.3 by Ostrel.K");
    EXPECT_EQ(fakeGlut().displayMode, unsigned(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH));
    EXPECT_EQ(fakeGlut().display, &displayFrame);
    EXPECT_EQ(fakeGlut().mouse, &mouseHandler);
    EXPECT_EQ(fakeGlut().keyboard, &keyboardHandler);
    ASSERT_EQ(fakeGlut().timers.size(), 2u);
    EXPECT_EQ(fakeGlut().timers[0].callback, &timelineTick);
    EXPECT_EQ(fakeGlut().timers[1].callback, &fpsTimerTick);
}

TEST(StartState, MainMenuWithNoScoreAnd800x600Chosen) {
    resetDozarState();
    EXPECT_EQ(menuScreen, 1);
    EXPECT_EQ(sceneNumber, 0);
    EXPECT_EQ(resolutionIndex, 4);
    EXPECT_EQ(windowWidth, 512);
    EXPECT_EQ(windowHeight, 384);
    EXPECT_EQ(scoreDigits[0], 0);
    EXPECT_EQ(scoreDigits[1], kBlankDigit);
    EXPECT_EQ(drakenGearDown, 1);
    EXPECT_EQ(drakenFlameOn, 1);
    EXPECT_EQ(drakenContrailOn, 0);
    EXPECT_EQ(terrainSet, 1);
}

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
