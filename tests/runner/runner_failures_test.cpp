// dozar-run's failure paths, through the real executable: each ends non-zero and says what
// failed. Small fake programs stand in for the benchmark where it must misbehave.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run_runner.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Outcome = RunnerOutcome;


class RunnerFailures : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-runner-test");
    }
    void TearDown() override { finishTempDir(dir); }

    std::string fake(const std::string& name, const std::string& script, bool executable = true) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    }

    // Runs dozar-run with these arguments; withoutDisplay clears DISPLAY for it.
    Outcome runner(std::vector<std::string> args, bool withoutDisplay = false) {
        return runRunner(DOZAR_BUILD_DIR, dir, std::move(args), withoutDisplay);
    }

    std::string dir;
};

TEST_F(RunnerFailures, ProgramThatCannotRunOrEndsEarly) {
    const struct {
        const char* name;
        std::string program;
        const char* message;
    } cases[] = {
        {"missing", dir + "/no-such-dozar", "does not exist"},
        {"not executable", fake("plain-file", "exit 0", false), "cannot run the program"},
        {"exits at once", fake("quits", "echo 'no GL for you' >&2; exit 3"),
         "the program exited with status 3 before opening its window; its standard error said:\nno GL for you"},
        {"crashes", fake("crashes", "kill -SEGV $$"), "the program was killed by signal 11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = runner({"--program", c.program, "--timeout", "20"});
        EXPECT_NE(o.status, 0);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("Score:"), std::string::npos) << o.out;
    }
}

TEST_F(RunnerFailures, ProgramWithoutAWindowTimesOut) {
    const std::string program = fake("sleeps", "exec sleep 30");
    const Outcome o = runner({"--program", program, "--timeout", "2"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("timed out after 2 s waiting for the program's window"), std::string::npos) << o.err;
}

// The real program, given too little time for its film.
TEST_F(RunnerFailures, RunThatNeverFinishesTimesOut) {
    const Outcome o = runner({"--timeout", "6"});
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("timed out after 6 s"), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("Score:"), std::string::npos) << o.out;
}

TEST_F(RunnerFailures, WithoutADisplayItStartsAndStopsItsOwnServer) {
    const Outcome o = runner({"--program", fake("quits", "exit 4")}, true);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find("exited with status 4 before opening its window"), std::string::npos) << o.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.err, m, std::regex("started Xvfb on :(\\d+)"))) << o.err;
    // Xvfb removes its lock file when it ends.
    EXPECT_FALSE(fs::exists("/tmp/.X" + m[1].str() + "-lock"));
}

// The executable's own answers to --help, --version and a wrong command line.
TEST_F(RunnerFailures, CommandLineConventions) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;  // expected at the start of standard output
        const char* err;  // the whole of standard error
        const char* mentions;  // somewhere in standard output
    } cases[] = {
        {{"--help"}, 0, "Usage: dozar-run [OPTION]...\n", "", "-s, --screenshot-at=MS"},
        {{"-h"}, 0, "Usage: dozar-run [OPTION]...\n", "", "-V, --version"},
        {{"--version"}, 0, "dozar-run 1.3\n", "", ""},
        {{"--resolution", "999x999"}, 2, "",
         "dozar-run: --resolution 999x999: choose one of 320x240, 400x300, 512x384, 640x480, 800x600, 1024x768, "
         "1280x1024, fullscreen; see dozar-run --help\n", ""},
        {{"--fast"}, 2, "", "dozar-run: unknown option --fast; see dozar-run --help\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Outcome o = runner(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out.rfind(c.out, 0), 0u) << o.out;
        EXPECT_NE(o.out.find(c.mentions), std::string::npos) << o.out;
        EXPECT_EQ(o.err, c.err);
    }
}

}  // namespace

// --offscreen runs the program's own off-screen run: no X server, the size as its argument,
// the record it leaves in score.txt. The fakes write the record a real run would.
TEST_F(RunnerFailures, OffscreenRunsThroughTheProgramsOwnMode) {
    const std::string record = "printf 'Sat Dec 12 17:30:05 2026\\nResolution %s\\nAverage FPS 1.1\\nScore 123\\n\\n' ";
    const struct {
        const char* name;
        std::string script;
        int status;
        const char* said;  // on standard output when it passes, on standard error otherwise
    } cases[] = {
        {"plays", "echo \"$@\" > \"$0.args\"; " + record + "'640 x 480' >> score.txt", 0, "Score: 123"},
        {"fails", "echo 'no EGL display' >&2; exit 3",
         1, "the off-screen program exited with status 3; its standard error said:\nno EGL display"},
        {"writes nothing", "exit 0", 1, "ended without a whole record in score.txt"},
        {"half a record", "printf 'Sat Dec 12 17:30:05 2026\\nResolution 640 x 480\\n' >> score.txt", 1,
         "ended without a whole record"},
        {"wrong size", record + "'800 x 600' >> score.txt", 1, "drawn at 800 x 600, not at the chosen 640 x 480"},
        // A starved off-screen run is as invalid as a covered window.
        {"stalls for 2 s",
         "printf 'dozar-frame-log 1\\nvendor V\\nrenderer R\\nversion 1.1\\nwindow 640 480\\nswap-control none\\n"
         "swap-interval-0 no\\nlength 2100000\\nstatus complete\\nframes 3\\n10000 1\\n2020000 1\\n2030000 1\\n' "
         "> \"$DOZAR_FRAME_LOG\"; " + record + "'640 x 480' >> score.txt",
         0, "Invalid run: no frame was drawn for 2.0 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string program = fake("off", c.script);
        const Outcome o = runner({"--offscreen", "--program", program, "--resolution", "640x480", "--timeout", "20"}, true);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_NE((c.status == 0 ? o.out : o.err).find(c.said), std::string::npos) << o.out << o.err;
        EXPECT_EQ(o.err.find("Xvfb"), std::string::npos) << o.err;
        if (c.status == 0) {
            EXPECT_NE(o.out.find("Launch to end: "), std::string::npos) << o.out;
            EXPECT_EQ(readWholeFile(program + ".args"), "--offscreen --size 640x480\n");
        }
    }
}

// An A/B session: one program under two environments, interleaved, each run under its side,
// both files written and the two compared pair by pair. The fake loses 0.5 % a run, and B is 3 %
// faster: a drift that all of A then all of B would show as B slower.
TEST_F(RunnerFailures, AnAbSessionInterleavesTwoEnvironmentsAndComparesPairs) {
    const std::string program = fake(
        "ab", "n=$(cat \"$0.count\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$0.count\"; "
              "printf '%s ' \"$DOZAR_AB_SIDE\" >> \"$0.sides\"; "
              "score=$(( (20000 - 100 * n) * $DOZAR_AB_SPEED / 100 + n % 3 )); "
              "printf 'Sat Dec 12 17:30:05 2026\\nResolution 640 x 480\\nAverage FPS %s\\nScore %s\\n\\n' "
              "$(awk \"BEGIN { printf \\\"%.1f\\\", $score / 107.5 }\") $score >> score.txt");
    const Outcome o = runner({"--offscreen", "--program", program, "--resolution", "640x480", "--repeat", "4", "--a-env",
                              "DOZAR_AB_SIDE=A", "--a-env", "DOZAR_AB_SPEED=100", "--b-env", "DOZAR_AB_SIDE=B",
                              "--b-env", "DOZAR_AB_SPEED=103", "--json", dir + "/a.json", "--b-json", dir + "/b.json",
                              "--fail-if-slower", "1", "--store", "sqlite:" + dir + "/store.sqlite", "--report",
                              dir + "/ab.html"},
                             true);
    EXPECT_EQ(o.status, 0) << o.err << o.out;
    EXPECT_EQ(readWholeFile(program + ".sides"), "A B B A A B B A ");
    // Each side stored as a run set of its own, and the page shows the pairs' comparison.
    for (const char* side : {"A", "B"}) {
        const Outcome stored = runner({"--history", "--store", "sqlite:" + dir + "/store.sqlite", "--label",
                                       std::string("ab_side=") + side});
        EXPECT_EQ(stored.status, 0) << stored.err;
        EXPECT_NE(stored.out.find("\n1 stored result(s)\n"), std::string::npos) << side << "\n" << stored.out;
    }
    EXPECT_NE(readWholeFile(dir + "/ab.html").find("data-figure=\"overall-verdict\"><span class=\"verdict faster\">"),
              std::string::npos);
    EXPECT_NE(o.out.find("One A/B session"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("  faster\n"), std::string::npos) << o.out;
    const std::string a = readWholeFile(dir + "/a.json"), b = readWholeFile(dir + "/b.json");
    EXPECT_NE(a.find("\"ab_session\": {\"id\": "), std::string::npos) << a;
    EXPECT_NE(a.find("\"side\": \"A\", \"order\": \"abba\""), std::string::npos) << a;
    EXPECT_NE(b.find("\"side\": \"B\""), std::string::npos) << b;
    EXPECT_NE(b.find("\"run\": 4, \"pair\": 4"), std::string::npos) << b;
    // The two files compare pair by pair afterwards as well.
    const Outcome again = runner({"--compare", dir + "/a.json", dir + "/b.json"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("One A/B session"), std::string::npos) << again.out;
}

// Files and folders that cannot be written are found before the first run, not after it.
TEST_F(RunnerFailures, OutputThatCannotBeWrittenIsRefusedBeforeAnyRun) {
    const std::string program = fake("notes-start", "touch \"$0.started\"; exec sleep 30");
    fs::create_directory(dir + "/a-directory");
    std::ofstream(dir + "/a-file") << "x";
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--json", "/nonexistent/d/r.json"}, "cannot write --json /nonexistent/d/r.json: No such file"},
        {{"--csv", dir + "/a-directory"}, "/a-directory: Is a directory"},
        {{"--plot", dir + "/a-file/p.png"}, "/a-file/p.png: Not a directory"},
        // Opened for real: root passes access() for /proc too.
        {{"--offscreen", "--csv", "/proc/x.csv", "--json", "/proc/y.json"}, "dozar-run: cannot write --csv /proc/x.csv: "},
        {{"--screenshot-at", "500", "--screenshot-dir", dir + "/missing/deeper"},
         "cannot write into --screenshot-dir " + dir + "/missing/deeper: No such file"},
        {{"--menu-shots", "--screenshot-dir", dir + "/a-file"}, "a-file: Not a directory"},
        {{"--stress", "10s", "--screenshot-dir", "/etc/passwd"}, "--screenshot-dir /etc/passwd: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {"--program", program, "--timeout", "20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = runner(args);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_FALSE(fs::exists(program + ".started")) << "a run was started";
    }
    EXPECT_FALSE(fs::exists(dir + "/missing")) << "no chain of folders is made";
}
