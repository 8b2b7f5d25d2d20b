// The timeline's machinery on small scripts of the test's own.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/tick.h"
#include "logic_fixture.h"
#include "score_dir.h"

namespace {

float probe = 0;       // moved by the test scripts' rates
float otherProbe = 0;  // assigned by the test scripts
std::vector<std::string> events;

void recordSetupA() { events.push_back("setup A"); }
void recordSetupB() { events.push_back("setup B"); }
void recordSetupC() { events.push_back("setup C"); }
void animateA() { events.push_back("animate A"); }
void animateB() { events.push_back("animate B"); }
void animateC() { events.push_back("animate C"); }

// Three scenes, each 100 ms long in run time; scene 1 starts the run like the film's does.
void startTestRun() {
    recordSetupA();
    runStartTime = elapsedMilliseconds();
}

const FilmScript threeScenes = {
    {100, kNothingDrawn, {setValue(&probe, 0)}, startTestRun,
     {{kNoLowerBound, 50, {}, {{&probe, 1.0}}, nullptr}, {50, 100, {setValue(&otherProbe, 7)}, {{&probe, 10.0}}, nullptr}},
     {animateA}},
    {200, kNothingDrawn, {}, recordSetupB, {{100, 200, {}, {{&probe, 100.0}}, nullptr}}, {animateB}},
    {300, kNothingDrawn, {}, recordSetupC, {{200, 300, {}, {{&probe, 1000.0}}, nullptr}}, {animateC}},
};

class TimelineTest : public LogicTest {
protected:
    void SetUp() override {
        LogicTest::SetUp();
        probe = otherProbe = 0;
        events.clear();
        setActiveScript(&threeScenes);
    }
    ScoreDir scoreDir;
};

TEST_F(TimelineTest, FirstTickOfARunSetsUpAndAppliesTheFirstPhase) {
    tickAt(1000);  // the tick measures 1000 ms from the toolkit's start
    enterScene1(0);
    tickAt(1005);
    EXPECT_EQ(runStartTime, 1005);
    EXPECT_EQ(sceneReady, 1);
    EXPECT_EQ(timeStep, 5);
    // Set-up to 0, then the first phase's rate times the step.
    EXPECT_FLOAT_EQ(probe, 5.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"setup A", "animate A"}));
}

TEST_F(TimelineTest, TickAtExactlyABoundAppliesNothingAndDoesNotAdvance) {
    tickAt(995);
    enterScene1(0);
    tickAt(1000);  // run time 0: set-up, then the first phase with the 5 ms step
    ASSERT_FLOAT_EQ(probe, 5.0f);
    tickAt(1050);  // t = 50: the bound between the two phases
    EXPECT_FLOAT_EQ(probe, 5.0f);
    EXPECT_FLOAT_EQ(otherProbe, 0.0f);
    tickAt(1100);  // t = 100: the second phase's end and the scene's end
    EXPECT_FLOAT_EQ(probe, 5.0f);
    EXPECT_EQ(sceneNumber, 1);
    EXPECT_EQ(events.back(), "animate A");  // animation routines still run
    tickAt(1101);
    EXPECT_EQ(sceneNumber, 2);
    EXPECT_EQ(sceneReady, 0);
}

TEST_F(TimelineTest, AssignmentsHoldOnEveryTickOfTheirPhase) {
    tickAt(995);
    enterScene1(0);
    tickAt(1000);
    tickAt(1060);
    EXPECT_FLOAT_EQ(otherProbe, 7.0f);
    otherProbe = -1;
    tickAt(1070);
    EXPECT_FLOAT_EQ(otherProbe, 7.0f);
    EXPECT_FLOAT_EQ(probe, 5.0f + 600.0f + 100.0f);  // 10 per ms over 60 ms, then over 10 ms
}

TEST_F(TimelineTest, EveryComparisonReadsTheClockAfresh) {
    tickAt(995);
    enterScene1(0);
    tickAt(1000);
    ASSERT_EQ(sceneNumber, 1);
    // The tick reads 1049 for its step; the first phase's bound test then already sees
    // 1050 (t = 50), and so does the second phase's: neither phase holds. A tick that read
    // the clock once would have applied the first phase at t = 49.
    std::vector<int> readings = {1049, 1050};
    fakeGlut().clock = [&readings]() {
        const int value = readings.front();
        if (readings.size() > 1) readings.erase(readings.begin());
        return value;
    };
    timelineTick(0);
    EXPECT_FLOAT_EQ(probe, 5.0f);
    EXPECT_FLOAT_EQ(otherProbe, 0.0f);
    EXPECT_EQ(sceneNumber, 1);
}

TEST_F(TimelineTest, LateTickAppliesTheWholeGapOrLeavesTheSceneAtOnce) {
    tickAt(995);
    enterScene1(0);
    tickAt(1000);
    // From t = 10 to t = 70: the second phase takes the whole 60 ms step.
    tickAt(1010);
    tickAt(1070);
    EXPECT_FLOAT_EQ(probe, 5.0f + 10.0f + 600.0f);
    // From t = 70 to t = 250: scene 1 is left, scene 2's phase never applies.
    tickAt(1250);
    EXPECT_EQ(sceneNumber, 2);
    EXPECT_FLOAT_EQ(probe, 615.0f);
    // Scene 2 is set up, has no phase holding t = 260 and is left in the same tick.
    tickAt(1260);
    EXPECT_EQ(sceneNumber, 3);
    tickAt(1265);
    EXPECT_FLOAT_EQ(probe, 615.0f + 5000.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"setup A", "animate A", "animate A", "animate A", "animate A",
                                                "setup B", "animate B", "setup C", "animate C"}));
}

TEST_F(TimelineTest, BenchmarkEndWritesTheRecordThenTheDigitsAndReturnsToTheMenu) {
    tickAt(995);
    enterScene1(0);
    tickAt(1000);
    windowWidth = 800;
    windowHeight = 600;
    for (int t = 1005; t <= 1300; t += 5) tickAt(t);
    dozarFrameCount = 4321;
    const size_t callsBefore = fakeGlut().calls.size();
    tickAt(1301);
    EXPECT_EQ(sceneNumber, 0);
    EXPECT_EQ(menuScreen, 1);
    EXPECT_EQ(sceneReady, 0);
    // The record carries the run's count, so the digits came after it.
    EXPECT_NE(scoreDir.read().find("Resolution 800 x 600\nAverage FPS 40.2\nScore 4321\n\n"), std::string::npos)
        << scoreDir.read();
    EXPECT_EQ(std::vector<int>(scoreDigits, scoreDigits + 5), (std::vector<int>{1, 2, 3, 4, 10}));
    EXPECT_EQ(dozarFrameCount, 0);
    // The window is held at the menu size only from the next tick on.
    const std::vector<std::string> endCalls(fakeGlut().calls.begin() + long(callsBefore), fakeGlut().calls.end());
    EXPECT_EQ(endCalls, (std::vector<std::string>{"timer 5"}));
    EXPECT_EQ(events.back(), "animate C");
    tickAt(1306);
    EXPECT_EQ(fakeGlut().calls.back(), "reshape 512 384");
}

TEST_F(TimelineTest, DemoEndStartsOverWithoutARecord) {
    tickAt(995);
    enterScene1(1);
    tickAt(1000);
    for (int t = 1005; t <= 1300; t += 5) tickAt(t);
    dozarFrameCount = 99;
    tickAt(1301);
    EXPECT_EQ(sceneNumber, 1);
    EXPECT_EQ(menuScreen, 0);
    EXPECT_EQ(sceneReady, 0);
    EXPECT_FALSE(scoreDir.exists());
    events.clear();
    tickAt(1306);
    EXPECT_EQ(runStartTime, 1306);
    EXPECT_EQ(events.front(), "setup A");
}

TEST_F(TimelineTest, IdleStepHoldsTheMenuWindowAndClearsRunModesOnEveryTick) {
    cameraPos[2] = -60;
    sceneryRot[1] = 4;
    drakenPos[0] = 12;
    for (int t = 5; t <= 15; t += 5) {
        isFullScreen = 1;
        demoMode = 1;
        sceneReady = 1;
        fakeGlut().windowWidth = 640;
        tickAt(t);
        EXPECT_EQ(isFullScreen, 0);
        EXPECT_EQ(demoMode, 0);
        EXPECT_EQ(sceneReady, 0);
        EXPECT_EQ(fakeGlut().windowWidth, 512);
        EXPECT_EQ(fakeGlut().windowHeight, 384);
        EXPECT_EQ(windowWidth, 512);
        EXPECT_EQ(windowHeight, 384);
    }
    EXPECT_EQ(cameraPos[2], 0.0f);
    EXPECT_EQ(sceneryRot[1], 0.0f);
    EXPECT_EQ(drakenPos[0], 12.0f);  // aircraft keep their places through the menus
    EXPECT_EQ(lightPosition[2], 1000.0f);
}

TEST_F(TimelineTest, MenuWindowReturnsToItsSavedPlaceAfterFullScreen) {
    fakeGlut().windowX = 300;
    fakeGlut().windowY = 200;
    enterScene1(0);
    resolutionIndex = 7;
    applyResolution();
    tickAt(1000);
    keyboardHandler(27, 0, 0);  // abort the full-screen run
    tickAt(1005);
    EXPECT_EQ(fakeGlut().fullScreen, 0);
    EXPECT_EQ(fakeGlut().windowX, 300);
    EXPECT_EQ(fakeGlut().windowY, 200);
    EXPECT_EQ(fakeGlut().windowWidth, 512);
    EXPECT_EQ(fakeGlut().windowHeight, 384);
}

TEST_F(TimelineTest, ClosedWindowEndsTheProgramWithStatusZero) {
    fakeGlut().windowId = 0;
    EXPECT_EXIT(tickAt(5), ::testing::ExitedWithCode(0), "");
}

TEST_F(TimelineTest, EveryTickRearmsItselfFirstFiveMillisecondsLater) {
    tickAt(5);
    tickAt(10);
    ASSERT_EQ(fakeGlut().timers.size(), 2u);
    EXPECT_EQ(fakeGlut().timers[0].delayMs, 5u);
    EXPECT_EQ(fakeGlut().timers[0].callback, &timelineTick);
    EXPECT_EQ(fakeGlut().calls.front(), "timer 5");
}

}  // namespace
