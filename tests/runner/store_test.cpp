// The results store on both engines: the same cases on an SQLite file and on a PostgreSQL
// server started for these tests (see postgres_server.h).
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>

#include "history.h"
#include "postgres_server.h"
#include "store.h"
#include "stress_results.h"
#include "synthetic_results.h"
#include "temp_dir.h"

namespace {

// One server for the whole test program, started by the first case that needs it.
class ServerForTests : public ::testing::Environment {
public:
    // Starts the server at most once, on the first call. Later callers get the same pointer, or
    // null and the same failure text. The function-local statics keep that state for the whole
    // program.
    static PostgresServer* server(std::string& error) {
        static PostgresServer* started = nullptr;
        static std::string failure;
        static bool tried = false;
        if (!tried) {
            tried = true;
            // The directory is recorded before the start, so TearDown removes it even if the
            // server failed to start.
            dir() = makeTempDir("dozar-store-pg");
            auto* server = new PostgresServer;
            if (server->start(dir(), failure)) started = server;
            else delete server;
            // Publishes the pointer for TearDown, which cannot reach the function-local static
            // above.
            instance() = started;
        }
        error = failure;
        return started;
    }
    // Runs once after all tests. Deleting a null pointer does nothing, so a server that never
    // started is harmless here.
    void TearDown() override {
        delete instance();
        instance() = nullptr;
        if (!dir().empty()) std::filesystem::remove_all(dir());
    }

private:
    static PostgresServer*& instance() {
        static PostgresServer* server = nullptr;
        return server;
    }
    static std::string& dir() {
        static std::string path;
        return path;
    }
};
// Registering the environment is what makes its TearDown run. The test framework takes ownership
// of the object, and kServer exists only to run this at static initialisation.
const auto* const kServer = ::testing::AddGlobalTestEnvironment(new ServerForTests);

// Nine scene frame rates shared by the synthetic results; sceneFps[2] == 80 below comes from the
// third entry.
const std::vector<double> kScenes = {100, 90, 80, 70, 60, 50, 40, 30, 20};

// Runs each case on the engine named by the parameter. SQLite gets a file in the test's directory;
// PostgreSQL gets a fresh database on the shared server, so cases never see each other's rows. The
// ASSERTs in SetUp end the case if the server or database cannot be had.
class Store : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-store");
        if (std::string(GetParam()) == "sqlite") {
            location.target = dir + "/results.sqlite";
        } else {
            std::string error;
            PostgresServer* server = ServerForTests::server(error);
            ASSERT_NE(server, nullptr) << error;
            location.engine = StoreLocation::Engine::Postgres;
            location.target = server->freshDatabase(error);
            ASSERT_FALSE(location.target.empty()) << error;
        }
    }
    void TearDown() override { finishTempDir(dir); }

    // busyMs is passed to ResultStore::open as how long to wait for another holder's lock. Tests
    // lower it to see a lock fail fast and raise it for the concurrent writers.
    std::unique_ptr<ResultStore> open(int busyMs = 10000) { return ResultStore::open(location, busyMs); }

    // Fills every context field with fixed values; only the time, the machine and the labels vary
    // between callers.
    static StoreContext context(const std::string& at, const std::string& machine = "m1",
                                std::vector<std::pair<std::string, std::string>> labels = {}) {
        StoreContext c;
        c.measuredAt = at;
        c.machineId = machine;
        c.cpuModel = "Test CPU";
        c.cpuCores = 4;
        c.kernel = "Linux 6.1.0 x86_64";
        c.renderer = "Fast GPU";
        c.vendor = "Maker";
        c.glVersion = "1.4 Mesa 22.3.6";
        c.resolution = "800x600";
        c.programVersion = "1.3";
        c.source = "run";
        c.labels = std::move(labels);
        return c;
    }

    std::string dir;
    StoreLocation location;
};

TEST_P(Store, SavesResultsWithContextAndListsThemByTimeAndFilter) {
    auto store = open();
    EXPECT_EQ(store->schemaVersion(), kStoreSchemaVersion);
    // Saved out of order, and across time zones: the list goes by the instant.
    const std::string later = syntheticResultJson({10750, 10965, 11180}, kScenes, "2026-12-02T10:00:00+01:00");
    // Two valid runs scoring 9000 and 9400; an invalid run and a pilot run are added next, and
    // both must be left out of every figure.
    std::vector<RunResult> mixed = {syntheticRun(9000, kScenes, "2026-12-01T23:30:00-02:00", "llvmpipe (LLVM 15)"),
                                    syntheticRun(9400, kScenes, "2026-12-01T23:31:00-02:00", "llvmpipe (LLVM 15)")};
    mixed.push_back(syntheticRun(500, kScenes, "2026-12-01T23:32:00-02:00", "llvmpipe (LLVM 15)"));
    mixed.back().invalidReason = "covered window";
    // A pilot run of --until-precise plans the rest and counts in no figure.
    mixed.push_back(syntheticRun(20000, kScenes, "2026-12-01T23:29:00-02:00", "llvmpipe (LLVM 15)"));
    mixed.back().pilot = true;
    const std::string earlier = formatJson(syntheticContext("640x480"), mixed);
    StoreContext laterContext = context("2026-12-02T10:00:00+01:00", "m1", {{"driver", "abc123"}, {"branch", "main"}});
    StoreContext earlierContext = context("2026-12-01T23:30:00-02:00", "m2", {{"driver", "def456"}});
    earlierContext.renderer = "llvmpipe (LLVM 15)";
    earlierContext.resolution = "640x480";
    const long long laterId = store->save(later, laterContext);
    const long long earlierId = store->save(earlier, earlierContext);
    EXPECT_NE(laterId, earlierId);

    // An empty filter lists every result, earliest instant first.
    const std::vector<StoredPoint> all = store->history({});
    ASSERT_EQ(all.size(), 2u);
    // 2026-12-02T01:30Z before 2026-12-02T09:00Z.
    EXPECT_EQ(all[0].id, earlierId);
    EXPECT_EQ(all[1].id, laterId);
    // Medians of the valid runs only: the invalid run's 500 and the pilot's 20000 count for nothing.
    EXPECT_EQ(all[0].runs, 2);
    // The median of 9000 and 9400 is 9200; for the later result, the median of 10750, 10965 and
    // 11180 is 10965, each divided by 107.5.
    EXPECT_NEAR(all[0].overallFps, 9200 / 107.5, 1e-9);
    EXPECT_NEAR(all[1].overallFps, 10965 / 107.5, 1e-9);
    EXPECT_NEAR(all[1].sceneFps[2], 80.0, 1e-9);
    EXPECT_EQ(all[0].renderer, "llvmpipe (LLVM 15)");
    EXPECT_EQ(all[1].measuredAt, "2026-12-02T10:00:00+01:00");

    // Filter fields are given by position: a machine id, part of a renderer name compared without
    // case, a resolution, then labels that must all be held.
    const struct {
        const char* name;
        HistoryFilter filter;
        std::vector<long long> ids;
    } cases[] = {
        {"machine", {"m2", "", "", {}}, {earlierId}},
        {"renderer by part of its name", {"", "llvmpipe", "", {}}, {earlierId}},
        {"renderer, case aside, on both engines", {"", "LLVMpipe (llvm", "", {}}, {earlierId}},
        {"a % in the renderer's text is a %", {"", "%", "", {}}, {}},
        {"resolution", {"", "", "800x600", {}}, {laterId}},
        {"label", {"", "", "", {{"driver", "abc123"}}}, {laterId}},
        {"two labels, both held", {"", "", "", {{"driver", "abc123"}, {"branch", "main"}}}, {laterId}},
        {"two labels, one not held", {"", "", "", {{"driver", "def456"}, {"branch", "main"}}}, {}},
        {"nothing matches", {"m3", "", "", {}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<long long> ids;
        for (const StoredPoint& p : store->history(c.filter)) ids.push_back(p.id);
        EXPECT_EQ(ids, c.ids);
    }

    // A stress run is kept, with what its file says of itself, but is no point of a history.
    StressLog log;
    log.renderer = "llvmpipe (LLVM 15)";
    log.width = 320;
    log.height = 240;
    for (int n = 1; n <= 3; ++n) {
        StressPass pass;
        pass.number = n;
        pass.complete = n < 3;
        pass.averageFps = 60;
        log.passes.push_back(pass);
    }
    const std::string stress = formatStressJson(log, {"Test CPU", 4, "Linux 6.1.0 x86_64"});
    // The resolution and the renderer are read from the stress file itself: 320 by 240 becomes
    // "320x240".
    const StoreContext stressContext = contextOfResultFile(stress, "stress.json");
    EXPECT_EQ(stressContext.resolution, "320x240");
    EXPECT_EQ(stressContext.renderer, "llvmpipe (LLVM 15)");
    const long long stressId = store->save(stress, stressContext);
    EXPECT_EQ(store->resultCount(), 3);
    EXPECT_EQ(store->history({}).size(), 2u);
    EXPECT_EQ(store->connection().query("SELECT kind, runs FROM results WHERE id = ?", {std::to_string(stressId)}),
              (std::vector<StoreConnection::Row>{{"stress", "2"}}));

    // What a saved row says of its context, read back through the engine.
    const auto rows = store->connection().query(
        "SELECT machine_id, cpu_model, cpu_cores, kernel, gl_version, program_version, measured_utc FROM results WHERE id = ?",
        {std::to_string(laterId)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (StoreConnection::Row{"m1", "Test CPU", "4", "Linux 6.1.0 x86_64", "1.4 Mesa 22.3.6", "1.3",
                                             "2026-12-02T09:00:00Z"}));
}

TEST_P(Store, MigratesAnOlderSchemaAndRefusesANewerOne) {
    {
        // A store as the first schema left it, with a result in it.
        auto store = open();
        // A store is made at the current schema, then taken back by hand to what version 1 had:
        // its two indexes are dropped and its version is set to 1.
        store->save(syntheticResultJson({10750}, kScenes, "2026-12-01T10:00:00+00:00"), context("2026-12-01T10:00:00+00:00"));
        StoreConnection& c = store->connection();
        c.execute("DROP INDEX results_series");
        c.execute("DROP INDEX labels_by_value");
        c.execute("UPDATE store_schema SET version = 1");
    }
    {
        auto store = open();
        // Opening migrates to the current version and keeps the result; the DROP that succeeds
        // next proves the index was made again.
        EXPECT_EQ(store->schemaVersion(), kStoreSchemaVersion);
        EXPECT_EQ(store->resultCount(), 1);
        // The index came back: it can be dropped again.
        EXPECT_NO_THROW(store->connection().execute("DROP INDEX results_series"));
        // An index of that name is put back before the version is raised to 99.
        store->connection().execute("CREATE INDEX results_series ON results (kind)");
        store->connection().execute("UPDATE store_schema SET version = 99");
    }
    // open() must throw; the FAIL is reached only if it does not.
    try {
        open();
        FAIL() << "a store of a newer schema was opened";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("holds schema 99, newer than this runner's (" +
                                                 std::to_string(kStoreSchemaVersion) + ")"),
                  std::string::npos)
            << error.what();
    }
}

TEST_P(Store, RefusesWhatIsNoResultFileAndSavesNothingOfIt) {
    auto store = open();
    const std::string good = syntheticResultJson({10750}, kScenes, "2026-12-01T10:00:00+00:00");
    std::string older = good;
    const std::string current = "\"schema_version\": " + std::to_string(kResultsSchemaVersion);
    // The same valid file, with its schema version rewritten to 2.
    older.replace(older.find(current), current.size(), "\"schema_version\": 2");
    const struct {
        const char* name;
        std::string text;
        const char* says;
    } cases[] = {
        {"not JSON", "Score 123\n", "no JSON object"},
        {"schema 2", older, "schema 2: the store takes schema 3 and newer"},
        {"no runs", "{\"schema_version\": 3, \"machine\": {}}", "no runs"},
        {"a scene that is no object", "{\"schema_version\": 3, \"runs\": [{\"score\": 1, \"invalid_reason\": null, "
                                      "\"scenes\": [7]}]}",
         "a field of the wrong kind"},
    };
    // Each bad text must throw a StoreError naming its fault, and the count afterwards shows
    // nothing was saved.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            store->save(c.text, context("2026-12-01T10:00:00+00:00"));
            ADD_FAILURE() << "stored";
        } catch (const StoreError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(store->resultCount(), 0);
    try {
        // Reading a context checks field types too: a cpu_cores given as a string is refused.
        contextOfResultFile("{\"schema_version\": 3, \"machine\": {\"cpu_cores\": \"four\"}}", "f.json");
        ADD_FAILURE() << "read a context from a file of the wrong kind";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("a field of the wrong kind"), std::string::npos) << error.what();
    }
}

// Writers in processes of their own, all at once, on a store none has made yet: one makes
// the schema while the others wait, and every result arrives under its own id.
TEST_P(Store, SeveralWritersAtOnceLoseNothing) {
    // 4 writers × 15 results = 60 rows expected.
    constexpr int kWriters = 4, kEach = 15;
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        // Child process: it opens the store with a 20 s wait, since the others hold it in turns.
        if (pid == 0) {
            int status = 0;
            try {
                auto store = open(20000);
                for (int i = 0; i < kEach; ++i) {
                    // Times are distinct per writer and result: w = 2, i = 5 gives 10:12:15. The
                    // score 10000 + w*100 + i gives 10205.
                    const std::string at = "2026-12-01T10:" + std::to_string(10 + w) + ":" + std::to_string(10 + i) + "+00:00";
                    store->save(syntheticResultJson({10000 + w * 100 + i}, kScenes, at),
                                context(at, "m" + std::to_string(w), {{"writer", std::to_string(w)}}));
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "writer %d: %s\n", w, error.what());
                status = 1;
            }
            // _exit skips the atexit handlers and static destructors copied from the parent, and
            // reports only the status.
            _exit(status);
        }
        writers.push_back(pid);
    }
    for (pid_t pid : writers) {
        int status = -1;
        waitpid(pid, &status, 0);
        // A child that threw, or died, fails the case here; its message went to standard error.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = open();
    const std::vector<StoredPoint> points = store->history({});
    EXPECT_EQ(points.size(), size_t(kWriters * kEach));
    std::set<long long> ids;
    for (const StoredPoint& p : points) ids.insert(p.id);
    // Every one of the 60 results has an id of its own.
    EXPECT_EQ(ids.size(), points.size());
    for (int w = 0; w < kWriters; ++w) {
        HistoryFilter filter;
        filter.labels = {{"writer", std::to_string(w)}};
        // The label filter finds each writer's 15 results, so none was lost or attributed to
        // another writer.
        EXPECT_EQ(store->history(filter).size(), size_t(kEach)) << "writer " << w;
    }
}

// The name generator makes each case's name end in /sqlite or /postgres.
INSTANTIATE_TEST_SUITE_P(Engines, Store, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(StoreFailures, UnreachableServerLockedFileAndLocations) {
    const std::string dir = makeTempDir("dozar-store-failures");
    std::string error;
    PostgresServer* server = ServerForTests::server(error);
    ASSERT_NE(server, nullptr) << error;
    // The shared server supplies a URL with nothing listening behind it, which still parses as a
    // PostgreSQL location.
    StoreLocation unreachable = parseStoreLocation(server->unreachableUrl());
    EXPECT_EQ(unreachable.engine, StoreLocation::Engine::Postgres);
    try {
        ResultStore::open(unreachable);
        ADD_FAILURE() << "opened a store with no server";
    } catch (const StoreError& failure) {
        const std::string what = failure.what();
        // rfind(…, 0) == 0 tests that the message starts with this text; the next check requires a
        // single line.
        EXPECT_EQ(what.rfind("cannot reach the store postgresql:///nothing", 0), 0u) << what;
        EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }

    // Another process holds the file's write lock for longer than the store waits.
    const StoreLocation file = parseStoreLocation("sqlite:" + dir + "/locked.sqlite");
    // The "sqlite:" prefix is removed from the target.
    EXPECT_EQ(file.target, dir + "/locked.sqlite");
    auto holder = ResultStore::open(file);
    // An exclusive transaction on the first connection holds the write lock, so an open that waits
    // 200 ms must give up with the lock message.
    holder->connection().execute("BEGIN EXCLUSIVE");
    try {
        ResultStore::open(file, 200);
        ADD_FAILURE() << "opened a locked store";
    } catch (const StoreError& failure) {
        EXPECT_NE(std::string(failure.what()).find("is locked by another process"), std::string::npos) << failure.what();
    }
    // Once the lock is released, the same short wait is enough.
    holder->connection().execute("ROLLBACK");
    EXPECT_NO_THROW(ResultStore::open(file, 200));

    const struct {
        const char* text;
        StoreLocation::Engine engine;
        std::string target;
    } locations[] = {
        {"none", StoreLocation::Engine::None, ""},
        {"postgres://lab/results", StoreLocation::Engine::Postgres, "postgres://lab/results"},
        {"/srv/r.sqlite", StoreLocation::Engine::Sqlite, "/srv/r.sqlite"},
    };
    for (const auto& l : locations) {
        const StoreLocation parsed = parseStoreLocation(l.text);
        EXPECT_EQ(parsed.engine, l.engine) << l.text;
        EXPECT_EQ(parsed.target, l.target) << l.text;
    }
    setenv("XDG_DATA_HOME", "/data/here", 1);
    // With no text, the default file goes under XDG_DATA_HOME; with that variable unset,
    // defaultStorePath builds it from HOME/.local/share.
    EXPECT_EQ(parseStoreLocation("").target, "/data/here/qor-dozar/results.sqlite");
    unsetenv("XDG_DATA_HOME");
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(defaultStorePath(), "/home/someone/.local/share/qor-dozar/results.sqlite");
    setenv("HOME", home.c_str(), 1);
    finishTempDir(dir);
}

}  // namespace
