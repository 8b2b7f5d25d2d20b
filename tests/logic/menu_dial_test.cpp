// The result dial: hands set from the run's window size, spinning while no score is held.
#include <gtest/gtest.h>

#include <vector>

#include "core/state.h"
#include "fake_glut.h"
#include "ui/menu.h"

namespace {

class MenuDialTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDozarState();
        resetFakeGlut();
    }
};

TEST_F(MenuDialTest, HandsPointAtTheRunsWidthAndHeight) {
    const struct {
        int width, height;
        float widthAngle, heightAngle;
    } cases[] = {
        {800, 600, 180.0f, 118.0f},
        {1152, 864, 275.0f, 197.0f},
        {320, 240, 57.0f, 39.0f},
        {1280, 1024, 305.0f, 240.0f},
        // Above the largest marks.
        {1281, 1025, 345.0f, 345.0f},
        {1920, 1080, 345.0f, 345.0f},
        {1280, 1200, 305.0f, 345.0f},
        // Sizes the dial does not list.
        {1000, 700, 5.0f, 5.0f},
        {0, 0, 5.0f, 5.0f},
        {512, 385, 97.0f, 5.0f},
    };
    for (const auto& c : cases) {
        widthNeedleAngle = 1.0f;
        heightNeedleAngle = 1.0f;
        fakeGlut().windowWidth = c.width;
        fakeGlut().windowHeight = c.height;
        setResultNeedles();
        EXPECT_EQ(widthNeedleAngle, c.widthAngle) << c.width << " x " << c.height;
        EXPECT_EQ(heightNeedleAngle, c.heightAngle) << c.width << " x " << c.height;
    }
}

TEST_F(MenuDialTest, HandsSpinOnlyWhileNoScoreIsHeld) {
    const struct {
        std::vector<int> digits;  // least significant first, the rest blank
        bool spins;
        const char* what;
    } cases[] = {
        {{0}, true, "score 0"},
        {{5, 4, 3, 2, 1}, false, "score 12345"},
        {{0, 1}, false, "score 10"},
        {{7}, false, "score 7"},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < kScoreDigitSlots; ++i) scoreDigits[i] = i < int(c.digits.size()) ? c.digits[i] : kBlankDigit;
        widthNeedleAngle = 180.0f;
        heightNeedleAngle = 118.0f;
        for (int tick = 0; tick < 3; ++tick) spinIdleNeedles();
        // Per tick: 2 degrees for the white hand, 1 for the grey one.
        EXPECT_EQ(widthNeedleAngle, c.spins ? 186.0f : 180.0f) << c.what;
        EXPECT_EQ(heightNeedleAngle, c.spins ? 121.0f : 118.0f) << c.what;
    }
}

}  // namespace
