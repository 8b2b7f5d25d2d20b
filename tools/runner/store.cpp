/*
 * Keeps result files in a SQL database, SQLite or PostgreSQL, reached through StoreConnection.
 * Constructing a ResultStore runs migrate, which brings the schema up to kStoreSchemaVersion
 * inside one write transaction. save parses and checks a result document, reduces it to per-run
 * and per-scene median rates, and writes a results row, the document text and its labels in one
 * transaction; history reads filtered rows back in time order. Times are kept both as written and
 * as UTC text, so that ordering by text follows time.
 */
#include "store.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "compare.h"
#include "contract/film_length.h"
#include "core/identity.h"
#include "input_file.h"
#include "machine.h"
#include "results.h"
#include "significance.h"

namespace {

using nlohmann::json;

// The kind assumed when a document names none; history reads only rows of this kind.
constexpr const char* kRunsKind = "runs";

// Each step brings the schema from the version before it to its own.
struct Migration {
    int version;
    std::vector<std::string> statements;
};

// "scene1_fps, scene2_fps, ..." with a suffix after each name.
std::string sceneColumns(const std::string& suffix) {
    std::string columns;
    // Each name carries a leading comma, to be appended after another column: three scenes and
    // suffix "" give ", scene1_fps, scene2_fps, scene3_fps".
    for (int i = 1; i <= kSceneCount; ++i) columns += ", scene" + std::to_string(i) + "_fps" + suffix;
    return columns;
}

std::string placeholders(int count) {
    std::string text;
    // Likewise each placeholder has a leading comma, appended after the sixteen fixed ones of the
    // results insert.
    for (int i = 0; i < count; ++i) text += ", ?";
    return text;
}

// Steps are listed in ascending version order, and migrate applies every step above the stored
// version; the id column's type text comes from the connection.
std::vector<Migration> migrations(const StoreConnection& c) {
    return {
        {1,
         {"CREATE TABLE results (id " + std::string(c.serialKey()) +
              ", kind TEXT NOT NULL, measured_at TEXT NOT NULL, measured_utc TEXT NOT NULL, stored_utc TEXT NOT NULL,"
              " machine_id TEXT NOT NULL, cpu_model TEXT NOT NULL, cpu_cores INTEGER NOT NULL, kernel TEXT NOT NULL,"
              " renderer TEXT NOT NULL, vendor TEXT NOT NULL, gl_version TEXT NOT NULL, resolution TEXT NOT NULL,"
              " program_version TEXT NOT NULL, source TEXT NOT NULL, runs INTEGER NOT NULL,"
              // Medians over the valid runs, frames/s; 0 where no run drew the scene.
              " overall_fps DOUBLE PRECISION NOT NULL" + sceneColumns(" DOUBLE PRECISION NOT NULL") + ")",
          // The result file's text as it was, apart, so that the rows a history reads stay small.
          "CREATE TABLE documents (result_id BIGINT PRIMARY KEY REFERENCES results (id), document TEXT NOT NULL)",
          "CREATE TABLE labels (result_id BIGINT NOT NULL REFERENCES results (id), key TEXT NOT NULL,"
          " value TEXT NOT NULL, PRIMARY KEY (result_id, key))"}},
        {2,
         // One machine's series; a history of every machine reads the table through, faster
         // than through an index that picks most of its rows.
         {"CREATE INDEX results_series ON results (machine_id, resolution, measured_utc)",
          "CREATE INDEX labels_by_value ON labels (key, value, result_id)"}},
    };
}

// "2026-12-12T23:40:05+01:00" as UTC "2026-12-12T22:40:05Z", so that text order is time order.
std::string utcOf(const std::string& iso) {
    std::tm t{};
    int offsetH = 0, offsetM = 0;
    char sign = '+';
    // Text shorter than 19 characters or not starting with a date and time comes back unchanged.
    if (iso.size() < 19 || std::sscanf(iso.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                       &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
        return iso;
    // An offset is read only from text of at least 25 characters; a trailing Z, or no offset,
    // leaves +00:00.
    if (iso.size() >= 25) std::sscanf(iso.c_str() + 19, "%c%2d:%2d", &sign, &offsetH, &offsetM);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the parsed fields as UTC.
    std::time_t seconds = timegm(&t);
    const long offset = (offsetH * 60L + offsetM) * 60L;
    // A time ahead of UTC has the offset subtracted: +01:00 takes away 3600 seconds.
    seconds += sign == '-' ? offset : -offset;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string nowUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string number(double value) {
    char text[40];
    // 17 significant digits are enough for a double to read back to the same value.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string textOr(const json& value, const char* fallback) {
    return value.is_string() ? value.get<std::string>() : fallback;
}

json parseResultJson(const std::string& text) {
    // With exceptions off, a syntax error yields a discarded value rather than a throw.
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) throw StoreError("not a result file (no JSON object)");
    const json& version = parsed["schema_version"];
    if (!version.is_number_integer()) throw StoreError("not a result file (no schema_version)");
    const int v = version.get<int>();
    // Only result files of schema 3 up to kResultsSchemaVersion are accepted.
    if (v < 3) throw StoreError("a result file of schema " + std::to_string(v) + ": the store takes schema 3 and newer");
    if (v > kResultsSchemaVersion)
        throw StoreError("a result file of schema " + std::to_string(v) + ", newer than this runner's (" +
                         std::to_string(kResultsSchemaVersion) + ")");
    return parsed;
}

// Declared here for use above; defined at the end of the file in the same anonymous namespace.
StoreContext contextOf(const json& document, const std::string& source);

struct Figures {
    int runs = 0;
    double overallFps = 0.0;
    std::vector<double> sceneFps = std::vector<double>(kSceneCount, 0.0);
};

// Medians over the valid runs, as --compare reads them.
Figures figuresOf(const json& document) {
    Figures figures;
    // Documents of another kind only count their passes with complete true; their rates stay 0.
    if (document.value("kind", std::string(kRunsKind)) != kRunsKind) {
        const json& passes = document["passes"];
        for (const json& pass : passes) figures.runs += pass.value("complete", false) ? 1 : 0;
        return figures;
    }
    std::vector<double> overall, scenes[kSceneCount];
    const json& runs = document["runs"];
    if (!runs.is_array()) throw StoreError("not a result file (no runs)");
    for (const json& run : runs) {
        // A run counts only when it is an object, its invalid_reason is null and its score is a
        // number.
        if (!run.is_object() || !run["invalid_reason"].is_null() || !run["score"].is_number()) continue;
        // --until-precise's pilot runs plan the rest and count in no figure.
        if (run.contains("pilot") && run["pilot"].is_boolean() && run["pilot"].get<bool>()) continue;
        // The score over the film length in seconds gives the run's overall rate.
        overall.push_back(run["score"].get<double>() / (kFilmLengthMs / 1000.0));
        if (!run.contains("scenes")) continue;
        for (const json& scene : run["scenes"]) {
            const int n = scene.value("scene", 0);
            const double fps = scene.value("average_fps", 0.0);
            // Scenes are numbered from 1; a scene counts only with drawn frames and a positive
            // rate.
            if (n >= 1 && n <= kSceneCount && scene.value("frames", 0L) > 0 && fps > 0.0) scenes[n - 1].push_back(fps);
        }
    }
    figures.runs = int(overall.size());
    if (!overall.empty()) figures.overallFps = medianOf(overall);
    for (int i = 0; i < kSceneCount; ++i)
        if (!scenes[i].empty()) figures.sceneFps[size_t(i)] = medianOf(scenes[i]);
    return figures;
}

}  // namespace

std::vector<StoreConnection::Row> StoreConnection::query(const std::string& sql,
                                                        const std::vector<std::string>& parameters) {
    std::vector<Row> rows;
    forEachRow(sql, parameters, [&rows](const Row& row) { rows.push_back(row); });
    return rows;
}

long long StoreConnection::insertReturningId(const std::string& sql, const std::vector<std::string>& parameters) {
    // The insert must yield exactly one row whose first column is the new id.
    const std::vector<Row> rows = query(sql + " RETURNING id", parameters);
    if (rows.size() != 1 || rows[0].empty()) throw StoreError("the store returned no id for a new row");
    return std::atoll(rows[0][0].c_str());
}

StoreLocation parseStoreLocation(const std::string& text) {
    StoreLocation location;
    // Empty text selects the default SQLite path; "none" selects no store.
    if (text.empty()) {
        location.target = defaultStorePath();
        location.isDefault = true;
    } else if (text == "none") {
        location.engine = StoreLocation::Engine::None;
    } else if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0) {
        location.engine = StoreLocation::Engine::Postgres;
        location.target = text;
    } else {
        // The "sqlite:" prefix is 7 characters; without it the whole text is taken as the path,
        // and "sqlite:" alone leaves an empty target.
        location.target = text.rfind("sqlite:", 0) == 0 ? text.substr(7) : text;
    }
    return location;
}

std::string defaultStorePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // XDG_DATA_HOME when set and non-empty, otherwise $HOME/.local/share, otherwise
    // ./.local/share.
    const std::string base = data != nullptr && *data != '\0' ? data
                             : std::string(home != nullptr ? home : ".") + "/.local/share";
    return base + "/qor-dozar/results.sqlite";
}

std::string thisMachineId() {
    // The first of the two files whose first line is non-empty wins; an empty string when neither
    // has one.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const std::string id = readFirstLine(path);
        if (!id.empty()) return id;
    }
    return "";
}

ResultStore::ResultStore(std::unique_ptr<StoreConnection> connection) : connection_(std::move(connection)) {
    // Migrating in the constructor means no ResultStore exists at an old schema; a failure
    // propagates out of construction.
    migrate();
}

std::unique_ptr<ResultStore> ResultStore::open(const StoreLocation& location, int busyTimeoutMs) {
    if (location.engine == StoreLocation::Engine::Postgres)
        return std::make_unique<ResultStore>(openPostgres(location.target));
    // An empty target is refused here before any file is opened.
    if (location.target.empty()) throw StoreError("the store needs a file name: sqlite:PATH");
    return std::make_unique<ResultStore>(openSqlite(location.target, busyTimeoutMs));
}

void ResultStore::migrate() {
    StoreConnection& c = *connection_;
    c.beginWrite();
    try {
        c.lockSchema();
        c.execute("CREATE TABLE IF NOT EXISTS store_schema (version INTEGER NOT NULL)");
        // COALESCE turns the empty table of a new store into version 0.
        const auto rows = c.query("SELECT COALESCE(MAX(version), 0) FROM store_schema");
        const int version = rows.empty() ? 0 : std::atoi(rows[0][0].c_str());
        if (version > kStoreSchemaVersion)
            throw StoreError("the store holds schema " + std::to_string(version) + ", newer than this runner's (" +
                             std::to_string(kStoreSchemaVersion) + "): use a newer " + kRunnerName);
        for (const Migration& m : migrations(c)) {
            // Steps at or below the stored version have already been applied.
            if (m.version <= version) continue;
            for (const std::string& statement : m.statements) c.execute(statement);
        }
        if (version < kStoreSchemaVersion) {
            // The table keeps a single row: the old version is deleted before the new one is
            // written.
            c.execute("DELETE FROM store_schema");
            c.query("INSERT INTO store_schema (version) VALUES (?)", {std::to_string(kStoreSchemaVersion)});
        }
        c.execute("COMMIT");
    } catch (...) {
        try {
            c.execute("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

int ResultStore::schemaVersion() {
    const auto rows = connection_->query("SELECT MAX(version) FROM store_schema");
    return rows.empty() ? 0 : std::atoi(rows[0][0].c_str());
}

long long ResultStore::save(const std::string& resultJson, const StoreContext& context) {
    // Parsing and reduction happen before the transaction, so a bad document throws before
    // anything is written.
    const json document = parseResultJson(resultJson);
    Figures figures;
    std::string kind;
    try {
        figures = figuresOf(document);
        kind = document.value("kind", std::string(kRunsKind));
    } catch (const json::exception&) {
        throw StoreError("not a result file (a field of the wrong kind)");
    }
    // The order must match the column list of the insert below, scene rates last.
    std::vector<std::string> values = {kind, context.measuredAt,
                                       utcOf(context.measuredAt), nowUtc(), context.machineId, context.cpuModel,
                                       std::to_string(context.cpuCores), context.kernel, context.renderer,
                                       context.vendor, context.glVersion, context.resolution, context.programVersion,
                                       context.source, std::to_string(figures.runs), number(figures.overallFps)};
    for (double fps : figures.sceneFps) values.push_back(number(fps));
    StoreConnection& c = *connection_;
    c.beginWrite();
    try {
        const long long id = c.insertReturningId(
            "INSERT INTO results (kind, measured_at, measured_utc, stored_utc, machine_id, cpu_model, cpu_cores, kernel,"
            " renderer, vendor, gl_version, resolution, program_version, source, runs, overall_fps" +
                sceneColumns("") + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?" + placeholders(kSceneCount) + ")",
            values);
        // The document text is stored exactly as given, which findStored's text comparison relies
        // on.
        c.query("INSERT INTO documents (result_id, document) VALUES (?, ?)", {std::to_string(id), resultJson});
        for (const auto& [key, value] : context.labels)
            c.query("INSERT INTO labels (result_id, key, value) VALUES (?, ?, ?)", {std::to_string(id), key, value});
        c.execute("COMMIT");
        return id;
    } catch (...) {
        try {
            c.execute("ROLLBACK");
        } catch (const StoreError&) {
        }
        throw;
    }
}

std::vector<StoredPoint> ResultStore::history(const HistoryFilter& filter) {
    // Only runs-kind rows with at least one valid run make a history.
    std::string where = " WHERE r.kind = ? AND r.runs > 0";
    std::vector<std::string> parameters = {kRunsKind};
    const std::pair<const char*, const std::string*> exact[] = {{"r.machine_id", &filter.machineId},
                                                                {"r.resolution", &filter.resolution}};
    for (const auto& [column, value] : exact) {
        // An empty filter field adds no condition.
        if (value->empty()) continue;
        where += std::string(" AND ") + column + " = ?";
        parameters.push_back(*value);
    }
    if (!filter.renderer.empty()) {
        // Part of the renderer's string: "llvmpipe" finds "llvmpipe (LLVM 15.0.6, 256 bits)".
        // Case does not count, on either engine; % and _ in the text are themselves.
        where += " AND LOWER(r.renderer) LIKE ? ESCAPE '!'";
        std::string pattern = "%";
        for (char c : filter.renderer) {
            // '!' escapes each %, _ and ! in the text: "50%" becomes the pattern "%50!%%".
            if (c == '%' || c == '_' || c == '!') pattern += '!';
            pattern += char(std::tolower(static_cast<unsigned char>(c)));
        }
        parameters.push_back(pattern + "%");
    }
    for (const auto& [key, value] : filter.labels) {
        where += " AND EXISTS (SELECT 1 FROM labels l WHERE l.result_id = r.id AND l.key = ? AND l.value = ?)";
        parameters.push_back(key);
        parameters.push_back(value);
    }
    std::vector<StoredPoint> points;
    // Ties in UTC time fall back to id order.
    connection_->forEachRow("SELECT r.id, r.measured_at, r.machine_id, r.renderer, r.resolution, r.runs, r.overall_fps" +
                                sceneColumns("") + " FROM results r" + where + " ORDER BY r.measured_utc, r.id",
                            parameters, [&points](const StoreConnection::Row& row) {
                                StoredPoint p;
                                p.id = std::atoll(row[0].c_str());
                                p.measuredAt = row[1];
                                p.machineId = row[2];
                                p.renderer = row[3];
                                p.resolution = row[4];
                                p.runs = std::atoi(row[5].c_str());
                                p.overallFps = std::atof(row[6].c_str());
                                p.sceneFps.resize(kSceneCount);
                                for (int i = 0; i < kSceneCount; ++i)
                                    p.sceneFps[size_t(i)] = std::atof(row[size_t(7 + i)].c_str());
                                points.push_back(std::move(p));
                            });
    return points;
}

long long ResultStore::resultCount() {
    const auto rows = connection_->query("SELECT COUNT(*) FROM results");
    return rows.empty() ? 0 : std::atoll(rows[0][0].c_str());
}

long long ResultStore::findStored(const std::string& resultJson, const std::string& measuredAt) {
    // A match needs both the same UTC time and identical document text; 0 is returned when no row
    // matches.
    const auto rows =
        connection_->query("SELECT r.id FROM results r JOIN documents d ON d.result_id = r.id"
                           " WHERE r.measured_utc = ? AND d.document = ?",
                           {utcOf(measuredAt), resultJson});
    return rows.empty() ? 0 : std::atoll(rows[0][0].c_str());
}

StoreContext contextOfResultFile(const std::string& resultJson, const std::string& source) {
    const json document = parseResultJson(resultJson);
    try {
        return contextOf(document, source);
    } catch (const json::exception&) {
        throw StoreError("not a result file (a field of the wrong kind)");
    }
}

namespace {

StoreContext contextOf(const json& document, const std::string& source) {
    StoreContext context;
    const json& machine = document["machine"];
    if (!machine.is_object()) throw StoreError("not a result file (no machine)");
    context.cpuModel = textOr(machine["cpu_model"], "unknown");
    // A missing cpu_cores gives 0.
    context.cpuCores = machine.value("cpu_cores", 0);
    context.kernel = textOr(machine["kernel"], "unknown");
    context.renderer = textOr(machine["renderer"], "unknown");
    context.vendor = textOr(machine["vendor"], "unknown");
    context.glVersion = textOr(machine["gl_version"], "unknown");
    // "resolution" is read when present, else "size"; text found in neither gives "unknown".
    context.resolution = textOr(document.contains("resolution") ? document["resolution"] : document["size"], "unknown");
    context.source = source;
    // The machine id is that of the machine running this code, not one read from the document.
    context.machineId = thisMachineId();
    const json& runs = document["runs"];
    // The measured time is the first run's started_at; when that is absent or empty, the current
    // time is used.
    if (runs.is_array() && !runs.empty() && runs[0].is_object()) context.measuredAt = textOr(runs[0]["started_at"], "");
    if (context.measuredAt.empty()) context.measuredAt = isoDateNow();
    return context;
}

}  // namespace
