// Validation against the real software renderers, as a driver engineer would use it: faults
// preloaded into the tested process must fail it, a correct renderer other than the
// reference must pass, and nothing that chooses the tested driver may reach the reference.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/offscreen.h"
#include "fast_clock.h"
#include "platform/stress_log.h"
#include "run_runner.h"
#include "scoped_environment.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuildDir = DOZAR_BUILD_DIR;
constexpr const char* kSize = "160x120";

class Validation : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-validation");
        fs::create_directory_symlink(kBuildDir + "/textures", dir + "/textures");
    }
    void TearDown() override {
        finishTempDir(dir);
    }

    RunnerOutcome validate(const std::string& out, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--validate", dir + "/" + out, "--size", kSize};
        args.insert(args.end(), more.begin(), more.end());
        return runCommand(kBuildDir + "/dozar", dir, args, true, dir);
    }

    std::string dir;
};

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

int countOf(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

}  // namespace

// From a changed blend function down to a fifth less light and a one-pixel shift.
TEST_F(Validation, EveryPreloadedDriverFaultFails) {
    for (const char* fault : {"blend", "cull-front", "light-80", "drop-50", "shift-1"}) {
        SCOPED_TRACE(fault);
        ScopedEnvironment environment;
        environment.set("LD_PRELOAD", GL_FAULTS);
        environment.set("DOZAR_GL_FAULT", fault);
        const RunnerOutcome run = validate(fault);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_GE(countOf(run.out, " FAIL\n"), 1) << run.out;
        // Had the fault reached the reference, both sides would draw alike.
        EXPECT_TRUE(std::regex_search(firstLine(run.out), std::regex("against llvmpipe .*\\(reference\\)")))
            << run.out;
    }
}

// A correct renderer other than the reference passes; the one the environment chose is
// named as the tested one, the reference stays llvmpipe and the run is no self-check.
TEST_F(Validation, SoftpipeChosenByEnvironmentPassesAgainstLlvmpipe) {
    ScopedEnvironment environment;
    environment.set("GALLIUM_DRIVER", "softpipe");
    environment.set("LP_NUM_THREADS", "1");
    const RunnerOutcome run = validate("softpipe", {"--moments-per-scene", "1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(firstLine(run.out).rfind("Validating softpipe (", 0), 0u) << run.out;
    EXPECT_NE(firstLine(run.out).find("against llvmpipe"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Self-check"), std::string::npos) << run.out;
    EXPECT_EQ(countOf(run.out, " pass\n"), int(filmMoments(1).size())) << run.out;
    EXPECT_NE(run.err.find("software rasterizer"), std::string::npos) << run.err;
}

// llvmpipe told to use narrower vectors names itself by them: the tested side does, the
// reference, which never sees the setting, does not.
TEST_F(Validation, LlvmpipeSettingsStayOnTheTestedSide) {
    ScopedEnvironment environment;
    environment.set("LP_NATIVE_VECTOR_WIDTH", "128");
    const RunnerOutcome run = validate("narrow", {"--moments-per-scene", "1"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::smatch sides;
    const std::string line = firstLine(run.out);
    ASSERT_TRUE(std::regex_search(line, sides, std::regex("^Validating (llvmpipe [^)]*\\)) .* against (llvmpipe [^)]*\\))")))
        << run.out;
    EXPECT_NE(sides[1].str().find("128 bits"), std::string::npos) << line;
    if (sides[2].str().find("128 bits") != std::string::npos) GTEST_SKIP() << "this CPU's llvmpipe is 128 bits wide anyway";
    EXPECT_EQ(run.out.find("Self-check"), std::string::npos) << run.out;
}

// A driver that goes wrong partway through a stress run, after the first check (as a GPU that
// fails once hot): the checks against the first one find it with no reference at all, and
// the same run without the fault finds nothing. On a clock 50 times as fast a pass of the
// film takes about 2 s; the fault begins 150 s in on that clock, after the first pass.
TEST_F(Validation, AStressRunsSelfCheckFindsAFaultThatBeginsLate) {
    const struct {
        const char* fault;  // nullptr: none
        int status;
    } cases[] = {{nullptr, 0}, {"blend", 3}, {"drop-50", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault != nullptr ? c.fault : "no fault");
        const std::string out = std::string("stress-") + (c.fault != nullptr ? c.fault : "none");
        const FastClock clock(50);
        ScopedEnvironment environment;
        if (c.fault != nullptr) {
            environment.set("LD_PRELOAD", std::string(std::getenv("LD_PRELOAD")) + ":" + GL_FAULTS);
            environment.set("DOZAR_GL_FAULT", c.fault);
            environment.set("DOZAR_GL_FAULT_AFTER", "150");
        }
        const RunnerOutcome run = runCommand(kBuildDir + "/dozar", dir,
                                             {"--stress", "330s", "--size", kSize, "--stress-dir", out,
                                              "--no-reference-check"},
                                             true, dir);
        // Without a fault, frame rates on a fast clock on a shared machine may be judged
        // unstable (4): the self-check, not the stability, is what this measures.
        if (c.fault == nullptr && run.status == kStressUnstableStatus) {
            EXPECT_NE(run.out.find("Result: FAIL (stability"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.status, c.status) << run.out << run.err;
        }
        StressLog log;
        std::string error;
        ASSERT_TRUE(parseStressLog(readWholeFile(dir + "/" + out + "/" + kStressLogName), log, error)) << error;
        ASSERT_GE(log.checks.size(), 2u) << run.out;
        EXPECT_EQ(log.checks[0].offReference, -1);
        int changed = 0;
        for (const StressCheck& check : log.checks) changed += check.changed;
        if (c.fault == nullptr) {
            EXPECT_EQ(changed, 0) << run.out;
            continue;
        }
        EXPECT_GT(log.checks.back().changed, 0) << run.out;
        ASSERT_EQ(log.artifacts.size(), size_t(changed));
        for (const StressArtifact& artifact : log.artifacts) {
            EXPECT_EQ(artifact.against, "first-pass");
            EXPECT_GE(artifact.afterPass, 2);
        }
    }
}
