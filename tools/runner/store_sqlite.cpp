// The store's SQLite engine: one file, found or made; writers take turns on the file's lock.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "store.h"

namespace {

class SqliteConnection : public StoreConnection {
public:
    SqliteConnection(const std::string& path, int busyTimeoutMs) : path_(path), timeoutMs_(busyTimeoutMs) {
        std::error_code ignored;
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("cannot open the store " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        // Readers never wait for a writer; a history query runs beside a saving runner.
        executeWaiting("PRAGMA journal_mode = WAL");
        executeWaiting("PRAGMA foreign_keys = ON");
    }
    ~SqliteConnection() override { sqlite3_close(db_); }

    void execute(const std::string& sql) override {
        char* message = nullptr;
        const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        if (code != SQLITE_OK) fail(code, text);
    }

    void forEachRow(const std::string& sql, const std::vector<std::string>& parameters,
                    const std::function<void(const Row&)>& each) override {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &statement, nullptr);
        if (code != SQLITE_OK) fail(code, sqlite3_errmsg(db_));
        for (size_t i = 0; i < parameters.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), parameters[i].c_str(), int(parameters[i].size()), SQLITE_TRANSIENT);
        // One row's text, reused from row to row.
        Row row(static_cast<size_t>(sqlite3_column_count(statement)));
        try {
            while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
                for (size_t i = 0; i < row.size(); ++i) {
                    const unsigned char* text = sqlite3_column_text(statement, int(i));
                    row[i].assign(text ? reinterpret_cast<const char*>(text) : "");
                }
                each(row);
            }
        } catch (...) {
            sqlite3_finalize(statement);
            throw;
        }
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) fail(code, message);
    }

    // IMMEDIATE: the write lock now, so that two writers never both read and then both write.
    void beginWrite() override { executeWaiting("BEGIN IMMEDIATE"); }
    // The write lock taken at the transaction's start already keeps everyone else out.
    void lockSchema() override {}
    const char* engineName() const override { return "SQLite"; }
    const char* serialKey() const override { return "INTEGER PRIMARY KEY"; }

private:
    // A statement that SQLite may refuse at once as busy, without calling its busy handler
    // (another process switching a new file to WAL, or recovering its WAL index): tried
    // again until the busy timeout has passed.
    void executeWaiting(const std::string& sql) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        for (;;) {
            char* message = nullptr;
            const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
            const std::string text = message ? message : "";
            sqlite3_free(message);
            if (code == SQLITE_OK) return;
            const bool busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
            if (!busy || std::chrono::steady_clock::now() >= until) fail(code, text);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    [[noreturn]] void fail(int code, const std::string& message) {
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
            throw StoreError("the store " + path_ + " is locked by another process (waited " +
                             std::to_string(timeoutMs_ / 1000.0).substr(0, 4) + " s)");
        throw StoreError("the store " + path_ + ": " + message);
    }

    sqlite3* db_ = nullptr;
    std::string path_;
    int timeoutMs_;
};

}  // namespace

std::unique_ptr<StoreConnection> openSqlite(const std::string& path, int busyTimeoutMs) {
    return std::make_unique<SqliteConnection>(path, busyTimeoutMs);
}
