#pragma once
// A throwaway PostgreSQL server for tests: a fresh cluster in a directory of the test's own,
// listening on a Unix socket only, run by the postgres user when the tests run as root (the
// server refuses root), stopped and removed at the end. Debian's postgresql package gives
// the programs; without them start() fails, it does not skip.
#include <string>

class PostgresServer {
public:
    // Starts the server under parent; false with the reason in error.
    bool start(const std::string& parent, std::string& error);
    void stop();
    ~PostgresServer() { stop(); }

    // A connection URL to a database made fresh for the caller.
    std::string freshDatabase(std::string& error);
    // The URL of a server that does not run: a socket directory with nobody listening.
    std::string unreachableUrl() const;

private:
    // Runs a command line as the server's user; its status, and its output in output.
    int asServerUser(const std::string& command, std::string& output) const;
    std::string bin_, dir_;
    int databases_ = 0;
    bool running_ = false;
};
