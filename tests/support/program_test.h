#pragma once
// A test that runs the real program in a fresh working directory under X and removes it
// afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "x11_session.h"

class ProgramTest : public ::testing::Test {
protected:
    static constexpr int kStartTimeoutMs = 15000;
    static constexpr int kResizeTimeoutMs = 5000;
    static constexpr int kMenuWidth = 512;
    static constexpr int kMenuHeight = 384;

    void SetUp() override {
        workDir = makeWorkDir(DOZAR_BUILD_DIR);
        program = std::make_unique<DozarProcess>(DOZAR_BUILD_DIR, workDir);
        ASSERT_TRUE(program->waitForWindow(kStartTimeoutMs)) << "no window; stderr: " << program->standardError();
    }

    void TearDown() override {
        program.reset();
        removeWorkDir(workDir);
    }

    // Waits for the menu window, then long enough for the timeline to be ticking.
    void waitForMenuWindow() {
        ASSERT_TRUE(program->waitForSize(kMenuWidth, kMenuHeight, kResizeTimeoutMs));
        sleepMs(300);
    }

    // A click at a window pixel, then time for several 5 ms ticks to act on it.
    void click(const int (&at)[2], int settleMs) {
        program->click(at[0], at[1]);
        sleepMs(settleMs);
    }

    std::string workDir;
    std::unique_ptr<DozarProcess> program;
};
