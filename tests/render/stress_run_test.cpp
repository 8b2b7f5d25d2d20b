// The stress run's pass loop on a real context with the film on a fast clock: passes until
// the time is up, the last one cut short and not counted, the checks between passes, and a
// fault that changes every frame after the first check found as an artifact.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "app/offscreen.h"
#include "app/stress.h"
#include "contract/stress_log.h"
#include "core/gl.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "fake_glut.h"
#include "platform/offscreen_context.h"
#include "scenery/pictures.h"
#include "temp_dir.h"
#include "timeline/timeline.h"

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
        dir = makeTempDir("dozar-stress");
        previous = fs::current_path();
        // A pass that appended a record to score.txt would do so here.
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
        finishTempDir(dir);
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
    // Allocations from the first clock reading of a pass's film to its last; the checks
    // between passes step the film on a clock of their own.
    std::vector<long> passAllocations;
    passAllocations.reserve(8);
    long first = -1, last = -1;
    onClock = [&](int) {
        if (sceneNumber > 0 && !offscreenClockStepped()) {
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
    // The passes' figures go to the log, never into the score history.
    EXPECT_EQ(records(), 0);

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
    // The first is the warm-up: one judged pass has nothing to be stable against.
    EXPECT_EQ(summary.judgedPasses, 1);
    EXPECT_FALSE(stabilityJudged(summary));
    EXPECT_FALSE(stressFailed(summary));
}

// The checks after a pass start from the GL state of a fresh context, as the software side's
// does; not from what the pass's last frame left (its blend function, colour and texture).
TEST_F(StressRunTest, ChecksMatchTheMomentsOfAFreshContext) {
    settings.durationMs = 120000;  // one pass and its check
    settings.reference = true;
    context.reset();
    settings.referenceSource = [this](size_t count) {
        std::vector<Frame> frames;
        {
            // As the software side's fresh process starts.
            resetDozarState();
            resetTimeline();
            OffscreenContext fresh(kWidth, kHeight, kSurfaceless);
            renderFilmMoments(kWidth, kHeight, filmMoments(), [&](const FilmMoment&, const Frame& f) { frames.push_back(f); });
        }
        EXPECT_EQ(frames.size(), count);
        // The stress run's own context, current from here on.
        context = std::make_unique<OffscreenContext>(kWidth, kHeight, kSurfaceless);
        return frames;
    };
    EXPECT_EQ(runStressOnCurrentContext(settings), 0);
    const StressLog log = readLog();
    ASSERT_EQ(log.checks.size(), 1u);
    EXPECT_EQ(log.checks[0].offReference, 0);
    EXPECT_TRUE(log.artifacts.empty()) << log.artifacts.front().scene << " " << log.artifacts.front().runTimeMs;
}

// A fault in the GPU's memory, as one going wrong when hot: during the second pass every
// picture's texels turn magenta.
void corruptTextures() {
    for (GLuint name = 1; name < 256; ++name) {
        if (!glIsTexture(name)) continue;
        glBindTexture(GL_TEXTURE_2D, name);
        for (GLint level = 0;; ++level) {
            GLint width = 0, height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            if (width <= 0 || height <= 0) break;
            const std::vector<unsigned char> magenta = [&] {
                std::vector<unsigned char> texels(size_t(width) * size_t(height) * 4, 255);
                for (size_t i = 1; i < texels.size(); i += 4) texels[i] = 0;
                return texels;
            }();
            glTexSubImage2D(GL_TEXTURE_2D, level, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
        }
    }
}

TEST_F(StressRunTest, AChangeAfterTheFirstCheckIsAnArtifactWithItsPictures) {
    settings.durationMs = 250000;  // two passes and part of a third
    bool faulted = false;
    onClock = [&](int ms) {
        if (!faulted && ms > 150000) {
            corruptTextures();
            faulted = true;
        }
    };
    EXPECT_EQ(runStressOnCurrentContext(settings), kStressArtifactStatus);
    const StressLog log = readLog();
    ASSERT_EQ(log.checks.size(), 2u);
    EXPECT_EQ(log.checks[0].changed, 0);
    EXPECT_GT(log.checks[1].changed, 9) << "most moments show a picture";
    ASSERT_EQ(log.artifacts.size(), size_t(log.checks[1].changed));
    const StressArtifact& first = log.artifacts.front();
    EXPECT_EQ(first.afterPass, 2);
    EXPECT_EQ(first.against, "first-pass");
    EXPECT_GT(first.offShare, 0);
    char stem[64];
    std::snprintf(stem, sizeof stem, "/pass2-scene%d-%06dms", first.scene, first.runTimeMs);
    for (const char* picture : {"-tested.png", "-first-pass.png", "-changed.png"})
        EXPECT_TRUE(fs::exists(settings.dir + stem + picture)) << stem << picture;
}
