// The windowless context's device choice.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <stdexcept>
#include <string>

#include "platform/offscreen_context.h"

TEST(OffscreenContext, DevicePastTheListIsRefusedByName) {
    // An index equal to the list size is one past the last device: with three devices listed,
    // index 3.
    const int past = int(listEglDevices().size());
    try {
        OffscreenContext context(64, 48, past);
        // Reaching this line means the constructor took the index instead of throwing.
        FAIL() << "a context was made on EGL device " << past;
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("no EGL device " + std::to_string(past)), std::string::npos)
            << error.what();
    }
}

// Without a GPU the first-GPU choice falls back to the surfaceless platform.
TEST(OffscreenContext, FirstGpuChoiceDrawsAtItsSize) {
    bool gpuListed = false;
    // Any device that is not a software rasterizer counts as a GPU.
    for (const EglDeviceInfo& device : listEglDevices()) gpuListed = gpuListed || !device.software;
    OffscreenContext context(64, 48, kFirstGpuDevice);
    // The platform must be "surfaceless" exactly when no GPU was listed.
    EXPECT_EQ(context.platform() == "surfaceless", !gpuListed) << context.platform();

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 48);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    // Pixel (63, 47) is the last inside 64 by 48, so a smaller surface fails the red check.
    glReadPixels(63, 47, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
}

// Every listed device that is a software rasterizer can be chosen by its index.
TEST(OffscreenContext, SoftwareDeviceByIndex) {
    int tried = 0;
    for (const EglDeviceInfo& device : listEglDevices()) {
        if (!device.software) continue;
        ++tried;
        OffscreenContext context(32, 32, device.index);
        // rfind with position 0 matches only at the start, so this checks that the platform begins
        // with "EGL device N".
        EXPECT_EQ(context.platform().rfind("EGL device " + std::to_string(device.index), 0), 0u) << context.platform();
        EXPECT_NE(glGetString(GL_RENDERER), nullptr);
    }
    // The skip comes after the loop, so each software device is still tried.
    if (tried == 0) GTEST_SKIP() << "no software EGL device listed";
}
