// The real program in a real X server: its window, and the ways it ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

#include "x11_session.h"

namespace {

constexpr int kStartTimeoutMs = 15000;
constexpr int kExitTimeoutMs = 5000;

class ShellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        workDir = makeWorkDir(DOZAR_BUILD_DIR);
        program = std::make_unique<DozarProcess>(DOZAR_BUILD_DIR, workDir);
        ASSERT_TRUE(program->waitForWindow(kStartTimeoutMs)) << "no window; stderr: " << program->standardError();
    }

    void TearDown() override {
        program.reset();
        removeWorkDir(workDir);
    }

    std::string workDir;
    std::unique_ptr<DozarProcess> program;
};

TEST_F(ShellEndToEnd, WindowOpensWithTitlePositionAndMenuSize) {
    EXPECT_EQ(program->title(), "QOR DOZAR v1.3 by Ostrel.K");
    ASSERT_TRUE(program->waitForSize(512, 384, 2000));
    const WindowGeometry g = program->geometry();
    EXPECT_EQ(g.x, 80);
    EXPECT_EQ(g.y, 50);
}

TEST_F(ShellEndToEnd, EscapeOnMainMenuEndsWithStatusZero) {
    sleepMs(300);
    program->pressKey(XK_Escape);
    int status = -1;
    ASSERT_TRUE(program->waitForExit(kExitTimeoutMs, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(ShellEndToEnd, ClosingTheWindowEndsWithStatusZero) {
    sleepMs(300);
    program->closeWindow();
    int status = -1;
    ASSERT_TRUE(program->waitForExit(kExitTimeoutMs, status));
    EXPECT_EQ(status, 0);
}

}  // namespace
