#pragma once
// A real offscreen GL context with the program's start-up state, the frame's projection
// and a cleared frame, for tests that call one drawing routine and read pixels back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pixels.h"
#include "platform/offscreen_context.h"

// Colour of picture pixel (x, fileRow), rows counted from the bottom of the picture.
using TexelPainter = std::function<Rgba(int x, int fileRow)>;

// A square test picture written in the texture file layout and loaded through the
// program's loader; 0 when it cannot be made.
unsigned int loadTestPicture(int size, const TexelPainter& paint);

class RenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 512;
    static constexpr int kHeight = 384;

    void SetUp() override;
    void TearDown() override;

    // Clears colour and depth and sets the identity modelview with depth testing on, as
    // each frame does before it draws.
    void beginFrame();

    // Window pixel (y from the top) of an eye-space point under the frame's projection.
    static void eyeToPixel(float x, float y, float z, int& px, int& py);
    static Rgba colourAtEye(float x, float y, float z);

    // Clears the frame and sets an orthographic view `unitsAcross` wide, looking at centre
    // from centre + eyeOffset (near 1, far 600).
    void lookAtOrtho(float unitsAcross, const float centre[3], const float eyeOffset[3], const float up[3]);

    // Writes the current frame to <name>.png in the working directory when the
    // environment variable DOZAR_SAVE_FRAMES is set, to look at it.
    void maybeSave(const char* name);

    std::unique_ptr<OffscreenContext> context;
};
