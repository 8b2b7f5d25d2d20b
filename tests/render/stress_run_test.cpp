// The stress run's pass loop on a real context with the film on a fast clock: passes until
// the time is up, the last one cut short and not counted, the checks between passes, and a
// fault that changes every frame after the first check found as an artifact.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <fstream>
#include <sstream>
#include <string>

#include "app/state.h"
#include "app/stress.h"
#include "app/toolkit.h"
#include "fake_glut.h"
#include "platform/offscreen_context.h"
#include "platform/stress_log.h"
#include "scenery/pictures.h"

namespace fs = std::filesystem;

// Every allocation of this test program is counted, to see that a pass makes none.
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 64, kHeight = 48;  // px: small, so that a pass takes a few seconds

class StressRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFakeGlut();
        setPictureRoot(fs::current_path().string() + "/");
        char pattern[] = "/tmp/dozar-stress-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previous = fs::current_path();
        // The passes append their records to score.txt here.
        fs::current_path(dir);
        context = std::make_unique<OffscreenContext>(kWidth, kHeight, kSurfaceless);
        // The clock runs 10 ms on at every reading, so a pass of the film's 107.5 s takes a
        // thousand-odd frames.
        fakeGlut().clock = [this] {
            now += 10;
            if (onClock) onClock(now);
            return now;
        };
        settings.offscreen = {kWidth, kHeight, kSurfaceless};
        settings.dir = dir + "/out";
        settings.reference = false;  // the software side is this test binary here
        settings.sensorIntervalMs = 0;
    }
    void TearDown() override {
        context.reset();
        useToolkit(nullptr);
        resetFakeGlut();
        fs::current_path(previous);
        if (!HasFailure()) fs::remove_all(dir);
    }

    StressLog readLog() {
        std::ifstream in(settings.dir + "/" + kStressLogName);
        std::stringstream text;
        text << in.rdbuf();
        StressLog log;
        std::string error;
        EXPECT_TRUE(parseStressLog(text.str(), log, error)) << error;
        return log;
    }

    int records() {
        std::ifstream in(dir + "/score.txt");
        int count = 0;
        for (std::string line; std::getline(in, line);) count += line.rfind("Score ", 0) == 0;
        return count;
    }

    std::string dir;
    fs::path previous;
    std::unique_ptr<OffscreenContext> context;
    int now = 0;  // ms on the fake clock
    std::function<void(int)> onClock;
    StressSettings settings;
};

}  // namespace

TEST_F(StressRunTest, PlaysWholePassesUntilTheTimeIsUpAndChecksBetweenThem) {
    settings.durationMs = 250000;  // two passes and part of a third
    // Allocations from the first clock reading of a pass's film to its last.
    std::vector<long> passAllocations;
    passAllocations.reserve(8);
    long first = -1, last = -1;
    onClock = [&](int) {
        if (sceneNumber > 0) {
            if (first < 0) first = allocations;
            last = allocations;
        } else if (first >= 0) {
            passAllocations.push_back(last - first);
            first = -1;
        }
    };
    ASSERT_EQ(runStressOnCurrentContext(settings), 0);
    // The first pass's are the driver's: llvmpipe compiles its shaders with LLVM on first use.
    ASSERT_EQ(passAllocations.size(), 2u);
    EXPECT_EQ(passAllocations[1], 0) << "the second pass allocated";
    const StressLog log = readLog();
    ASSERT_EQ(log.passes.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        const StressPass& pass = log.passes[size_t(i)];
        EXPECT_TRUE(pass.complete) << i;
        EXPECT_GT(pass.frames, 100) << i;
        // A pass lasts the film and a tick or two, on the run's own clock.
        EXPECT_NEAR(double(pass.endUs - pass.startUs) / 1e6, 107.5, 1.0) << i;
        for (double fps : pass.sceneFps) EXPECT_GT(fps, 0) << i;
        EXPECT_FALSE(pass.rate.empty());
    }
    EXPECT_LE(log.passes[0].endUs, log.passes[1].startUs);
    EXPECT_FALSE(log.passes[2].complete);
    EXPECT_GE(log.passes[2].endUs, 250000000);
    EXPECT_EQ(log.endReason, "time-up");
    // Each whole pass is a benchmark run with its record; the cut one has none.
    EXPECT_EQ(records(), 2);

    ASSERT_EQ(log.checks.size(), 2u);
    EXPECT_EQ(log.checks[0].afterPass, 1);
    EXPECT_EQ(log.checks[1].afterPass, 2);
    EXPECT_EQ(log.checks[1].moments, 18);
    EXPECT_EQ(log.checks[1].changed, 0) << "the same context drew other bytes for the same moments";
    EXPECT_EQ(log.checks[1].offReference, -1);
    EXPECT_TRUE(log.artifacts.empty());

    const StressSummary summary = summarizeStress(log);
    EXPECT_EQ(summary.completePasses, 2);
    EXPECT_TRUE(summary.partialPass);
    EXPECT_GT(summary.stabilityPercent, 0);
    EXPECT_LE(summary.stabilityPercent, 100);
}

// A fault that stays once it happened, as a GPU going wrong when hot: from the second pass on
// no frame writes green.
TEST_F(StressRunTest, AChangeAfterTheFirstCheckIsAnArtifactWithItsPictures) {
    settings.durationMs = 250000;  // two passes and part of a third
    bool faulted = false;
    onClock = [&](int ms) {
        if (!faulted && ms > 150000) {
            glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
            faulted = true;
        }
    };
    EXPECT_EQ(runStressOnCurrentContext(settings), kStressArtifactStatus);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const StressLog log = readLog();
    ASSERT_EQ(log.checks.size(), 2u);
    EXPECT_EQ(log.checks[0].changed, 0);
    EXPECT_EQ(log.checks[1].changed, 18);
    ASSERT_EQ(log.artifacts.size(), 18u);
    const StressArtifact& first = log.artifacts.front();
    EXPECT_EQ(first.afterPass, 2);
    EXPECT_EQ(first.scene, 1);
    EXPECT_EQ(first.against, "first-pass");
    EXPECT_GT(first.offShare, 0);
    const std::string stem = settings.dir + "/pass2-scene1-" + std::string(first.runTimeMs < 10000 ? "00" : "0") +
                             std::to_string(first.runTimeMs) + "ms";
    for (const char* picture : {"-tested.png", "-first-pass.png", "-changed.png"})
        EXPECT_TRUE(fs::exists(stem + picture)) << stem + picture;
}
