// The store's PostgreSQL engine, through libpq: a server named by a connection URL, written
// by many machines at once.
#include <libpq-fe.h>

#include "store.h"

namespace {

// The first line of libpq's message, which may run over several.
std::string firstLine(const char* message) {
    std::string text = message ? message : "";
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

// "?" to "$1", "$2"...: the store's SQL has no "?" inside its literals.
std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) out += c == '?' ? "$" + std::to_string(++n) : std::string(1, c);
    return out;
}

// Without the password, should the URL hold one.
std::string shown(const std::string& url) {
    const size_t at = url.find('@'), scheme = url.find("://");
    if (at == std::string::npos || scheme == std::string::npos) return url;
    const size_t colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + ":***" + url.substr(at);
}

class PostgresConnection : public StoreConnection {
public:
    explicit PostgresConnection(const std::string& url) : url_(shown(url)) {
        connection_ = PQconnectdb(url.c_str());
        if (PQstatus(connection_) != CONNECTION_OK) {
            const std::string why = firstLine(PQerrorMessage(connection_));
            PQfinish(connection_);
            connection_ = nullptr;
            throw StoreError("cannot reach the store " + url_ + ": " + why);
        }
        // The migrations' "already exists" notices are nobody's concern.
        PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
    }
    ~PostgresConnection() override { PQfinish(connection_); }

    void execute(const std::string& sql) override {
        forEachRow(sql, {}, [](const Row&) {});
    }

    void forEachRow(const std::string& sql, const std::vector<std::string>& parameters,
                    const std::function<void(const Row&)>& each) override {
        std::vector<const char*> values;
        for (const std::string& p : parameters) values.push_back(p.c_str());
        PGresult* result = PQexecParams(connection_, numbered(sql).c_str(), int(values.size()), nullptr,
                                        values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string why = firstLine(PQresultErrorMessage(result));
            PQclear(result);
            throw StoreError("the store " + url_ + ": " + why);
        }
        const int count = PQntuples(result), columns = PQnfields(result);
        Row row(static_cast<size_t>(columns));
        try {
            for (int r = 0; r < count; ++r) {
                for (int c = 0; c < columns; ++c) row[size_t(c)].assign(PQgetvalue(result, r, c));
                each(row);
            }
        } catch (...) {
            PQclear(result);
            throw;
        }
        PQclear(result);
    }

    // Rows of several writers go in side by side; the server keeps them apart.
    void beginWrite() override { execute("BEGIN"); }
    // Two runners must never migrate the schema at once. The lock's key is the store's own,
    // any number; it is let go at the transaction's end.
    void lockSchema() override { query("SELECT pg_advisory_xact_lock(730611)", {}); }
    const char* engineName() const override { return "PostgreSQL"; }
    const char* serialKey() const override { return "BIGSERIAL PRIMARY KEY"; }

private:
    PGconn* connection_ = nullptr;
    std::string url_;
};

}  // namespace

std::unique_ptr<StoreConnection> openPostgres(const std::string& url) {
    return std::make_unique<PostgresConnection>(url);
}
