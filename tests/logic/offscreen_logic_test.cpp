// The off-screen front end's pieces that need no GL context: its timer queue, its options,
// the film moments, the picture comparison and the toolkit it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/difference_picture.h"
#include "app/offscreen.h"
#include "app/tick.h"
#include "app/reference_side.h"
#include "app/timer_queue.h"
#include "app/validation.h"
#include "logic_fixture.h"
#include "timeline/script.h"

namespace {

// Log of callback values shared by the TimerQueue tests. It is a namespace global that persists
// between tests, so each test clears it before it reads it.
std::vector<int> fired;
// Matches the (int) callback signature that TimerQueue::add takes. It appends its argument so a
// test can check which timers fired and in what order.
void recordFired(int value) { fired.push_back(value); }

// A plain function callback carries only an int, so the rearming callback reaches its queue
// through this pointer. The test must set it before the first add.
TimerQueue* rearmQueue = nullptr;
// Sets a timer due at once, as a callback registered with delay 0 would.
void rearmAtOnce(int value) {
    fired.push_back(value);
    // The new timer is due at 100, the same time the test runs to, so it is already due when
    // added. The chain stops after value 3, so one runDue(100) fires 1, 2 and 3.
    if (value < 3) rearmQueue->add(100, rearmAtOnce, value + 1);
}

}  // namespace

// Timers due at 30, 10, 30, 10 and 50 are added out of order. runDue(9) fires none because nothing
// is due before 10. runDue(30) fires the four due at or before 30: the two at 10 in the order they
// were added (1, 2), then the two at 30 (3, 4). That leaves 50 as the next due time.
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

// runDue keeps firing while callbacks add timers that are already due. Its return of 3 counts the
// two timers added during the call, and the queue ends empty.
TEST(TimerQueue, TimersSetByACallbackRunInTheSameCallWhenAlreadyDue) {
    fired.clear();
    TimerQueue queue;
    rearmQueue = &queue;
    queue.add(100, rearmAtOnce, 1);
    EXPECT_EQ(queue.runDue(100), 3);
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(queue.empty());
}

// Fills the queue to kCapacity with timers due at 0 through kCapacity-1, so the next add returns
// false. A stored timer due at 0 with value 99 would fire right after value 0. Seeing only {0}
// shows the refused timer is not in the queue.
TEST(TimerQueue, RefusesATimerWhenFull) {
    TimerQueue queue;
    for (int i = 0; i < TimerQueue::kCapacity; ++i) ASSERT_TRUE(queue.add(i, recordFired, i));
    EXPECT_FALSE(queue.add(0, recordFired, 99));
    fired.clear();
    queue.runDue(0);
    EXPECT_EQ(fired, (std::vector<int>{0}));  // the refused one was not slipped in
}

namespace {

// A strict parse of "dozar" and words.
bool parseWords(const std::vector<const char*>& words, CommandLine& options, std::string& error) {
    // The program name goes first, as main would receive it. The parse is strict (third argument
    // true).
    std::vector<const char*> argv{"dozar"};
    argv.insert(argv.end(), words.begin(), words.end());
    return parseCommandLine(int(argv.size()), argv.data(), true, options, error);
}

// Joins the words into one command line for SCOPED_TRACE, so a failing row names the arguments
// that caused it.
std::string shown(const std::vector<const char*>& words) {
    std::string text = "dozar";
    for (const char* word : words) text += std::string(" ") + word;
    return text;
}

// Parses words, expecting a refusal with its reason when refused; true when the options
// parsed and are there to check.
bool parsedAsExpected(const std::vector<const char*>& words, bool refused, CommandLine& options) {
    std::string error;
    const bool parsed = parseWords(words, options, error);
    // The error is streamed on a mismatch, so an unexpected refusal shows its reason.
    EXPECT_EQ(!parsed, refused) << error;
    if (refused) {
        EXPECT_FALSE(error.empty());
    }
    // Returns false for expected refusals too, so callers skip the field checks when the options
    // hold nothing meaningful.
    return parsed && !refused;
}

}  // namespace

// One row of the front-end table. When error is true the row only checks the refusal, and the
// expected fields are ignored.
struct OptionCase {
    std::vector<const char*> args;
    FrontEnd frontEnd;
    int width, height, device;
    std::string directory;
    bool error;
};

// Without --size or --egl-device the size is 800x600 and the device is kFirstGpuDevice. --size
// takes WxH with x or X, given after `=` or as the next word. --egl-device takes a non-negative
// number or "surfaceless". The refused rows are: a missing or single-number size, a zero or
// negative side, trailing units, another device name, a negative device, an empty --validate=
// directory, and the toolkit's -display in a strict parse.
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
        SCOPED_TRACE(shown(c.args));
        CommandLine options;
        // parsedAsExpected has already compared the refusal with c.error. Only accepted parses
        // reach the field checks.
        if (!parsedAsExpected(c.args, c.error, options)) continue;
        EXPECT_EQ(options.frontEnd, c.frontEnd);
        EXPECT_EQ(options.offscreen.width, c.width);
        EXPECT_EQ(options.offscreen.height, c.height);
        EXPECT_EQ(options.offscreen.device, c.device);
        EXPECT_EQ(options.directory, c.directory);
    }
}

// The defaults are surface kAuto and 2 moments per scene. --max-off is read as a percentage: "0.2"
// becomes the share 0.002, and "0" is allowed. A moments count of 0, 2.5 or 101 is refused, and so
// are a negative or unit-suffixed --min-psnr, --max-off 101 and an empty --junit=.
TEST(ValidationOptions, ParsesSurfaceMomentsThresholdsAndReport) {
    struct Case {
        std::vector<const char*> args;
        bool error;
        SurfaceChoice surface;
        int perScene;
        double minPsnrDb, maxOffShare;
        std::string junit;
    };
    const Case cases[] = {
        {{"--validate", "d"}, false, SurfaceChoice::kAuto, 2, kDefaultMinPsnrDb, kDefaultMaxOffShare, ""},
        {{"--validate", "d", "--surface", "fbo", "--moments-per-scene=5"}, false, SurfaceChoice::kFbo, 5,
         kDefaultMinPsnrDb, kDefaultMaxOffShare, ""},
        {{"--moments", "d", "--surface=pbuffer"}, false, SurfaceChoice::kPbuffer, 2, kDefaultMinPsnrDb,
         kDefaultMaxOffShare, ""},
        {{"--validate", "d", "--min-psnr", "35.5", "--max-off", "0.2", "--junit", "r.xml"}, false,
         SurfaceChoice::kAuto, 2, 35.5, 0.002, "r.xml"},
        {{"--validate", "d", "--max-off", "0"}, false, SurfaceChoice::kAuto, 2, kDefaultMinPsnrDb, 0.0, ""},
        {{"--validate", "d", "--surface", "window"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--moments-per-scene", "0"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--moments-per-scene", "2.5"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--moments-per-scene", "101"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--min-psnr", "-1"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--min-psnr", "40dB"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--max-off", "101"}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
        {{"--validate", "d", "--junit="}, true, SurfaceChoice::kAuto, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        CommandLine options;
        if (!parsedAsExpected(c.args, c.error, options)) continue;
        EXPECT_EQ(options.offscreen.surface, c.surface);
        EXPECT_EQ(options.offscreen.momentsPerScene, c.perScene);
        // The thresholds are parsed doubles, so they are compared with EXPECT_DOUBLE_EQ rather
        // than exact equality.
        EXPECT_DOUBLE_EQ(options.validation.minPsnrDb, c.minPsnrDb);
        EXPECT_DOUBLE_EQ(options.validation.maxOffShare, c.maxOffShare);
        EXPECT_EQ(options.validation.junitPath, c.junit);
    }
}

// An option that does nothing for the job chosen, or a second job, is refused with the
// option's name rather than ignored.
TEST(FrontEndOptions, RefusesOptionsTheJobDoesNotUseAndTwoJobs) {
    // named is text that the refusal must contain. Two jobs give both option names joined by " and
    // ". The accepted rows show that a windowed stress run takes --min-psnr and --stress-dir, that
    // moments takes --moments-per-scene and --pictures, and that repeating --validate is not
    // counted as a second job.
    const struct {
        std::vector<const char*> args;
        const char* named;  // in the refusal; nullptr: taken
    } cases[] = {
        {{"--offscreen", "--junit", "j.xml"}, "--junit"},
        {{"--moments", "d", "--junit", "j.xml"}, "--junit"},
        {{"--moments", "d", "--stress-dir", "s"}, "--stress-dir"},
        {{"--moments", "d", "--min-psnr", "30"}, "--min-psnr"},
        {{"--offscreen", "--moments-per-scene", "3"}, "--moments-per-scene"},
        {{"--stress", "1m", "--surface", "fbo"}, "--surface"},
        {{"--list-devices", "--size", "64x48"}, "--size"},
        {{"--offscreen", "--validate", "d"}, "--offscreen and --validate"},
        {{"--moments", "d", "--stress", "1m"}, "--moments and --stress"},
        {{"--stress", "1m", "--window", "--min-psnr", "30", "--stress-dir", "s"}, nullptr},
        {{"--moments", "d", "--moments-per-scene", "3", "--pictures", "p"}, nullptr},
        {{"--validate", "d", "--validate", "e"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.args));
        CommandLine options;
        std::string error;
        // The parse succeeds exactly when no name is expected. On a refusal the error must contain
        // the named text.
        EXPECT_EQ(parseWords(c.args, options, error), c.named == nullptr) << error;
        if (c.named != nullptr) {
            EXPECT_NE(error.find(c.named), std::string::npos) << error;
        }
    }
}

// Each moment is drawn after the frame a tick before it; both frames fall in the same
// counted second, so the moment's frame-rate counter holds nothing.
TEST(FilmMoments, TickAlignedMomentsInsideEachSceneOffWholeSeconds) {
    // For each count, filmMoments gives perScene moments for every script scene, in scene order.
    // Each moment is a multiple of kTickPeriodMs, is not on a whole second, ends before its
    // scene's endTime, and comes strictly after the moment before it.
    for (int perScene : {1, 2, 3, 8, kMaxMomentsPerScene}) {
        SCOPED_TRACE(perScene);
        const std::vector<FilmMoment> moments = filmMoments(perScene);
        ASSERT_EQ(moments.size(), filmScript.size() * size_t(perScene));
        int start = 0;
        int previous = 0;
        for (size_t scene = 0; scene < filmScript.size(); ++scene) {
            for (size_t k = 0; k < size_t(perScene); ++k) {
                const FilmMoment& moment = moments[scene * size_t(perScene) + k];
                EXPECT_EQ(moment.scene, int(scene) + 1);
                EXPECT_EQ(moment.runTimeMs % kTickPeriodMs, 0) << moment.runTimeMs;
                EXPECT_NE(moment.runTimeMs % 1000, 0) << moment.runTimeMs;
                // Being more than one tick past the scene's start keeps the frame drawn a tick
                // earlier inside the same scene.
                EXPECT_GT(moment.runTimeMs - kTickPeriodMs, start);
                EXPECT_LT(moment.runTimeMs, filmScript[scene].endTime);
                EXPECT_GT(moment.runTimeMs, previous);
                previous = moment.runTimeMs;
            }
            // Each scene starts where the previous one ends, so the previous endTime is the lower
            // bound for the next scene.
            start = filmScript[scene].endTime;
        }
    }
    // Two a scene: a quarter and three quarters through it.
    EXPECT_EQ(filmMoments(2)[0].runTimeMs, 18100 / 4 - 18100 / 4 % kTickPeriodMs);
    EXPECT_EQ(filmMoments(2)[1].runTimeMs, 18100 * 3 / 4 - 18100 * 3 / 4 % kTickPeriodMs);
}

// The given entries include driver-choosing variables with other values (softpipe,
// LIBGL_ALWAYS_SOFTWARE=0) and an unrelated MY_MESA_NOTE whose name contains MESA_ only in the
// middle.
TEST(ReferenceEnvironment, DropsWhatChoosesADriverAndAsksForLlvmpipe) {
    const std::vector<std::string> given = {
        "HOME=/home/a", "PATH=/usr/bin", "LD_PRELOAD=/tmp/faults.so", "LD_LIBRARY_PATH=/opt/mesa/lib",
        "GALLIUM_DRIVER=softpipe", "MESA_LOADER_DRIVER_OVERRIDE=zink", "LIBGL_DRIVERS_PATH=/opt/dri",
        "LIBGL_ALWAYS_SOFTWARE=0", "__GLX_VENDOR_LIBRARY_NAME=nvidia", "__EGL_VENDOR_LIBRARY_FILENAMES=/x.json",
        "LP_NUM_THREADS=1", "LP_NATIVE_VECTOR_WIDTH=128", "MESA_GL_VERSION_OVERRIDE=2.1", "DOZAR_GL_FAULT=blend",
        "VK_ICD_FILENAMES=/lvp.json", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1", "MY_MESA_NOTE=kept",
    };
    const std::vector<std::string> kept = referenceEnvironment(given);
    const auto has = [&](const std::string& entry) { return std::find(kept.begin(), kept.end(), entry) != kept.end(); };
    // Unrelated entries survive unchanged. LIBGL_ALWAYS_SOFTWARE and GALLIUM_DRIVER come out with
    // the values 1 and llvmpipe in place of the given ones.
    for (const char* entry : {"HOME=/home/a", "PATH=/usr/bin", "LANG=C.UTF-8", "XDG_RUNTIME_DIR=/run/user/1",
                              "MY_MESA_NOTE=kept", "LIBGL_ALWAYS_SOFTWARE=1", "GALLIUM_DRIVER=llvmpipe"})
        EXPECT_TRUE(has(entry)) << entry;
    for (const std::string& entry : kept) {
        const std::string name = entry.substr(0, entry.find('='));
        // These three names appear at most once each, so a forced value replaces the given one
        // rather than sitting beside it. Every other kept entry must be one of the given entries,
        // unchanged, whose name does not begin with LD_, LP_, MESA_, DOZAR_, VK_ or __GLX.
        // MY_MESA_NOTE passes because only the prefix counts.
        if (name == "LIBGL_ALWAYS_SOFTWARE" || name == "GALLIUM_DRIVER" || name == "__EGL_VENDOR_LIBRARY_FILENAMES")
            EXPECT_EQ(std::count_if(kept.begin(), kept.end(), [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; }), 1)
                << name;
        else
            EXPECT_TRUE(std::find(given.begin(), given.end(), entry) != given.end() && entry.find("LD_") != 0 &&
                        entry.find("LP_") != 0 && entry.find("MESA_") != 0 && entry.find("DOZAR_") != 0 &&
                        entry.find("VK_") != 0 && entry.find("__GLX") != 0)
                << entry;
    }
    // If __EGL_VENDOR_LIBRARY_FILENAMES is kept at all, it does not carry the given value.
    EXPECT_FALSE(has("__EGL_VENDOR_LIBRARY_FILENAMES=/x.json"));
}

namespace {

// A 10 x 10 grey frame with `changed` pixels moved by `delta` in the red channel.
Frame greyFrame(int changed, int delta) {
    // 300 bytes of RGB, every channel 100. changed must stay at or below 100 pixels and 100 +
    // delta at or below 255 for the uint8_t to hold the intended value.
    Frame frame(10 * 10 * 3, 100);
    for (int i = 0; i < changed; ++i) frame[size_t(i) * 3] = uint8_t(100 + delta);
    return frame;
}

}  // namespace

// compareFrames takes the tested frame, the reference, the width and the two thresholds. Worked
// example: one pixel off by 25 gives MSE 625/300 ≈ 2.083, so PSNR = 10 log10(65025/2.083) ≈ 44.94.
// 100 pixels off by 10 give MSE 33.33 and PSNR ≈ 32.90. A channel difference of 25 counts a pixel
// as off, while 10 or less does not (offShare 0.0).
TEST(CompareFrames, PsnrAndShareOfPixelsOffDecideThePass) {
    struct Case {
        int changed, delta;
        double minPsnrDb, maxOffShare;
        double psnrDb, offShare;
        bool passes;
    };
    // PSNR = 10 log10(255^2 / (changed * delta^2 / 300)).
    const Case cases[] = {
        {0, 0, kDefaultMinPsnrDb, kDefaultMaxOffShare, 0, 0.0, true},  // equal: infinite PSNR
        {100, 1, kDefaultMinPsnrDb, kDefaultMaxOffShare, 52.90, 0.0, true},  // every pixel a little off
        {100, 2, kDefaultMinPsnrDb, kDefaultMaxOffShare, 46.88, 0.0, true},
        {100, 5, kDefaultMinPsnrDb, kDefaultMaxOffShare, 38.92, 0.0, false},  // none off, too far as a whole
        {1, 25, kDefaultMinPsnrDb, kDefaultMaxOffShare, 44.94, 0.01, false},  // one pixel in a hundred off
        {1, 25, 40, 0.01, 44.94, 0.01, true},                                 // looser thresholds let it pass
        {2, 25, 40, 0.01, 41.93, 0.02, false},
        {100, 10, 30, 0.01, 32.90, 0.0, true},
        {100, 10, 33, 0.01, 32.90, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.changed) + " pixels by " + std::to_string(c.delta) + " at " +
                     std::to_string(c.minPsnrDb) + " dB");
        const FrameComparison result =
            compareFrames(greyFrame(c.changed, c.delta), greyFrame(0, 0), 10, c.minPsnrDb, c.maxOffShare);
        if (c.changed == 0) {
            EXPECT_TRUE(std::isinf(result.psnrDb));
        } else {
            EXPECT_NEAR(result.psnrDb, c.psnrDb, 0.01);
        }
        // offShare is the fraction of the 100 pixels counted off, and largestDelta is the biggest
        // single channel difference.
        EXPECT_DOUBLE_EQ(result.offShare, c.offShare);
        EXPECT_EQ(result.largestDelta, c.delta);
        EXPECT_EQ(result.passes, c.passes);
        // The failure names each criterion that failed.
        EXPECT_EQ(result.failure.find("PSNR ") != std::string::npos, result.psnrDb < c.minPsnrDb) << result.failure;
        EXPECT_EQ(result.failure.find("% off") != std::string::npos, result.offShare > c.maxOffShare) << result.failure;
        EXPECT_EQ(result.failure.empty(), c.passes);
    }
}

// A picture a little darker everywhere shows in the mean signed difference, per channel.
TEST(CompareFrames, MeanSignedDifferenceShowsAGlobalShift) {
    // The deltas are signed as tested minus reference. Red is 8 darker on 99 pixels and 50
    // brighter on pixel 0, giving (99·-8 + 50)/100 = -7.42. Green is unchanged, and blue is 1
    // brighter everywhere.
    Frame darker(10 * 10 * 3, 100);
    for (size_t i = 0; i < darker.size(); i += 3) {
        darker[i] = 92;      // red 8 darker everywhere
        darker[i + 2] = 101; // blue 1 brighter
    }
    darker[0] = 150;  // one pixel 50 brighter in red
    // The three-argument call uses the default thresholds; only the measured values are checked
    // here.
    const FrameComparison result = compareFrames(darker, greyFrame(0, 0), 10);
    EXPECT_NEAR(result.meanSignedDelta[0], (99 * -8 + 50) / 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(result.meanSignedDelta[1], 0.0);
    EXPECT_DOUBLE_EQ(result.meanSignedDelta[2], 1.0);
    EXPECT_EQ(result.largestDelta, 50);
}

// 270 bytes against 300: a size mismatch fails whatever the thresholds.
TEST(CompareFrames, FramesOfDifferentSizesNeverPass) {
    Frame smaller(9 * 10 * 3, 100);
    EXPECT_FALSE(compareFrames(smaller, greyFrame(0, 0), 10).passes);
}

// A delta of 0 gives exact grey 128,128,128. From 1 up to kOffChannelDelta the colour is
// blue-dominant and its red falls as the delta grows. Above kOffChannelDelta it is red 255 and
// blue 0, with green going from above 200 just past the threshold down to 0 at 255.
TEST(DifferencePicture, EqualGreyWithinBlueOffFromYellowToRed) {
    struct Case {
        int delta;
        bool grey, blue, yellowToRed;
    };
    const Case cases[] = {{0, true, false, false}, {1, false, true, false}, {kOffChannelDelta, false, true, false},
                          {kOffChannelDelta + 1, false, false, true}, {255, false, false, true}};
    // Starting from grey, the first blue case must already have less red than grey.
    uint8_t previousBlue[3] = {128, 128, 128};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        uint8_t rgb[3];
        differenceColour(c.delta, rgb);
        EXPECT_EQ(rgb[0] == 128 && rgb[1] == 128 && rgb[2] == 128, c.grey);
        EXPECT_EQ(rgb[2] > rgb[0] && rgb[2] > rgb[1], c.blue);
        EXPECT_EQ(rgb[0] == 255 && rgb[2] == 0, c.yellowToRed);
        if (c.blue) {
            EXPECT_LT(rgb[0], previousBlue[0]);  // bluer as the difference grows
            std::copy_n(rgb, 3, previousBlue);
        }
    }
    uint8_t justOff[3], far[3];
    differenceColour(kOffChannelDelta + 1, justOff);
    differenceColour(255, far);
    EXPECT_GT(justOff[1], 200);  // yellow
    EXPECT_EQ(far[1], 0);        // red
}

// A global change (the whole tested frame darker by 8) shows over every pixel, not as
// scene content: the picture holds no trace of the reference itself.
TEST(DifferencePicture, ShowsTheDifferenceAloneWithAScaleStripUnderIt) {
    Frame reference(10 * 10 * 3);
    // The values wrap modulo 256, so neighbouring channels differ and a picture that echoed the
    // reference would not match uniform colours.
    for (size_t i = 0; i < reference.size(); ++i) reference[i] = uint8_t(i * 7);  // busy scene content
    Frame tested = reference;
    // The darkening is clamped at 0, so channels below 8 differ by less than 8. That is why the
    // expected delta is measured per pixel below instead of assumed to be 8.
    for (uint8_t& value : tested) value = uint8_t(std::max(0, value - 8));
    // reference[0] is 0, so pixel 0's red becomes 100 with no wrap.
    tested[0] = uint8_t(reference[0] + 100);  // pixel 0 far off
    const Frame picture = differencePicture(tested, reference, 10, 10);
    // The difference rows come first, width × height pixels, followed by a strip of
    // kDifferenceScaleHeight rows. Only the first 100 pixels are checked.
    ASSERT_EQ(picture.size(), size_t(10 * (10 + kDifferenceScaleHeight) * 3));
    uint8_t offColour[3], shiftColour[3];
    differenceColour(100, offColour);
    differenceColour(8, shiftColour);
    EXPECT_TRUE(std::equal(offColour, offColour + 3, picture.begin()));
    for (size_t pixel = 1; pixel < 100; ++pixel) {
        // The largest absolute channel difference of the pixel. The picture colours each pixel by
        // this single number.
        const int delta = [&] {
            int largest = 0;
            for (size_t c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int(tested[pixel * 3 + c]) - int(reference[pixel * 3 + c])));
            return largest;
        }();
        uint8_t expected[3];
        differenceColour(delta, expected);
        EXPECT_TRUE(std::equal(expected, expected + 3, picture.begin() + long(pixel * 3))) << pixel;
    }
}

// useOffscreenToolkit installs a toolkit that would otherwise stay in place for later tests.
// TearDown puts the window toolkit back before LogicTest's own teardown.
class OffscreenToolkitTest : public LogicTest {
protected:
    void TearDown() override {
        useToolkit(nullptr);
        LogicTest::TearDown();
    }
};

// With the off-screen toolkit, the time is the stepped clock value and the size queries answer
// from the 640x360 surface, not full screen. Reshaping is ignored, and no call reaches fake GLUT.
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
    // The redisplay request is a flag that reading consumes. It is set once at install, cleared by
    // takeRedisplay, and set again by toolkitPostRedisplay.
    EXPECT_TRUE(takeRedisplay());            // the first frame is asked for
    EXPECT_FALSE(takeRedisplay());
    toolkitPostRedisplay();
    EXPECT_TRUE(takeRedisplay());
}

TEST_F(OffscreenToolkitTest, TimelineTicksEveryFiveSteppedMilliseconds) {
    useOffscreenToolkit(800, 600, true);
    setSteppedClock(0);
    // timelineTick is registered with delay 0, and sceneNumber and menuScreen are set before any
    // timer runs.
    toolkitTimer(0, timelineTick, 0);
    sceneNumber = 1;
    menuScreen = 0;
    // Each step advances the stepped clock by one tick. runDueTimers must find a due timer every
    // time, which holds only if each tick sets the next, and currentTickTime must follow the
    // clock.
    for (int now = 0; now <= 500; now += kTickPeriodMs) {
        setSteppedClock(now);
        ASSERT_TRUE(runDueTimers());
        EXPECT_EQ(currentTickTime, now);
    }
    EXPECT_EQ(runStartTime, 0);
    EXPECT_EQ(timeStep, kTickPeriodMs);
    // A count of zero shows fake GLUT's clock was never read during the ticks.
    EXPECT_EQ(fakeGlut().clockReads, 0);  // the stepped clock, not the monotonic one
}

// Once the off-screen toolkit is released, queries answer from fake GLUT's window and finishing a
// frame swaps its buffers once.
TEST_F(OffscreenToolkitTest, ReleasingItGoesBackToTheWindowToolkit) {
    useOffscreenToolkit(800, 600, false);
    useToolkit(nullptr);
    fakeGlut().windowWidth = 512;
    EXPECT_EQ(toolkitGet(GLUT_WINDOW_WIDTH), 512);
    toolkitFinishFrame();
    EXPECT_EQ(fakeGlut().swaps, 1);
}
