// The results store and the report page through the real dozar-run: a run set stored after
// its files, --import, --history, and each bad input ending with one line and its status.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "json_reader.h"
#include "results.h"
#include "run_runner.h"
#include "store.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary directory, points XDG_DATA_HOME into it so that the runner's
// default store lands there and not in the user's, and writes an executable script that stands in
// for the program's off-screen run.
class StoreThroughRunner : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-store-runner");
        // The value found is kept for TearDown; an unset variable is kept as an empty string and
        // is unset again there.
        const char* before = std::getenv("XDG_DATA_HOME");
        dataBefore = before != nullptr ? before : "";
        data = dir + "/data";
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        // The program's off-screen run as a fake: a steady 10 frames/s over the film, scenes
        // as the film's timeline has them.
        program = dir + "/off";
        // The script writes a frame log to the path the runner passes in DOZAR_FRAME_LOG: header
        // lines, then 1075 frames, frame i at t = i*100 ms printed in microseconds, with scene s
        // moving on once t passes the next end value. For example, i = 182 gives t = 18200 >
        // 18100, so that frame is in scene 2. 1075 frames over a length of 107500000 µs make the
        // 10 frames/s that score.txt and the history's "10.00" show.
        std::ofstream(program)
            << "#!/bin/sh\n"
               "awk 'BEGIN { split(\"18100 28400 48000 51000 57000 65500 90000 104000 107500\", end, \" \");\n"
               "  print \"dozar-frame-log 1\\nvendor V\\nrenderer Fake GPU 2.0\\nversion 1.4 Mesa 99.1\\nwindow 640 480\";\n"
               "  print \"swap-control none\\nswap-interval-0 no\\nlength 107500000\\nstatus complete\\nframes 1075\";\n"
               "  s = 1; for (i = 1; i <= 1075; i++) { t = i * 100; while (t > end[s]) s++; print t * 1000, s } }' "
               "> \"$DOZAR_FRAME_LOG\"\n"
               "printf 'Sat Dec 12 17:30:05 2026\\nResolution 640 x 480\\nAverage FPS 10.0\\nScore 1075\\n\\n' >> score.txt\n";
        // Without the execute bit the runner could not start the script as its program.
        chmod(program.c_str(), 0755);
    }
    // Put back as the test found it: later tests' runners must not reach the user's own.
    void TearDown() override {
        if (dataBefore.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", dataBefore.c_str(), 1);
        finishTempDir(dir);
    }

    // Every played run gets the same off-screen options, with the test's own arguments after them:
    // --json, --label or --store.
    RunnerOutcome run(std::vector<std::string> extra) {
        std::vector<std::string> args = {"--offscreen", "--program", program, "--resolution", "640x480", "--timeout", "20"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runner(args);
    }
    // Calls dozar-run with only the given arguments, for --history, --import and --compare, which
    // play no film.
    RunnerOutcome runner(std::vector<std::string> args) { return runRunner(DOZAR_BUILD_DIR, dir, std::move(args), true); }

    std::string dir, data, dataBefore, program;
};

TEST_F(StoreThroughRunner, RunSetsAreStoredImportedAndListed) {
    // No --store: the default file in the data directory.
    const RunnerOutcome first = run({"--json", dir + "/a.json", "--label", "driver=abc123", "--label", "note=x=y"});
    ASSERT_EQ(first.status, 0) << first.err;
    // The expected default path follows from the XDG_DATA_HOME that SetUp set.
    const std::string defaultStore = data + "/qor-dozar/results.sqlite";
    // The store is new, so the first result gets id 1.
    EXPECT_NE(first.err.find("stored as result 1 in " + defaultStore + "\n"), std::string::npos) << first.err;
    ASSERT_TRUE(fs::exists(dir + "/a.json"));

    // A run with no --json is still stored, as the next id.
    const RunnerOutcome second = run({"--label", "driver=def456"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("stored as result 2"), std::string::npos) << second.err;

    // What was stored, with its context.
    {
        // An empty location resolves to the same default file through XDG_DATA_HOME. The store
        // object is destroyed at the end of this block, before the runner is called again.
        auto store = ResultStore::open(parseStoreLocation(""));
        const auto rows = store->connection().query(
            "SELECT r.renderer, r.gl_version, r.resolution, r.program_version, r.runs, r.machine_id, l.value"
            " FROM results r JOIN labels l ON l.result_id = r.id WHERE l.key = 'note'");
        // Only the first run carries a "note" label, so the join gives exactly one row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "Fake GPU 2.0");
        EXPECT_EQ(rows[0][1], "1.4 Mesa 99.1");
        EXPECT_EQ(rows[0][2], "640x480");
        // Each run here plays the film once, so one run is stored per result.
        EXPECT_EQ(rows[0][4], "1");
        EXPECT_EQ(rows[0][5], thisMachineId());
        EXPECT_EQ(rows[0][6], "x=y");
    }

    // The driver label and the resolution together match only the first result, hence "1 stored
    // result(s)".
    const RunnerOutcome history = runner({"--history", "--label", "driver=abc123", "--resolution", "640x480",
                                          "--report", dir + "/history.html"});
    ASSERT_EQ(history.status, 0) << history.err;
    EXPECT_NE(history.out.find("History of 640x480, driver=abc123\n1 stored result(s)\n"), std::string::npos) << history.out;
    EXPECT_NE(history.out.find("      10.00  Fake GPU 2.0\n"), std::string::npos) << history.out;
    EXPECT_NE(readWholeFile(dir + "/history.html").find("data-figure=\"results\">1<"), std::string::npos);

    // Into another store from the file, once.
    const std::string other = dir + "/other.sqlite";
    // The other store is empty, so the imported file becomes result 1 there.
    const RunnerOutcome imported = runner({"--import", dir + "/a.json", "--store", other, "--label", "from=file"});
    EXPECT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.out, dir + "/a.json: stored as result 1\n");
    // The "sqlite:" prefix and the bare path name the same file. A second import of the same file
    // finds the result already there and adds no second row.
    const RunnerOutcome again = runner({"--store", "sqlite:" + other, "--import", dir + "/a.json"});
    EXPECT_EQ(again.out, dir + "/a.json: already stored as result 1\n");

    // A comparison's page, and nothing stored by comparing.
    const RunnerOutcome compared = runner({"--compare", dir + "/a.json", dir + "/a.json", "--report", dir + "/c.html"});
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_NE(readWholeFile(dir + "/c.html").find("data-figure=\"overall-verdict\""), std::string::npos);

    // --store none keeps nothing, and says nothing of a store.
    const RunnerOutcome none = run({"--store", "none"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err.find("stored"), std::string::npos) << none.err;
    // Still 2: neither --import into another store, --compare nor --store none added to the
    // default store.
    EXPECT_EQ(ResultStore::open(parseStoreLocation(""))->resultCount(), 2);
}

TEST_F(StoreThroughRunner, BadInputEndsWithOneLineAndTheFilesWritten) {
    // A plain file used as XDG_DATA_HOME, so the default store's directory cannot be created
    // beneath it.
    std::ofstream(dir + "/a-file") << "x";
    std::ofstream(dir + "/score.txt") << "Score 1\n";
    {
        // A real store whose schema version is then raised past this runner's, so the runner must
        // refuse it.
        auto newer = ResultStore::open(parseStoreLocation(dir + "/newer.sqlite"));
        newer->connection().execute("UPDATE store_schema SET version = 99");
    }
    // A PostgreSQL URL whose socket directory does not exist. connect_timeout=2 bounds how long
    // the failure takes.
    const std::string unreachable = "postgresql:///results?host=" + dir + "/no-server&connect_timeout=2";
    // Statuses go by kind: 2 for a bad option, 1 when a named store, an import or a history fails,
    // and 0 when only the default store cannot be opened, which is a warning.
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool runs;         // a run is played, and its --json must be there
        int status;
        std::string said;  // the one line on standard error
    } cases[] = {
        {"label without =", {"--label", "driver"}, false, 2,
         "--label driver: give key=value, for example --label driver=24.2.1; see dozar-run --help"},
        {"report not .html", {"--report", "r.pdf"}, false, 2, "--report r.pdf: name an .html file; see dozar-run --help"},
        {"unreachable server", {"--store", unreachable}, true, 1, "not stored: cannot reach the store postgresql:///results"},
        {"store of a newer schema", {"--store", dir + "/newer.sqlite"}, true, 1,
         "not stored: the store holds schema 99, newer than this runner's"},
        {"no default store possible", {"--json", dir + "/r.json"}, true, 0,
         "warning: not stored in the default results store: cannot open the store " + dir + "/a-file/qor-dozar"},
        {"import of what is no result file", {"--import", dir + "/score.txt", "--store", dir + "/s.sqlite"}, false, 1,
         dir + "/score.txt: not stored: not a result file"},
        {"history of an unreachable server", {"--history", "--store", unreachable}, false, 1,
         "cannot reach the store postgresql:///results"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's JSON, so a stale file cannot pass the parse check below.
        fs::remove(dir + "/r.json");
        // The default store's directory cannot be made under a file.
        setenv("XDG_DATA_HOME", (dir + "/a-file").c_str(), 1);
        std::vector<std::string> args = c.args;
        // Cases that play a run get --json r.json unless they already name it, as the
        // default-store case does.
        if (c.runs && std::find(args.begin(), args.end(), "--json") == args.end())
            args.insert(args.end(), {"--json", dir + "/r.json"});
        const RunnerOutcome o = c.runs ? run(args) : runner(args);
        EXPECT_EQ(o.status, c.status) << o.err;
        const size_t at = o.err.find(c.said);
        ASSERT_NE(at, std::string::npos) << o.err;
        // The line found must end at the last character of standard error, so nothing is printed
        // after it.
        EXPECT_EQ(o.err.find('\n', at), o.err.size() - 1) << "more than one line from the store:\n" << o.err;
        if (c.runs) {
            JsonValue parsed;
            std::string error;
            // Even when storing fails, the run's result file was written whole and carries the
            // current schema version.
            ASSERT_TRUE(parseJson(readWholeFile(dir + "/r.json"), parsed, error)) << error;
            EXPECT_EQ(parsed["schema_version"].number, kResultsSchemaVersion);
        }
    }
}

}  // namespace
