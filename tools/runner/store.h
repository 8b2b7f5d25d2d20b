#pragma once
// The results store: every result the runner makes, with where and on what it was measured,
// kept across sittings in SQLite (a file, the default) or PostgreSQL (a server, for a lab).
// One schema and one code path over both engines; an engine only runs SQL.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Any failure of the store, with a one-line reason fit to print.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One engine's connection. Parameters are written "?" in the SQL and given as text (NULL as
// a null pointer is not needed: the schema has no optional parameters).
class StoreConnection {
public:
    virtual ~StoreConnection() = default;
    using Row = std::vector<std::string>;
    virtual void execute(const std::string& sql) = 0;
    // Calls each with every row in turn; the row's text is valid during the call only.
    virtual void forEachRow(const std::string& sql, const std::vector<std::string>& parameters,
                            const std::function<void(const Row&)>& each) = 0;
    std::vector<Row> query(const std::string& sql, const std::vector<std::string>& parameters = {});
    // Starts a transaction that writes; the engine makes concurrent writers wait their turn
    // where it must.
    virtual void beginWrite() = 0;
    // Within a transaction: waits until no other connection is changing the schema.
    virtual void lockSchema() = 0;
    // The id of a row just inserted by "INSERT ... RETURNING id" (SQLite 3.35 and PostgreSQL).
    long long insertReturningId(const std::string& sql, const std::vector<std::string>& parameters);
    virtual const char* engineName() const = 0;
    // Text that SQL of both engines accepts for an auto-numbered key column.
    virtual const char* serialKey() const = 0;
};

// Where the store is: "" the default file, a path or sqlite:PATH, postgresql://... or
// postgres://..., or "none".
struct StoreLocation {
    enum class Engine { None, Sqlite, Postgres } engine = Engine::Sqlite;
    std::string target;  // the file, or the connection URL
    bool isDefault = false;
};
StoreLocation parseStoreLocation(const std::string& text);
// ${XDG_DATA_HOME:-$HOME/.local/share}/qor-dozar/results.sqlite, as the launcher keeps score.txt.
std::string defaultStorePath();

std::unique_ptr<StoreConnection> openSqlite(const std::string& path, int busyTimeoutMs);
std::unique_ptr<StoreConnection> openPostgres(const std::string& url);

// The store's schema: 1 the tables, 2 the indexes a history query reads through.
constexpr int kStoreSchemaVersion = 2;

// What a result was measured on and when, beside its own figures.
struct StoreContext {
    std::string measuredAt;      // ISO 8601 with offset; the first run's start
    std::string machineId;       // stable per machine (/etc/machine-id), "" when unknown
    std::string cpuModel, kernel;
    int cpuCores = 0;
    std::string renderer, vendor, glVersion;
    std::string resolution;      // "800x600"
    std::string programVersion;
    std::string source;          // "run", or the file it was imported from
    std::vector<std::pair<std::string, std::string>> labels;
};

// One point of a series: a stored result's median frame rate, overall and per scene.
struct StoredPoint {
    long long id = 0;
    std::string measuredAt;
    std::string machineId, renderer, resolution;
    double overallFps = 0.0;          // median over the valid runs of score / 107.5 s; 0: none
    std::vector<double> sceneFps;     // scene 1..9 at 0..8; 0 for a scene without figures
    int runs = 0;
};

struct HistoryFilter {
    std::string machineId, renderer, resolution;  // "" matches any
    std::vector<std::pair<std::string, std::string>> labels;  // all must match
};

class ResultStore {
public:
    // Opens the store and brings its schema up to date; a store written by a newer runner is
    // refused. Throws StoreError.
    explicit ResultStore(std::unique_ptr<StoreConnection> connection);
    static std::unique_ptr<ResultStore> open(const StoreLocation& location, int busyTimeoutMs = 10000);

    int schemaVersion();
    // Saves a result file's text (benchmark runs or a stress run, as written by --json) with
    // its context, in one transaction; returns its id. Throws StoreError.
    long long save(const std::string& resultJson, const StoreContext& context);
    // Benchmark results matching the filter, oldest first.
    std::vector<StoredPoint> history(const HistoryFilter& filter);
    long long resultCount();
    // The id of a result stored with exactly this text and time, 0 when there is none.
    long long findStored(const std::string& resultJson, const std::string& measuredAt);
    StoreConnection& connection() { return *connection_; }

private:
    void migrate();
    std::unique_ptr<StoreConnection> connection_;
};

// The context of a result file read from disk, from what it says of itself; the machine id
// and labels are the importing machine's and command line's. Throws StoreError for a file
// that is no result file or older than schema 3.
StoreContext contextOfResultFile(const std::string& resultJson, const std::string& source);

// This machine's id: /etc/machine-id (or /var/lib/dbus/machine-id), "" when neither is readable.
std::string thisMachineId();
