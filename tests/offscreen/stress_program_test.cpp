// `dozar --stress` as a user runs it, kept far shorter than one pass of the film: it ends by
// its duration, with the pass cut short and not counted and one check after it, or by a
// signal, without a check and with the shell's status for it; its log whole either way, and
// the sensors of a hand-made /sys in the log.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contract/stress_log.h"
#include "run_runner.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = DOZAR_BUILD_DIR;

class StressProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-stress-program");
        fs::create_directory_symlink(kBuildDir + "/textures", dir + "/textures");
        // A GPU with amdgpu's files and one core's clock.
        const std::vector<std::pair<std::string, std::string>> files = {
            {"sys/class/drm/card0/device/hwmon/hwmon2/name", "amdgpu\n"},
            {"sys/class/drm/card0/device/hwmon/hwmon2/temp1_input", "71000\n"},
            {"sys/class/drm/card0/device/pp_dpm_sclk", "0: 500Mhz \n1: 1900Mhz *\n"},
            {"sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n"},
        };
        for (const auto& [path, text] : files) {
            fs::create_directories(fs::path(dir + "/root/" + path).parent_path());
            std::ofstream(dir + "/root/" + path) << text;
        }
    }
    void TearDown() override {
        finishTempDir(dir);
    }

    StressLog log() {
        StressLog read;
        std::string error;
        EXPECT_TRUE(parseStressLog(readWholeFile(dir + "/out/" + kStressLogName), read, error)) << error;
        return read;
    }

    std::string dir;
};

}  // namespace

TEST_F(StressProgram, EndsByItsDurationWithThePassCutShortAndOneCheck) {
    const RunnerOutcome run = runCommand(kBuildDir + "/dozar", dir,
                                         {"--stress", "3s", "--size", "64x48", "--stress-dir", "out", "--sensor-root",
                                          dir + "/root"},
                                         true, dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Sensors: GPU card0 (amdgpu), no CPU temperature, 1 core clocks"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Not on this machine, so not in the results: gpu-power gpu-fan cpu-temperature"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Pass 1 cut short after"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stress run: 0 complete passes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("GPU temperature: 71.0 to 71.0 C"), std::string::npos) << run.out;
    const StressLog stress = log();
    ASSERT_EQ(stress.passes.size(), 1u);
    EXPECT_FALSE(stress.passes[0].complete);
    EXPECT_GT(stress.passes[0].frames, 0);
    EXPECT_EQ(stress.endReason, "time-up");
    EXPECT_GE(stress.endUs, 3000000);
    // Shorter than a pass, it still checks the moments once, against the reference side too.
    ASSERT_EQ(stress.checks.size(), 1u);
    EXPECT_EQ(stress.checks[0].afterPass, 1);
    EXPECT_EQ(stress.checks[0].offReference, 0);
    // About one a second; the first at the start.
    ASSERT_GE(stress.samples.size(), 2u);
    EXPECT_DOUBLE_EQ(stress.samples[0].gpuClockMhz, 1900);
    EXPECT_DOUBLE_EQ(stress.samples[0].coreMhz.at(0), 2400);
    EXPECT_EQ(stress.missing, (std::vector<std::string>{"gpu-power", "gpu-fan", "cpu-temperature"}));
    EXPECT_GE(stress.memory.size(), 2u);
    EXPECT_FALSE(fs::exists(dir + "/score.txt")) << "a pass cut short wrote a record";
}

TEST_F(StressProgram, ASignalEndsItCleanlyWithItsLogAndTheShellsStatus) {
    for (const auto& [signal, status] : {std::pair{"INT", 130}, std::pair{"TERM", 143}, std::pair{"HUP", 129}}) {
        fs::remove_all(dir + "/out");
        const RunnerOutcome run =
            runCommand("/usr/bin/timeout", dir,
                       {"--preserve-status", "-s", signal, "3", kBuildDir + "/dozar", "--stress", "1h", "--size", "64x48",
                        "--stress-dir", "out", "--no-reference-check", "--sensor-root", dir + "/root"},
                       true, dir);
        ASSERT_EQ(run.status, status) << signal << run.out << run.err;
        EXPECT_NE(run.out.find("(stopped)"), std::string::npos) << run.out;
        const StressLog stress = log();
        ASSERT_EQ(stress.passes.size(), 1u);
        EXPECT_FALSE(stress.passes[0].complete);
        EXPECT_EQ(stress.endReason, "stopped");
        EXPECT_TRUE(stress.checks.empty()) << "a stopped run checked";
        // Written as the pass went: a sample a second, with the machine's load.
        EXPECT_GE(stress.samples.size(), 2u) << signal;
        EXPECT_GE(stress.loads.size(), 2u) << signal;
    }
}

// Killed mid-pass, the log holds what the pass had reached, to the last second.
TEST_F(StressProgram, KilledMidPassTheLogKeepsItsSamples) {
    const RunnerOutcome run =
        runCommand("/usr/bin/timeout", dir,
                   {"-s", "KILL", "3", kBuildDir + "/dozar", "--stress", "1h", "--size", "64x48", "--stress-dir", "out",
                    "--no-reference-check", "--sensor-root", dir + "/root"},
                   true, dir);
    ASSERT_EQ(run.status, 137) << run.out << run.err;
    const StressLog stress = log();
    EXPECT_LT(stress.endUs, 0) << "a killed run wrote its end";
    EXPECT_TRUE(stress.passes.empty());
    ASSERT_GE(stress.samples.size(), 2u);
    EXPECT_DOUBLE_EQ(stress.samples.back().gpuClockMhz, 1900);
}

// A disk that fills (here a file-size limit, as no file system can be mounted in a test):
// the reason is said once as it happens and the run stops there, its log whole lines.
TEST_F(StressProgram, ALogThatCannotGrowStopsTheRunWithTheReasonOnce) {
    const RunnerOutcome run = runCommand("/usr/bin/prlimit", dir,
                                         {"--fsize=450", kBuildDir + "/dozar", "--stress", "1h", "--size", "64x48",
                                          "--stress-dir", "out", "--no-reference-check", "--sensor-root", dir + "/root"},
                                         true, dir);
    ASSERT_EQ(run.status, 1) << run.out << run.err;
    const std::string said = "cannot write the stress log " + dir + "/out/" + kStressLogName + ": File too large";
    EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(said), run.err.rfind(said)) << "said more than once\n" << run.err;
    EXPECT_NE(run.out.find("Pass 1 cut short"), std::string::npos) << run.out;
    const StressLog stress = log();
    EXPECT_FALSE(stress.cutLastLine);
    EXPECT_GE(stress.samples.size(), 1u);
    EXPECT_LE(fs::file_size(dir + "/out/" + kStressLogName), 450u);
}

// A second run in the same folder keeps the first one's log and takes a name of its own.
TEST_F(StressProgram, EachRunKeepsItsOwnLog) {
    for (int n = 1; n <= 2; ++n) {
        const RunnerOutcome run = runCommand(kBuildDir + "/dozar", dir,
                                             {"--stress", "1s", "--size", "64x48", "--stress-dir", "out",
                                              "--no-reference-check", "--sensor-root", dir + "/root"},
                                             true, dir);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("The log is " + dir + "/out/" + stressLogName(n)), std::string::npos) << run.out;
    }
    EXPECT_EQ(stressLogName(2), "stress-log-2.txt");
    EXPECT_EQ(log().durationMs, 1000) << "the first run's log was replaced";
    EXPECT_FALSE(fs::exists(dir + "/score.txt")) << "a stress run wrote a benchmark record";
}
