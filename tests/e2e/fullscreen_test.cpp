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
constexpr int k640x480Box[2] = {31, 159};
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
    }

    void chooseOnTheSettingsScreen(const int (&box)[2]) {
        for (const auto* at : {&kSettingsButton, &box, &kBackButton}) click(*at, kSettleMs);
    }

    void expectFullScreenFromTheCorner() {
        EXPECT_TRUE(program->waitForSize(screenWidth, screenHeight, kResizeTimeoutMs))
            << program->geometry().width << " x " << program->geometry().height;
        // Without a window manager the program moves the window there on a tick after its
        // first full-screen frame, which can take long on a software renderer.
        WindowGeometry g = program->geometry();
        for (int waited = 0; (g.x != 0 || g.y != 0) && waited < kResizeTimeoutMs; waited += 20) {
            sleepMs(20);
            g = program->geometry();
        }
        EXPECT_EQ(g.x, 0);
        EXPECT_EQ(g.y, 0);
        sleepMs(kSettleMs);
    }

    // Starts a run and waits until the drawing area covers the screen from its corner.
    void startFullScreen(const int (&button)[2]) {
        chooseOnTheSettingsScreen(kFullScreenBox);
        program->click(button[0], button[1]);
        expectFullScreenFromTheCorner();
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

// Leaving full screen gives the menu's size, not the size the demo had before it.
TEST_F(FullScreenEndToEnd, ADemoAt640x480EntersFullScreenWithFAndLeavesItAt512x384) {
    chooseOnTheSettingsScreen(k640x480Box);
    program->click(kDemoButton[0], kDemoButton[1]);
    ASSERT_TRUE(program->waitForSize(640, 480, kResizeTimeoutMs));
    sleepMs(kSettleMs);
    for (unsigned long leaveKey : {XK_f, XK_Escape}) {
        SCOPED_TRACE(leaveKey == XK_f ? "left with f" : "left with Escape");
        program->pressKey(XK_f);
        expectFullScreenFromTheCorner();
        program->pressKey(leaveKey);
        expectMenuWindowAtHome();
        EXPECT_TRUE(program->running());
    }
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
