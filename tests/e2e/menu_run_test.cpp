// The menus driven by mouse clicks in the real program: starting runs at the chosen size,
// the settings screen, and the main menu after an aborted run.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "program_test.h"
#include "score_reader.h"

namespace {

// Long enough for several 5 ms ticks.
constexpr int kSettleMs = 150;

// Points inside the buttons' hit rectangles, window pixels.
constexpr int kBenchmark[2] = {100, 300};
constexpr int kSettings[2] = {100, 350};
constexpr int kQuit[2] = {420, 355};
constexpr int kChoice320[2] = {31, 50};
// Also inside the main menu's settings button: a press that acted twice would come back.
constexpr int kBack[2] = {230, 355};

class MenuEndToEnd : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        waitForMenuWindow();
    }

    void click(const int (&at)[2]) { ProgramTest::click(at, kSettleMs); }

    Screenshot shoot(const char* name) {
        const Screenshot shot = program->screenshot();
        if (std::getenv("DOZAR_SAVE_FRAMES") != nullptr) shot.savePng(std::string(name) + ".png");
        return shot;
    }

    bool scoreFileWritten() const { return access((workDir + "/score.txt").c_str(), F_OK) == 0; }
};

TEST_F(MenuEndToEnd, BenchmarkButtonStartsARunAtTheDefaultSize) {
    click(kBenchmark);
    EXPECT_TRUE(program->waitForSize(800, 600, kResizeTimeoutMs))
        << program->geometry().width << " x " << program->geometry().height;
}

TEST_F(MenuEndToEnd, QuitButtonEndsWithStatusZero) {
    click(kQuit);
    int status = -1;
    ASSERT_TRUE(program->waitForExit(kResizeTimeoutMs, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(MenuEndToEnd, ChosenSizeIsUsedByTheNextRunAndEscapeShowsZero) {
    const Screenshot before = shoot("menu_main");
    click(kSettings);
    shoot("menu_settings");
    click(kChoice320);
    // Choosing does not resize the menu window.
    sleepMs(200);
    EXPECT_EQ(program->geometry().width, 512);
    EXPECT_EQ(program->geometry().height, 384);
    shoot("menu_settings_320");
    click(kBack);
    click(kBenchmark);
    ASSERT_TRUE(program->waitForSize(320, 240, kResizeTimeoutMs))
        << program->geometry().width << " x " << program->geometry().height;

    sleepMs(500);
    program->pressKey(XK_Escape);
    ASSERT_TRUE(program->waitForSize(512, 384, kResizeTimeoutMs));
    sleepMs(300);
    const Screenshot after = shoot("menu_after_abort");
    EXPECT_FALSE(scoreFileWritten());
    EXPECT_TRUE(program->running());

    std::string why;
    const std::vector<double> atlas = digitAtlasInk(DOZAR_BUILD_DIR, why);
    ASSERT_FALSE(atlas.empty()) << why;
    // No score before the run, none after an aborted one: a single 0.
    EXPECT_EQ(readScoreSlots(before.width, before.height, before.rgb, atlas), ".......0");
    EXPECT_EQ(readScoreSlots(after.width, after.height, after.rgb, atlas), ".......0");
}

}  // namespace
