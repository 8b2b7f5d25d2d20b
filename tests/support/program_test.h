#pragma once
// A test that runs the real program in a fresh working directory under X and removes it
// afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <set>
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

    // Waits for the menu window and its first frame (a busy machine, or tests running side by
    // side, shows the window well before it draws), then long enough for the timeline to be
    // ticking.
    void waitForMenuWindow() {
        ASSERT_TRUE(program->waitForSize(kMenuWidth, kMenuHeight, kResizeTimeoutMs));
        size_t colours = 0;
        for (int waited = 0; waited < kStartTimeoutMs && (colours = coloursShown()) <= kDrawnMenuColours; waited += 100)
            sleepMs(100);
        ASSERT_GT(colours, kDrawnMenuColours) << "the menu window stays undrawn";
        sleepMs(300);
    }

    // The menu with its pictures has many colours; an undrawn window has one or two.
    static constexpr size_t kDrawnMenuColours = 200;
    size_t coloursShown() const {
        const Screenshot shot = program->screenshot();
        std::set<int> colours;
        for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
            colours.insert(shot.rgb[i] << 16 | shot.rgb[i + 1] << 8 | shot.rgb[i + 2]);
        return colours.size();
    }

    // A click at a window pixel, then time for several 5 ms ticks to act on it.
    void click(const int (&at)[2], int settleMs) {
        program->click(at[0], at[1]);
        sleepMs(settleMs);
    }

    std::string workDir;
    std::unique_ptr<DozarProcess> program;
};
