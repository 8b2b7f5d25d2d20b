// The program as a command: its options, its answer without a display, and a copy of it
// started where no pictures are, which says so and which the runner refuses to score.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_runner.h"
#include "x11_session.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

class CommandEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-command-test");
    }
    void TearDown() override { finishTempDir(dir); }
    std::string dir;
};

TEST_F(CommandEndToEnd, HelpVersionAndWrongArguments) {
    const struct {
        std::vector<std::string> args;
        bool withoutDisplay;
        int status;
        const char* out;  // the start of standard output
        const char* err;  // the whole of standard error
    } cases[] = {
        {{"--help"}, true, 0, "Usage: dozar [OPTION]...", ""},
        {{"--version"}, true, 0, "dozar 1.3\n", ""},
        {{"--bogus"}, false, 2, "", "dozar: unknown option --bogus; see dozar --help\n"},
        // A wrong command line is told as such even without a display, which it would not use.
        {{"--bogus"}, true, 2, "", "dozar: unknown option --bogus; see dozar --help\n"},
        {{"--validate"}, true, 2, "", "dozar: --validate needs a value; see dozar --help\n"},
        {{"-display", ":0", "--moments"}, true, 2, "", "dozar: --moments needs a value; see dozar --help\n"},
        // Options of the runs without a window are refused in one rather than ignored.
        {{"--size", "640x480"}, false, 2, "",
         "dozar: --size is for the runs without a window (--offscreen, --validate, --moments, --stress); see "
         "dozar --help\n"},
        {{"--egl-device=0"}, true, 2, "",
         "dozar: --egl-device is for the runs without a window (--offscreen, --validate, --moments, --stress); see dozar "
         "--help\n"},
        {{"-display", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ":0", "scores.txt"}, false, 2, "",
         "dozar: unexpected argument scores.txt; see dozar --help\n"},
        {{}, true, 1, "",
         "dozar: no X display (DISPLAY is not set); it needs an X desktop, or run it through dozar-run, which "
         "starts its own X server\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments, no display" : c.args.front() + (c.withoutDisplay ? ", no display" : ""));
        const RunnerOutcome o = runCommand(std::string(DOZAR_BUILD_DIR) + "/dozar", dir, c.args, c.withoutDisplay);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out.rfind(c.out, 0), 0u) << o.out;
        EXPECT_EQ(o.err, c.err);
    }
}

// Both commands' usage fits a terminal of 80 columns.
TEST_F(CommandEndToEnd, HelpFitsEightyColumns) {
    for (const char* program : {"dozar", "dozar-run"}) {
        SCOPED_TRACE(program);
        const RunnerOutcome o = runCommand(std::string(DOZAR_BUILD_DIR) + "/" + program, dir, {"--help"}, true);
        EXPECT_EQ(o.status, 0);
        EXPECT_GT(o.out.size(), 500u);
        size_t start = 0;
        for (size_t end = o.out.find('\n'); end != std::string::npos; start = end + 1, end = o.out.find('\n', start))
            EXPECT_LE(end - start, 80u) << o.out.substr(start, end - start);
    }
}

TEST_F(CommandEndToEnd, CopyWithoutPicturesSaysSoAndTheRunnerRefusesIt) {
    const fs::path bin = fs::path(dir) / "bin", work = fs::path(dir) / "work";
    fs::create_directories(bin);
    fs::create_directories(work);
    fs::copy_file(fs::path(DOZAR_BUILD_DIR) / "dozar", bin / "dozar");
    {
        DozarProcess program(bin.string(), work.string());
        // The window opens all the same.
        ASSERT_TRUE(program.waitForWindow(15000)) << program.standardError();
        const std::string said = program.standardError();
        EXPECT_EQ(said.rfind("dozar: pictures missing: none of the 32 pictures under textures/ (looked in " +
                                 work.string() + ", " + bin.string() + ", ",
                             0),
                  0u)
            << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "said once, on one line: " << said;
    }

    const RunnerOutcome refused =
        runRunner(DOZAR_BUILD_DIR, dir, {"--program", (bin / "dozar").string(), "--workdir", work.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("dozar-run: the program is missing pictures, so its score would mean nothing"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("\ndozar: pictures missing: none of the 32"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out.find("Score"), std::string::npos) << refused.out;

    // Asked to, it runs it (a short demo run, no score to keep).
    const RunnerOutcome allowed =
        runRunner(DOZAR_BUILD_DIR, dir,
                  {"--program", (bin / "dozar").string(), "--workdir", work.string(), "--allow-missing-pictures",
                   "--demo", "--screenshot-at", "300", "--screenshot-dir", dir});
    EXPECT_EQ(allowed.status, 0) << allowed.err;
}

}  // namespace
