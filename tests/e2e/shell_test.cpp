// The real program in a real X server: its window, and the ways it ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>

#include "program_test.h"

namespace {

constexpr int kExitTimeoutMs = 5000;

using ShellEndToEnd = ProgramTest;

TEST_F(ShellEndToEnd, WindowOpensWithTitlePositionAndMenuSize) {
    EXPECT_EQ(program->title(), "QOR DOZAR v1.3 by Ostrel.K");
    // Desktops match the window to its entry by the class, which the program sets just
    // after the window appears.
    std::string windowClass;
    for (int waited = 0; waited < 2000 && (windowClass = program->windowClass()) != "dozar.QorDozar"; waited += 20)
        sleepMs(20);
    EXPECT_EQ(windowClass, "dozar.QorDozar");
    ASSERT_TRUE(program->waitForSize(512, 384, 2000));
    // A window manager puts its frame there, with the drawing area inside it.
    int x = 0, y = 0;
    program->outerOrigin(x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 50);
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
