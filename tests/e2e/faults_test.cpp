// The real program and runner under faults: a FIFO among the pictures, a score file that
// cannot take a record, and first frames so slow that a click falls between two ticks.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "fast_clock.h"
#include "run_runner.h"
#include "x11_session.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FaultsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-faults");
    }
    void TearDown() override { finishTempDir(dir); }

    // A working directory whose textures/ links every picture of the build but one, which
    // is a FIFO that nobody writes.
    std::string workDirWithFifo(const std::string& fifoPicture) {
        const std::string work = dir + "/work";
        const fs::path pictures = fs::path(DOZAR_BUILD_DIR) / "textures";
        for (const auto& entry : fs::recursive_directory_iterator(pictures)) {
            const fs::path target = fs::path(work) / "textures" / fs::relative(entry.path(), pictures);
            if (entry.is_directory()) {
                fs::create_directories(target);
            } else if (fs::relative(entry.path(), pictures) == fifoPicture) {
                EXPECT_EQ(mkfifo(target.c_str(), 0644), 0);
            } else {
                fs::create_symlink(entry.path(), target);
            }
        }
        return work;
    }

    std::string dir;
};

TEST_F(FaultsEndToEnd, AFifoAmongThePicturesDoesNotBlockStartUp) {
    const std::string work = workDirWithFifo("menu/main.bmp");
    DozarProcess program(DOZAR_BUILD_DIR, work);
    ASSERT_TRUE(program.waitForWindow(15000)) << program.standardError();
    ASSERT_TRUE(program.waitForSize(512, 384, 5000));
    sleepMs(300);
    // A program stuck in start-up ignores Escape; this one ends on it.
    program.pressKey(XK_Escape);
    int status = -1;
    ASSERT_TRUE(program.waitForExit(5000, status)) << program.standardError();
    EXPECT_EQ(status, 0);
}

// Each runner plays a whole film, so both run at once, each on an X server of its own, on a
// fast clock.
TEST_F(FaultsEndToEnd, AScoreFileThatCannotTakeTheRecordIsReportedInTheProgramsWords) {
    const FastClock clock;
    const struct {
        const char* what;
        const char* message;
    } cases[] = {
        {"full", "the program could not write its record; it said: There was an error writing score.txt: No space "
                 "left on device"},
        {"directory", "the program could not write its record; it said: There was an error opening score.txt"},
    };
    RunnerOutcome outcomes[2];
    double seconds[2] = {0, 0};
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::string here = dir + "/" + cases[i].what;
        const std::string work = here + "/work";
        fs::create_directories(work);
        if (i == 0) fs::create_symlink("/dev/full", work + "/score.txt");
        else fs::create_directory(work + "/score.txt");
        runs[i] = std::thread([&, i, here, work] {
            const auto start = std::chrono::steady_clock::now();
            outcomes[i] = runRunner(DOZAR_BUILD_DIR, here, {"--workdir", work}, true);
            seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    }
    for (std::thread& run : runs) run.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(outcomes[i].status, 1);
        EXPECT_NE(outcomes[i].err.find(cases[i].message), std::string::npos) << outcomes[i].err;
        EXPECT_EQ(outcomes[i].out.find("Score:"), std::string::npos) << outcomes[i].out;
        // Reported as the program says it, not after the runner's time-out (a minute later).
        EXPECT_LT(seconds[i] * clock.scale(), 150.0);
    }
}

// Press and release of the runner's clicks both fall inside one slow frame, between ticks.
TEST_F(FaultsEndToEnd, AProgramSlowToDrawItsFirstFramesStillGetsItsRunStarted) {
    setenv("LD_PRELOAD", SLOW_FIRST_FRAMES, 1);
    const RunnerOutcome o = runRunner(DOZAR_BUILD_DIR, dir,
                                      {"--demo", "--resolution", "640x480", "--screenshot-dir", dir,
                                       "--screenshot-at", "1500"});
    unsetenv("LD_PRELOAD");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Demo run of 640x480 ended as asked"), std::string::npos) << o.out;
}

}  // namespace
