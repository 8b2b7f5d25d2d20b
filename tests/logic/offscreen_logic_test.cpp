// The off-screen front end's pieces that need no GL context: its timer queue, its options,
// the film moments, the picture comparison and the toolkit it installs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/offscreen.h"
#include "app/timer_queue.h"
#include "app/validation.h"
#include "logic_fixture.h"
#include "timeline/script.h"

namespace {

std::vector<int> fired;
void recordFired(int value) { fired.push_back(value); }

TimerQueue* rearmQueue = nullptr;
// Sets a timer due at once, as a callback registered with delay 0 would.
void rearmAtOnce(int value) {
    fired.push_back(value);
    if (value < 3) rearmQueue->add(100, rearmAtOnce, value + 1);
}

}  // namespace

TEST(TimerQueue, RunsDueTimersEarliestFirstAndEqualOnesInOrderSet) {
    fired.clear();
    TimerQueue queue;
    queue.add(30, recordFired, 3);
    queue.add(10, recordFired, 1);
    queue.add(30, recordFired, 4);
    queue.add(10, recordFired, 2);
    queue.add(50, recordFired, 5);
    EXPECT_EQ(queue.runDue(9), 0);
    EXPECT_EQ(queue.runDue(30), 4);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(queue.nextDueMs(), 50);
}

TEST(TimerQueue, TimersSetByACallbackRunInTheSameCallWhenAlreadyDue) {
    fired.clear();
    TimerQueue queue;
    rearmQueue = &queue;
    queue.add(100, rearmAtOnce, 1);
    EXPECT_EQ(queue.runDue(100), 3);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(queue.empty());
}

TEST(TimerQueue, RefusesATimerWhenFull) {
    TimerQueue queue;
    for (int i = 0; i < TimerQueue::kCapacity; ++i) ASSERT_TRUE(queue.add(i, recordFired, i));
    EXPECT_FALSE(queue.add(0, recordFired, 99));
    fired.clear();
    queue.runDue(0);
    EXPECT_EQ(fired, (std::vector<int>{0}));  // the refused one was not slipped in
}

struct OptionCase {
    std::vector<const char*> args;
    FrontEnd frontEnd;
    int width, height, device;
    std::string directory;
    bool error;
};

TEST(FrontEndOptions, ParsesTheOptionsWithoutAWindow) {
    const OptionCase cases[] = {
        {{}, FrontEnd::kWindowed, 800, 600, kFirstGpuDevice, "", false},
        {{"--offscreen"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", false},
        {{"--offscreen", "--size", "1024x768"}, FrontEnd::kOffscreen, 1024, 768, kFirstGpuDevice, "", false},
        {{"--size=333X222", "--offscreen", "--egl-device", "2"}, FrontEnd::kOffscreen, 333, 222, 2, "", false},
        {{"--offscreen", "--egl-device", "surfaceless"}, FrontEnd::kOffscreen, 800, 600, kSurfaceless, "", false},
        {{"--validate", "out"}, FrontEnd::kValidate, 800, 600, kFirstGpuDevice, "out", false},
        {{"--moments=pics", "--size", "64x48"}, FrontEnd::kMoments, 64, 48, kFirstGpuDevice, "pics", false},
        {{"--list-devices"}, FrontEnd::kListDevices, 800, 600, kFirstGpuDevice, "", false},
        {{"--offscreen", "--size"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--size", "800"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--size", "0x600"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--size", "800x600px"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--size", "-8x6"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--egl-device", "gpu"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "--egl-device", "-1"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
        {{"--validate="}, FrontEnd::kValidate, 800, 600, kFirstGpuDevice, "", true},
        {{"--offscreen", "-display", ":3"}, FrontEnd::kOffscreen, 800, 600, kFirstGpuDevice, "", true},
    };
    for (const OptionCase& c : cases) {
        std::vector<const char*> argv{"dozar"};
        std::string shown = "dozar";
        for (const char* arg : c.args) {
            argv.push_back(arg);
            shown += std::string(" ") + arg;
        }
        SCOPED_TRACE(shown);
        CommandLine options;
        std::string error;
        EXPECT_EQ(!parseCommandLine(int(argv.size()), argv.data(), true, options, error), c.error) << error;
        if (c.error) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options.frontEnd, c.frontEnd);
        EXPECT_EQ(options.offscreen.width, c.width);
        EXPECT_EQ(options.offscreen.height, c.height);
        EXPECT_EQ(options.offscreen.device, c.device);
        EXPECT_EQ(options.directory, c.directory);
    }
}

TEST(FilmMoments, TwoTickAlignedMomentsInsideEachScene) {
    const std::vector<FilmMoment> moments = filmMoments();
    ASSERT_EQ(moments.size(), filmScript.size() * 2);
    int start = 0;
    for (size_t scene = 0; scene < filmScript.size(); ++scene) {
        for (size_t k = 0; k < 2; ++k) {
            const FilmMoment& moment = moments[scene * 2 + k];
            EXPECT_EQ(moment.scene, int(scene) + 1);
            EXPECT_EQ(moment.runTimeMs % kTickPeriodMs, 0) << moment.runTimeMs;
            EXPECT_GT(moment.runTimeMs, start);
            EXPECT_LT(moment.runTimeMs, filmScript[scene].endTime);
        }
        start = filmScript[scene].endTime;
    }
    // A frame drawn in second k of the run shows on the counter through second k + 1.
    for (size_t i = 1; i < moments.size(); ++i)
        EXPECT_GE(moments[i].runTimeMs / 1000, moments[i - 1].runTimeMs / 1000 + 2)
            << moments[i - 1].runTimeMs << " then " << moments[i].runTimeMs;
}

namespace {

// A 10 x 10 grey frame with `changed` pixels moved by `delta` in the red channel.
Frame greyFrame(int changed, int delta) {
    Frame frame(10 * 10 * 3, 100);
    for (int i = 0; i < changed; ++i) frame[size_t(i) * 3] = uint8_t(100 + delta);
    return frame;
}

}  // namespace

TEST(CompareFrames, PsnrAndShareOfPixelsOffDecideThePass) {
    struct Case {
        int changed, delta;
        double psnrDb, offShare;
        bool passes;
    };
    // PSNR = 10 log10(255^2 / (changed * delta^2 / 300)).
    const Case cases[] = {
        {0, 0, 0, 0.0, true},            // equal: infinite PSNR
        {100, 2, 46.88, 0.0, true},      // every pixel a little off
        {100, 10, 32.90, 0.0, true},
        {100, 24, 25.30, 0.0, false},    // none off, but too far off as a whole
        {1, 25, 44.94, 0.01, true},      // one pixel in a hundred off: the share allowed
        {2, 25, 41.93, 0.02, false},     // two in a hundred: too many
        {3, 60, 32.57, 0.03, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.changed) + " pixels by " + std::to_string(c.delta));
        const FrameComparison result = compareFrames(greyFrame(c.changed, c.delta), greyFrame(0, 0));
        if (c.changed == 0) {
            EXPECT_TRUE(std::isinf(result.psnrDb));
        } else {
            EXPECT_NEAR(result.psnrDb, c.psnrDb, 0.01);
        }
        EXPECT_DOUBLE_EQ(result.offShare, c.offShare);
        EXPECT_EQ(result.passes, c.passes);
    }
}

TEST(CompareFrames, FramesOfDifferentSizesNeverPass) {
    Frame smaller(9 * 10 * 3, 100);
    EXPECT_FALSE(compareFrames(smaller, greyFrame(0, 0)).passes);
}

TEST(DifferencePicture, MarksPixelsOffInRedOverTheDimmedReference) {
    Frame tested = greyFrame(0, 0);
    tested[0] = 200;  // pixel 0: off by 100
    tested[3] = 110;  // pixel 1: off by 10, under the threshold
    const Frame difference = differencePicture(tested, greyFrame(0, 0));
    ASSERT_EQ(difference.size(), tested.size());
    EXPECT_EQ(difference[0], 128 + 50);
    EXPECT_EQ(difference[1], 25);  // grey of 100 at a quarter
    EXPECT_EQ(difference[3], 25 + 40);
    EXPECT_EQ(difference[4], 25 + 40);
    EXPECT_EQ(difference[6], 25);  // equal pixel: the dimmed reference alone
}

class OffscreenToolkitTest : public LogicTest {
protected:
    void TearDown() override {
        useToolkit(nullptr);
        LogicTest::TearDown();
    }
};

TEST_F(OffscreenToolkitTest, AnswersFromTheSurfaceAndItsSteppedClock) {
    useOffscreenToolkit(640, 360, true);
    setSteppedClock(1234);
    EXPECT_EQ(elapsedMilliseconds(), 1234);
    EXPECT_EQ(toolkitGet(GLUT_WINDOW_WIDTH), 640);
    EXPECT_EQ(toolkitGet(GLUT_WINDOW_HEIGHT), 360);
    EXPECT_EQ(toolkitGet(GLUT_FULL_SCREEN), 0);
    EXPECT_NE(toolkitWindow(), 0);
    toolkitReshapeWindow(100, 100);  // the surface keeps its size
    EXPECT_EQ(toolkitGet(GLUT_WINDOW_WIDTH), 640);
    EXPECT_TRUE(fakeGlut().calls.empty());  // nothing reached the window toolkit
    EXPECT_TRUE(takeRedisplay());            // the first frame is asked for
    EXPECT_FALSE(takeRedisplay());
    toolkitPostRedisplay();
    EXPECT_TRUE(takeRedisplay());
}

TEST_F(OffscreenToolkitTest, TimelineTicksEveryFiveSteppedMilliseconds) {
    useOffscreenToolkit(800, 600, true);
    setSteppedClock(0);
    toolkitTimer(0, timelineTick, 0);
    sceneNumber = 1;
    menuScreen = 0;
    for (int now = 0; now <= 500; now += kTickPeriodMs) {
        setSteppedClock(now);
        ASSERT_TRUE(runDueTimers());
        EXPECT_EQ(currentTickTime, now);
    }
    EXPECT_EQ(runStartTime, 0);
    EXPECT_EQ(timeStep, kTickPeriodMs);
    EXPECT_EQ(fakeGlut().clockReads, 0);  // the stepped clock, not the monotonic one
}

TEST_F(OffscreenToolkitTest, ReleasingItGoesBackToTheWindowToolkit) {
    useOffscreenToolkit(800, 600, false);
    useToolkit(nullptr);
    fakeGlut().windowWidth = 512;
    EXPECT_EQ(toolkitGet(GLUT_WINDOW_WIDTH), 512);
    toolkitFinishFrame();
    EXPECT_EQ(fakeGlut().swaps, 1);
}
