// Full screen under a real X server: entering it from the settings, leaving it with f or
// Escape, and the menu window coming back at its place and size.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "x11_session.h"

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kResizeTimeoutMs = 3000;
constexpr int kSettleMs = 300;

// Centres of the menu's hit rectangles, window pixels.
constexpr int kSettingsButton[2] = {140, 355};
constexpr int kFullScreenBox[2] = {31, 302};
constexpr int kBackButton[2] = {258, 356};
constexpr int kBenchmarkButton[2] = {140, 307};
constexpr int kDemoButton[2] = {418, 308};

class FullScreenEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        workDir = makeWorkDir(DOZAR_BUILD_DIR);
        program = std::make_unique<DozarProcess>(DOZAR_BUILD_DIR, workDir);
        ASSERT_TRUE(program->waitForWindow(kStartTimeoutMs)) << "no window; stderr: " << program->standardError();
        ASSERT_TRUE(program->waitForSize(512, 384, kResizeTimeoutMs));
        sleepMs(kSettleMs);
        home = program->geometry();
        program->screenSize(screenWidth, screenHeight);
        // Choose full screen on the settings screen.
        for (const int* at : {kSettingsButton, kFullScreenBox, kBackButton}) {
            program->click(at[0], at[1]);
            sleepMs(kSettleMs);
        }
    }
    void TearDown() override {
        program.reset();
        removeWorkDir(workDir);
    }

    // Starts a run and waits until the window covers the screen.
    void startFullScreen(const int* button) {
        program->click(button[0], button[1]);
        const long deadline = kResizeTimeoutMs / 20;
        for (long i = 0; i < deadline && program->geometry().width == 512; ++i) sleepMs(20);
        sleepMs(kSettleMs);
        // The drawing area takes the screen's size. (Without a window manager, freeglut
        // leaves a full-screen window shifted by its old position, so that is not checked.)
        const WindowGeometry g = program->geometry();
        EXPECT_EQ(g.width, screenWidth);
        EXPECT_EQ(g.height, screenHeight);
    }

    void expectMenuWindowAtHome() {
        ASSERT_TRUE(program->waitForSize(512, 384, kResizeTimeoutMs))
            << program->geometry().width << " x " << program->geometry().height;
        sleepMs(kSettleMs);
        const WindowGeometry g = program->geometry();
        EXPECT_EQ(g.x, home.x);
        EXPECT_EQ(g.y, home.y);
    }

    std::string workDir;
    std::unique_ptr<DozarProcess> program;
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
