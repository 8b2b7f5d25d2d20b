// Full screen under a real X server: entering it from the settings, leaving it with f or
// Escape, and the menu window coming back at its place and size.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "program_test.h"

namespace {

constexpr int kSettleMs = 300;

// Centres of the menu's hit rectangles, window pixels.
constexpr int kSettingsButton[2] = {140, 355};
constexpr int kFullScreenBox[2] = {31, 302};
constexpr int kBackButton[2] = {258, 356};
constexpr int kBenchmarkButton[2] = {140, 307};
constexpr int kDemoButton[2] = {418, 308};

class FullScreenEndToEnd : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        waitForMenuWindow();
        home = program->geometry();
        program->screenSize(screenWidth, screenHeight);
        // Choose full screen on the settings screen.
        for (const auto* at : {&kSettingsButton, &kFullScreenBox, &kBackButton}) click(*at, kSettleMs);
    }

    // Starts a run and waits until the drawing area takes the screen's size. (Without a
    // window manager, freeglut leaves a full-screen window shifted by its old position, so
    // that is not checked.)
    void startFullScreen(const int (&button)[2]) {
        program->click(button[0], button[1]);
        EXPECT_TRUE(program->waitForSize(screenWidth, screenHeight, kResizeTimeoutMs))
            << program->geometry().width << " x " << program->geometry().height;
        sleepMs(kSettleMs);
    }

    void expectMenuWindowAtHome() {
        ASSERT_TRUE(program->waitForSize(kMenuWidth, kMenuHeight, kResizeTimeoutMs))
            << program->geometry().width << " x " << program->geometry().height;
        sleepMs(kSettleMs);
        const WindowGeometry g = program->geometry();
        EXPECT_EQ(g.x, home.x);
        EXPECT_EQ(g.y, home.y);
    }

    WindowGeometry home;
    int screenWidth = 0, screenHeight = 0;
};

TEST_F(FullScreenEndToEnd, DemoLeavesFullScreenWithFThenEscapeAbortsToTheMenuWindow) {
    startFullScreen(kDemoButton);
    program->pressKey(XK_f);
    expectMenuWindowAtHome();  // the demo goes on in a 512 x 384 window where it was
    EXPECT_TRUE(program->running());
    program->pressKey(XK_Escape);
    expectMenuWindowAtHome();
    EXPECT_TRUE(program->running());
}

TEST_F(FullScreenEndToEnd, EscapeAbortsAFullScreenBenchmarkAndTheMenuComesBackAtItsPlace) {
    startFullScreen(kBenchmarkButton);
    program->pressKey(XK_Escape);
    expectMenuWindowAtHome();
    // A second Escape on the main menu ends the program: the abort really reached the menu.
    program->pressKey(XK_Escape);
    int status = -1;
    ASSERT_TRUE(program->waitForExit(kResizeTimeoutMs, status));
    EXPECT_EQ(status, 0);
}

}  // namespace
