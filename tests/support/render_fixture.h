#pragma once
// A real offscreen GL context with the program's start-up state, the frame's projection
// and a cleared frame, for tests that call one drawing routine and read pixels back.
#include <gtest/gtest.h>

#include <memory>

#include "offscreen.h"
#include "pixels.h"

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;

    void SetUp() override;
    void TearDown() override;

    // Clears colour and depth and sets the identity modelview with depth testing on, as
    // each frame does before it draws.
    void beginFrame();

    // Writes the current frame to <name>.png in the working directory when the
    // environment variable DOZAR_SAVE_FRAMES is set, to look at it.
    void maybeSave(const char* name);

    std::unique_ptr<OffscreenContext> context;
};
