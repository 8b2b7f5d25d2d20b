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
#include "contract/stress_log.h"
#include "fast_clock.h"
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

    RunnerOutcome validate(const std::string& out, std::vector<std::string> more = {}, const char* size = kSize) {
        std::vector<std::string> args = {"--validate", dir + "/" + out, "--size", size};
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

// From a changed blend function down to a fifth less light and a one-pixel shift, each
// found by a moment's criteria, and a diffuse light 5 % dim (at most 9 levels off, every
// moment over 50 dB) by the run's bias. A clump: AClumpGetsItsPictureUpClose.
TEST_F(Validation, EveryPreloadedDriverFaultFails) {
    const struct {
        const char* fault;
        const char* size;
        const char* found;  // in the first FAIL line, or the bias line's FAIL; nullptr: any criterion
    } cases[] = {
        {"blend", kSize, nullptr},   {"cull-front", kSize, nullptr},         {"light-80", kSize, nullptr},
        {"drop-50", kSize, nullptr}, {"shift-1", kSize, nullptr},
        {"diffuse-95", kSize, "a steady bias of -"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ScopedEnvironment environment;
        environment.set("LD_PRELOAD", GL_FAULTS);
        environment.set("DOZAR_GL_FAULT", c.fault);
        const RunnerOutcome run = validate(c.fault, {}, c.size);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        std::smatch failure;
        ASSERT_TRUE(std::regex_search(run.out, failure, std::regex("FAIL \\((.*)\\)\n"))) << run.out;
        if (c.found != nullptr)
            EXPECT_NE(failure[1].str().find(c.found), std::string::npos) << failure[1];
        else
            EXPECT_TRUE(std::regex_search(failure[1].str(), std::regex("^(PSNR [0-9.]+ dB|[0-9.]+% off|clump of )")))
                << failure[1];
        // Had the fault reached the reference, both sides would draw alike.
        EXPECT_TRUE(std::regex_search(firstLine(run.out), std::regex("against llvmpipe .*\\(reference\\)")))
            << run.out;
    }
}

// The fighter's yellow stores turned blue (red and blue swapped in the small textures) are
// under 0.05 % of the frame and pass PSNR, but fail as a clump; the failing moments get the
// difference picture and, up close, tested beside reference, named in the JUnit report.
TEST_F(Validation, AClumpGetsItsPictureUpClose) {
    ScopedEnvironment environment;
    environment.set("LD_PRELOAD", GL_FAULTS);
    environment.set("DOZAR_GL_FAULT", "swap-128");
    const RunnerOutcome run = validate("clump", {"--junit", dir + "/report.xml"}, "320x240");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    std::smatch line;
    ASSERT_TRUE(std::regex_search(run.out, line, std::regex("\\nscene (\\d) +(\\d+) ms .*FAIL \\(clump of \\d+ px at "
                                                            "\\d+,\\d+ off by (\\d+) on average in a block, (\\d+) over 72\\)")))
        << run.out;
    EXPECT_EQ(std::stoi(line[3]) - 72, std::stoi(line[4]));
    char stem[48];
    std::snprintf(stem, sizeof stem, "scene%s-%06dms", line[1].str().c_str(), std::stoi(line[2]));
    for (const char* picture : {"-tested.png", "-reference.png", "-difference.png", "-clump.png"})
        EXPECT_TRUE(fs::is_regular_file(dir + "/clump/" + stem + picture)) << stem << picture;
    const std::string report = readWholeFile(dir + "/report.xml");
    EXPECT_NE(report.find(std::string("clump/") + stem + "-clump.png"), std::string::npos) << report;
    EXPECT_NE(report.find("<failure message=\"clump of "), std::string::npos) << report;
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
    EXPECT_EQ(countOf(run.out, " pass\n"), int(filmMoments(1).size()) + 1) << run.out;  // and the bias
    EXPECT_NE(run.err.find("software rasterizer"), std::string::npos) << run.err;
}

// Zink over lavapipe, where this Mesa can start it off-screen; a correct renderer like the others.
TEST_F(Validation, ZinkOverLavapipePassesWhereItStarts) {
    ScopedEnvironment environment;
    environment.set("GALLIUM_DRIVER", "zink");
    const RunnerOutcome run = validate("zink", {"--moments-per-scene", "1"});
    if (run.status == 2 && run.out.find("Validating") == std::string::npos)
        GTEST_SKIP() << "zink does not start here: " << run.err;
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(firstLine(run.out).rfind("Validating zink", 0), 0u) << run.out;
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

// A stress run's check holds its moments to the validation's criteria against the reference,
// the bias across them included: a diffuse light 5 % dim from the start passes every
// moment's own criteria, fails the check's bias, and the moments that lean with it are the
// artifacts.
TEST_F(Validation, AStressRunsCheckFindsABiasAgainstTheReference) {
    const FastClock clock(50);
    ScopedEnvironment environment;
    environment.set("LD_PRELOAD", std::string(std::getenv("LD_PRELOAD")) + ":" + GL_FAULTS);
    environment.set("DOZAR_GL_FAULT", "diffuse-95");
    const RunnerOutcome run =
        runCommand(kBuildDir + "/dozar", dir, {"--stress", "30s", "--size", kSize, "--stress-dir", "biased"}, true, dir);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("BIAS after pass 1 against the software rasterizer: bias R -"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("leans with the check's bias, -0.0"), std::string::npos) << run.out;
    StressLog log;
    std::string error;
    ASSERT_TRUE(parseStressLog(readWholeFile(dir + "/biased/" + kStressLogName), log, error)) << error;
    ASSERT_EQ(log.checks.size(), 1u) << run.out;
    EXPECT_GT(log.checks[0].offReference, 0);
    ASSERT_EQ(log.artifacts.size(), size_t(log.checks[0].offReference));
    for (const StressArtifact& artifact : log.artifacts) EXPECT_EQ(artifact.against, "software");
}
