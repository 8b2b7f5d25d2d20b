// Stress runs in the benchmark's window, as dozar-run plays them and as a person does: passes
// started by the benchmark button that follow each other by themselves, each a benchmark run
// with its record, checks between them drawn in the window's context, a driver fault found
// against the software side, and Escape or Ctrl-C ending the run with its log whole. The
// runs play on a fast clock: a pass of the film in a few seconds.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract/stress_log.h"
#include "core/identity.h"
#include "fast_clock.h"
#include "program_test.h"
#include "run_runner.h"
#include "scoped_environment.h"
#include "temp_dir.h"
#include "x11_session.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = DOZAR_BUILD_DIR;
constexpr int kScale = 8;  // a pass in 13.4 s
constexpr int kBenchmark[2] = {100, 300};  // inside the benchmark button, window pixels

StressLog readLog(const std::string& path) {
    StressLog log;
    std::string error;
    EXPECT_TRUE(parseStressLog(readWholeFile(path), log, error)) << path << ": " << error;
    return log;
}

int records(const std::string& scoreFile) {
    std::ifstream in(scoreFile);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.rfind("Score ", 0) == 0;
    return count;
}

class StressWindow : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("dozar-stress-window"); }
    void TearDown() override { finishTempDir(dir); }
    std::string dir;
};

}  // namespace

TEST_F(StressWindow, TheRunnerPlaysPassAfterPassEachCheckedInTheWindowsContext) {
    const FastClock clock(kScale);
    // Two passes of 107.5 s and their checks; a third, when a loaded machine's checks leave
    // time for it to start, is cut short at the time.
    const RunnerOutcome run =
        runRunner(kBuildDir, dir, {"--stress", "300s", "--resolution", "320x240", "--workdir", dir + "/work",
                                   "--screenshot-dir", dir + "/out", "--json", dir + "/stress.json"});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const StressLog log = readLog(dir + "/out/" + kStressLogName);
    EXPECT_EQ(log.width, 320);
    EXPECT_EQ(log.height, 240);
    ASSERT_GE(log.passes.size(), 2u) << run.out;
    ASSERT_LE(log.passes.size(), 3u) << run.out;
    EXPECT_TRUE(log.passes[0].complete);
    EXPECT_TRUE(log.passes[1].complete);
    if (log.passes.size() == 3) {
        EXPECT_FALSE(log.passes[2].complete);
    }
    for (int i = 0; i < 2; ++i) {
        // A pass lasts the film and a tick or two, on the program's clock.
        EXPECT_NEAR(double(log.passes[size_t(i)].endUs - log.passes[size_t(i)].startUs) / 1e6, 107.5, 0.5) << i;
        EXPECT_GT(log.passes[size_t(i)].frames, 100) << i;
    }
    // The next pass starts by itself after the menu's second, the reference side's moments
    // and the check (on this clock, a few seconds of a loaded machine are a minute).
    EXPECT_GT(log.passes[1].startUs, log.passes[0].endUs);
    EXPECT_LT(log.passes[1].startUs - log.passes[0].endUs, 120000000);
    // The passes' figures go to the log, never into the score history.
    EXPECT_EQ(records(dir + "/work/score.txt"), 0);
    ASSERT_EQ(log.checks.size(), 2u);
    for (const StressCheck& check : log.checks) {
        EXPECT_EQ(check.moments, 18);
        EXPECT_EQ(check.changed, 0) << "the window's context drew other bytes for the same moments";
        EXPECT_EQ(check.offReference, 0) << "the window's checks differ from the software side's";
    }
    EXPECT_TRUE(log.artifacts.empty());
    EXPECT_EQ(log.endReason, "time-up");
    EXPECT_NE(run.out.find("Stability: "), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(dir + "/stress.json"));
}

// A driver that lights every surface at 80 % of the light's strength: the first check in the
// window already fails against the software side, the pictures are written and the status
// says so.
TEST_F(StressWindow, ADriverFaultIsAnArtifactAgainstTheSoftwareSide) {
    const FastClock clock(kScale);
    ScopedEnvironment environment;
    environment.set("LD_PRELOAD", std::string(std::getenv("LD_PRELOAD")) + ":" + GL_FAULTS);
    environment.set("DOZAR_GL_FAULT", "light-80");
    const RunnerOutcome run = runRunner(kBuildDir, dir, {"--stress", "20s", "--resolution", "320x240", "--screenshot-dir",
                                                         dir + "/out"});
    ASSERT_EQ(run.status, kStressArtifactStatus) << run.out << run.err;
    const StressLog log = readLog(dir + "/out/" + kStressLogName);
    ASSERT_EQ(log.checks.size(), 1u);
    EXPECT_GT(log.checks[0].offReference, 9) << "most moments are lit";
    ASSERT_FALSE(log.artifacts.empty());
    const StressArtifact& first = log.artifacts.front();
    EXPECT_EQ(first.against, "software");
    char stem[64];
    std::snprintf(stem, sizeof stem, "/out/pass1-scene%d-%06dms", first.scene, first.runTimeMs);
    for (const char* picture : {"-tested.png", "-software.png", "-difference.png"})
        EXPECT_TRUE(fs::exists(dir + stem + picture)) << stem << picture;
    EXPECT_NE(run.out.find("ARTIFACT after pass 1"), std::string::npos) << run.out;
}

// Ctrl-C reaches the runner alone (the program has a process group of its own); it passes it
// on, the program ends its pass and its log, and the runner ends as a shell reports Ctrl-C.
TEST_F(StressWindow, CtrlCToTheRunnerEndsTheRunWithItsLogAndStatus130) {
    const FastClock clock(kScale);
    const std::string script =
        "\"$1\" --stress 1h --resolution 320x240 --screenshot-dir out >runner.out 2>runner.err & runner=$!\n"
        "for i in $(seq 600); do grep -q '^size' out/stress-log.txt 2>/dev/null && break; sleep 0.1; done\n"
        "sleep 1; kill -INT $runner; wait $runner\n";
    const RunnerOutcome run = runCommand("/bin/sh", dir, {"-c", script, "sh", kBuildDir + "/dozar-run"}, true, dir);
    EXPECT_EQ(run.status, 130) << readWholeFile(dir + "/runner.out") << readWholeFile(dir + "/runner.err");
    const StressLog log = readLog(dir + "/out/" + kStressLogName);
    ASSERT_EQ(log.passes.size(), 1u);
    EXPECT_FALSE(log.passes[0].complete);
    EXPECT_EQ(log.endReason, "stopped");
    EXPECT_TRUE(log.checks.empty()) << "a stopped run checked";
}

class StressWindowByHand : public ProgramTest {};

// As a person plays it: the menus as ever, the benchmark button starts the first pass, and
// Escape during it stops the stress run with its log's end (status 0).
TEST_F(StressWindowByHand, EscapeDuringAPassStopsTheRun) {
    program.reset();
    program = std::make_unique<DozarProcess>(kBuildDir, workDir, "dozar",
                                             std::vector<std::string>{"--stress", "1h", "--window", "--stress-dir", "out",
                                                                      "--no-reference-check"});
    ASSERT_TRUE(program->waitForWindow(kStartTimeoutMs)) << program->standardError();
    waitForMenuWindow();
    click(kBenchmark, 150);
    ASSERT_TRUE(program->waitForSize(800, 600, kResizeTimeoutMs));
    sleepMs(1000);
    // The title tells the pass and the time left, set between frames once a second.
    EXPECT_EQ(program->title().rfind(std::string(kWindowTitle) + " - stress pass 1, scene 1, 0:0", 0), 0u)
        << program->title();
    EXPECT_NE(program->title().find(" of 1:00:00, "), std::string::npos) << program->title();
    program->pressKey(XK_Escape);
    int status = -1;
    ASSERT_TRUE(program->waitForExit(10000, status)) << program->standardError();
    EXPECT_EQ(status, 0) << program->standardError();
    const StressLog log = readLog(workDir + "/out/" + kStressLogName);
    EXPECT_EQ(log.width, 800);
    ASSERT_EQ(log.passes.size(), 1u);
    EXPECT_FALSE(log.passes[0].complete);
    EXPECT_GT(log.passes[0].frames, 0);
    EXPECT_EQ(log.endReason, "stopped");
    EXPECT_FALSE(fs::exists(workDir + "/score.txt")) << "an aborted pass wrote a record";
}
