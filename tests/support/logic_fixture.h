#pragma once
// Logic tests: the program's state and timeline against the fake toolkit, no GL context.
#include <gtest/gtest.h>

#include "core/toolkit.h"
#include "core/state.h"
#include "fake_glut.h"
#include "timeline/timeline.h"

class LogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDozarState();
        resetFakeGlut();
        currentTickTime = previousTickTime = runStartTime = 0;
        takeoffSpeed = 0;
        setActiveScript(nullptr);
    }
    void TearDown() override { setActiveScript(nullptr); }

    // One timeline tick with the clock at ms.
    void tickAt(int ms) {
        fakeGlut().elapsedMs = ms;
        timelineTick(0);
    }

    // What a click on the benchmark or demo button does before the tick's scene step.
    void enterScene1(int demo) {
        sceneNumber = 1;
        menuScreen = 0;
        demoMode = demo;
    }
};
