// The camera-facing matrix of the sun and the contrail puffs: only the translation of the
// modelview survives, so a quad drawn under it keeps its size and faces the eye.
#include <gtest/gtest.h>

#include <cmath>

#include "scenery/billboard.h"

namespace {

// Column-major product a * b.
void multiply(const float a[16], const float b[16], float out[16]) {
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            out[col * 4 + row] = sum;
        }
}

// T(t) * R(degrees about the unit axis) * S(scale), column-major, as a GL stack builds it.
void placed(const float t[3], float degrees, const float axis[3], float scale, float out[16]) {
    const float a = degrees * float(M_PI) / 180.0f;
    const float c = std::cos(a), s = std::sin(a), x = axis[0], y = axis[1], z = axis[2];
    const float rotation[16] = {x * x * (1 - c) + c,     y * x * (1 - c) + z * s, x * z * (1 - c) - y * s, 0,
                                x * y * (1 - c) - z * s, y * y * (1 - c) + c,     y * z * (1 - c) + x * s, 0,
                                x * z * (1 - c) + y * s, y * z * (1 - c) - x * s, z * z * (1 - c) + c,     0,
                                t[0],                    t[1],                    t[2],                    1};
    const float scaling[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
    multiply(rotation, scaling, out);
}

TEST(CameraFacing, KeepsTheEyePositionAndDropsEveryRotationAndScale) {
    const float tilted[3] = {0.48f, 0.6f, 0.64f};  // every rotation term non-zero
    const struct {
        const char* what;
        float translation[3];
        float degrees;
        float axis[3];
        float scale;
    } cases[] = {
        {"translation only", {3, -2, -40}, 0, {1, 0, 0}, 1},
        {"turned about y", {10, 490, -300}, 35, {0, 1, 0}, 1},
        {"turned about a tilted axis", {-7, 5, -60}, 117, {tilted[0], tilted[1], tilted[2]}, 1},
        {"turned and scaled", {0.5f, 5, -35}, -64, {tilted[0], tilted[1], tilted[2]}, 2.5f},
    };
    const float identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (const auto& c : cases) {
        float m[16];
        placed(c.translation, c.degrees, c.axis, c.scale, m);
        makeCameraFacing(m);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row < 3; ++row)
                EXPECT_EQ(m[col * 4 + row], identity3[col * 3 + row]) << c.what << ", element " << col * 4 + row;
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(m[12 + i], c.translation[i]) << c.what;
        EXPECT_EQ(m[3], 0.0f) << c.what;
        EXPECT_EQ(m[7], 0.0f) << c.what;
        EXPECT_EQ(m[11], 0.0f) << c.what;
        EXPECT_EQ(m[15], 1.0f) << c.what;
    }
}

}  // namespace
