// Mouse presses on the two menu screens, as the timeline's ticks see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/input.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "fake_glut.h"
#include "timeline/timeline.h"
#include "ui/menu.h"

namespace {

class MenuClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDozarState();
        resetFakeGlut();
    }

    void press(int x, int y) { mouseHandler(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y); }
    void release() { mouseHandler(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0); }

    bool reshaped() const {
        const auto& calls = fakeGlut().calls;
        return std::any_of(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("reshape", 0) == 0; });
    }
};

// What one tick made of a press at (x, y) on the given screen.
std::string actionOfPress(int screen, int x, int y) {
    resetDozarState();
    resetFakeGlut();
    menuScreen = screen;
    resolutionIndex = 3;
    mouseHandler(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
    handleMenuClick();
    if (clickHandled == 0) return "nothing";
    if (sceneNumber == 1) return demoMode == 1 ? "demo" : "benchmark";
    if (menuScreen != screen) return menuScreen == 2 ? "settings" : "main menu";
    return "choice " + std::to_string(resolutionIndex);
}

struct Rect {
    int screen;
    int left, top, right, bottom;
    const char* action;
};

// Every rectangle but the quit button, which ends the process.
const Rect rects[] = {
    {1, 32, 290, 257, 325, "benchmark"},
    {1, 354, 290, 482, 326, "demo"},
    {1, 32, 338, 257, 373, "settings"},
    {2, 177, 339, 339, 373, "main menu"},
    {2, 15, 39, 47, 62, "choice 0"},
    {2, 15, 75, 47, 99, "choice 1"},
    {2, 15, 111, 47, 133, "choice 2"},
    {2, 15, 147, 47, 171, "choice 3"},
    {2, 15, 182, 47, 207, "choice 4"},
    {2, 15, 218, 47, 242, "choice 5"},
    {2, 15, 252, 47, 278, "choice 6"},
    {2, 15, 290, 47, 315, "choice 7"},
};

TEST_F(MenuClickTest, RectanglesActAtTheirCornersAndNotOnePixelOutside) {
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.action);
        const int corners[][2] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
        for (const auto& p : corners) EXPECT_EQ(actionOfPress(r.screen, p[0], p[1]), r.action) << p[0] << "," << p[1];
        const int outside[][2] = {{r.left - 1, r.top},    {r.right + 1, r.top},   {r.left, r.top - 1},
                                  {r.right, r.bottom + 1}, {r.left - 1, r.bottom}, {r.right + 1, r.bottom}};
        for (const auto& p : outside) EXPECT_EQ(actionOfPress(r.screen, p[0], p[1]), "nothing") << p[0] << "," << p[1];
    }
}

TEST_F(MenuClickTest, PressesOutsideEveryRectangleDoNothing) {
    const struct {
        int screen, x, y;
        const char* where;
    } cases[] = {
        {2, 30, 63, "top of the gap between the first two boxes"},
        {2, 30, 74, "bottom of that gap"},
        {2, 30, 134, "gap below 512 x 384"},
        {1, 300, 300, "between the start buttons"},
        {1, 100, 100, "dial and title area"},
        {2, 100, 50, "right of a box"},
        // The settings screen's rectangles do not act on the main menu.
        {1, 30, 50, "box position on the main menu"},
    };
    for (const auto& c : cases) EXPECT_EQ(actionOfPress(c.screen, c.x, c.y), "nothing") << c.where;
    // No screen, no menu logic.
    EXPECT_EQ(actionOfPress(0, 100, 300), "nothing");
}

TEST_F(MenuClickTest, QuitButtonEndsWithStatusZeroAtItsCorners) {
    const int corners[][2] = {{354, 338}, {482, 338}, {354, 373}, {482, 373}};
    for (const auto& p : corners)
        EXPECT_EXIT(actionOfPress(1, p[0], p[1]), ::testing::ExitedWithCode(0), "") << p[0] << "," << p[1];
    EXPECT_EQ(actionOfPress(1, 483, 373), "nothing");
    EXPECT_EQ(actionOfPress(1, 482, 374), "nothing");
}

TEST_F(MenuClickTest, HeldPressActsOnceAndASecondPressActsAgain) {
    // On the main menu this opens the settings; on the settings screen the same spot is the
    // back button, so a press acting on every tick would flip between the two.
    press(200, 350);
    for (int tick = 0; tick < 50; ++tick) handleMenuClick();
    EXPECT_EQ(menuScreen, 2);
    EXPECT_EQ(clickHandled, 1);

    release();
    handleMenuClick();
    EXPECT_EQ(menuScreen, 2);

    press(200, 350);
    for (int tick = 0; tick < 50; ++tick) handleMenuClick();
    EXPECT_EQ(menuScreen, 1);
    EXPECT_EQ(sceneNumber, 0);
}

// Presses and releases that come between ticks, in the order the toolkit delivers them; each
// case ends with one or more ticks.
TEST_F(MenuClickTest, APressReleasedBeforeTheNextTickStillActsOnceAtThePressPosition) {
    const struct {
        const char* what;
        const char* events;  // p = press at (x, y), r = release, t = tick
        int x, y;
        int screen;          // menuScreen at the end
        int run;             // sceneNumber at the end
    } cases[] = {
        {"click between two ticks opens the settings", "prt", 100, 350, 2, 0},
        {"the next ticks do not act on it again", "prttttt", 100, 350, 2, 0},
        {"a click on the benchmark button starts the run", "prt", 100, 300, 0, 1},
        {"a click outside every rectangle does nothing", "prt", 300, 300, 1, 0},
        // Settings, then the back button under the same spot: two clicks, two actions.
        {"two clicks each between ticks act twice", "prtprt", 200, 350, 1, 0},
        {"a held press acts once", "pttttrt", 200, 350, 2, 0},
        {"a click after a held one acts again", "pttrtprt", 200, 350, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetDozarState();
        resetFakeGlut();
        for (const char* e = c.events; *e != '\0'; ++e) {
            if (*e == 'p') press(c.x, c.y);
            if (*e == 'r') mouseHandler(GLUT_LEFT_BUTTON, GLUT_UP, c.x + 3, c.y + 3);
            if (*e == 't') {
                fakeGlut().elapsedMs += 5;
                timelineTick(0);
            }
        }
        EXPECT_EQ(menuScreen, c.screen);
        EXPECT_EQ(sceneNumber, c.run);
        // The next press is not blocked by the one that acted after its release.
        if (c.screen == 1 && c.run == 0) {
            EXPECT_EQ(clickHandled, 0);
        }
    }
}

TEST_F(MenuClickTest, AClickMadeDuringARunDoesNotActOnTheMenuAfterIt) {
    menuScreen = 0;
    sceneNumber = 3;
    press(100, 350);
    release();
    timelineTick(0);  // a tick of the run
    menuScreen = 1;   // the run ends
    sceneNumber = 0;
    timelineTick(0);
    EXPECT_EQ(menuScreen, 1);
}

TEST_F(MenuClickTest, ChoosingAResolutionDoesNotResizeTheWindow) {
    menuScreen = 2;
    press(31, 50);
    handleMenuClick();
    EXPECT_EQ(resolutionIndex, 0);
    EXPECT_FALSE(reshaped());
    EXPECT_EQ(windowWidth, 512);
    EXPECT_EQ(windowHeight, 384);
    EXPECT_EQ(fakeGlut().windowWidth, 512);
    // The check mark follows on the next tick.
    release();
    handleMenuClick();
    EXPECT_EQ(checkMarkOffset, 0.0f);
}

TEST_F(MenuClickTest, StartButtonsApplyTheChosenResolution) {
    const struct {
        int index, x;
        const char* call;
        int demo;
    } cases[] = {
        {4, 100, "reshape 800 600", 0},
        {0, 100, "reshape 320 240", 0},
        {kFullScreenIndex, 100, "fullscreen", 0},
        {1, 400, "reshape 400 300", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        resetDozarState();
        resetFakeGlut();
        resolutionIndex = c.index;
        press(c.x, 300);
        handleMenuClick();
        EXPECT_EQ(sceneNumber, 1);
        EXPECT_EQ(menuScreen, 0);
        EXPECT_EQ(demoMode, c.demo);
        ASSERT_FALSE(fakeGlut().calls.empty());
        EXPECT_EQ(fakeGlut().calls.back(), c.call);
    }
}

TEST_F(MenuClickTest, CheckMarkFollowsTheIndexOnTheSettingsScreenOnly) {
    const struct {
        int screen, index;
        float expected;
    } cases[] = {
        {2, 0, 0.0f}, {2, 2, 8.85f}, {2, 5, 22.15f}, {2, 7, 31.0f},
        // Outside 0..7 or off the settings screen the mark stays where it was.
        {2, 8, -1.0f}, {2, -1, -1.0f}, {1, 5, -1.0f},
    };
    for (const auto& c : cases) {
        checkMarkOffset = -1.0f;
        menuScreen = c.screen;
        resolutionIndex = c.index;
        handleMenuClick();
        EXPECT_EQ(checkMarkOffset, c.expected) << "screen " << c.screen << " index " << c.index;
    }
}

TEST_F(MenuClickTest, SettingsButtonPlacesTheCheckMarkAtOnce) {
    checkMarkOffset = -1.0f;
    resolutionIndex = 6;
    press(100, 350);
    handleMenuClick();
    EXPECT_EQ(menuScreen, 2);
    EXPECT_EQ(checkMarkOffset, 26.6f);
}

}  // namespace
