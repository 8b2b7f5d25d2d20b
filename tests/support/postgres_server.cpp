/*
 * Runs a private PostgreSQL cluster for tests through the server's own programs. start picks the
 * newest installed version, makes a temporary directory, hands it to the postgres user when
 * running as root, then runs initdb and pg_ctl; freshDatabase and unreachableUrl build URLs whose
 * host is that directory, so clients use its Unix socket. Each command goes through asServerUser
 * and a shell, with output captured. stop can run more than once and also clears up after a start
 * that failed partway.
 */
#include "postgres_server.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The newest server version installed: /usr/lib/postgresql/N/bin.
std::string serverBin() {
    std::string best;
    std::error_code ignored;
    // The error_code overload makes a missing /usr/lib/postgresql end the loop with best empty.
    // Versions compare as numbers through atoi, so 16 beats 15 in whatever order they are listed.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ignored)) {
        const std::string bin = entry.path().string() + "/bin";
        if (fs::exists(bin + "/initdb") && fs::exists(bin + "/pg_ctl") &&
            (best.empty() || std::atoi(entry.path().filename().c_str()) > std::atoi(fs::path(best).parent_path().filename().c_str())))
            best = bin;
    }
    return best;
}

std::string run(const std::string& command, int& status) {
    std::string output;
    // Standard error is merged so failure messages reach the caller's error text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return "cannot start: " + command;
    }
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe) != nullptr) output += buffer.data();
    // pclose gives the wait status, so a failed command or one killed by a signal gives nonzero;
    // -1 marks a shell that could not be started.
    status = pclose(pipe);
    return output;
}

}  // namespace

int PostgresServer::asServerUser(const std::string& command, std::string& output) const {
    int status = 0;
    // As root the command runs as the postgres user through runuser; otherwise as the current
    // user.
    output = run(geteuid() == 0 ? "runuser -u postgres -- " + command : command, status);
    return status;
}

bool PostgresServer::start(const std::string& parent, std::string& error) {
    bin_ = serverBin();
    if (bin_.empty()) {
        error = "no PostgreSQL server programs in /usr/lib/postgresql/*/bin (scripts/deps test installs postgresql)";
        return false;
    }
    std::string pattern = parent + "/pg-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "cannot make a directory under " + parent;
        return false;
    }
    // Set before the root checks so that stop removes the directory even when start fails after
    // this point.
    dir_ = pattern;
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (user == nullptr) {
            error = "running as root, and there is no postgres user to run the server";
            return false;
        }
        // The server's user must reach its directory through the test's own.
        chmod(parent.c_str(), 0711);
        if (chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            error = "cannot give " + dir_ + " to the postgres user";
            return false;
        }
    }
    std::string output;
    // Trust authentication lets the tests connect as postgres with no password; --no-sync skips
    // flushing to disk.
    if (asServerUser(bin_ + "/initdb --no-sync --auth=trust --username=postgres -D " + dir_ + "/data", output) != 0) {
        error = "initdb failed:\n" + output;
        return false;
    }
    // No TCP: the socket in the directory is the only way in.
    if (asServerUser(bin_ + "/pg_ctl -w -D " + dir_ + "/data -l " + dir_ + "/server.log -o \"-k " + dir_ +
                         " -c listen_addresses='' -c fsync=off\" start",
                     output) != 0) {
        // With -w pg_ctl has waited for start-up, so a nonzero status means the server did not
        // come up; -k put its socket in dir_.
        error = "pg_ctl start failed:\n" + output;
        return false;
    }
    // Set only after pg_ctl succeeded, so stop never runs pg_ctl stop for a server that never
    // started.
    running_ = true;
    return true;
}

void PostgresServer::stop() {
    if (running_) {
        std::string output;
        // Immediate mode skips a clean shutdown, enough for a cluster deleted on the next lines.
        asServerUser(bin_ + "/pg_ctl -w -m immediate -D " + dir_ + "/data stop", output);
        running_ = false;
    }
    // Errors from remove_all are ignored; clearing dir_ makes a second call do nothing.
    if (!dir_.empty()) {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_.clear();
    }
}

std::string PostgresServer::freshDatabase(std::string& error) {
    // The counter gives store_test_1, store_test_2 and so on, a new database on the same server
    // each call.
    const std::string name = "store_test_" + std::to_string(++databases_);
    std::string output;
    // -h with a directory makes createdb connect through the socket there; start must have
    // succeeded first.
    if (asServerUser(bin_ + "/createdb -h " + dir_ + " -U postgres " + name, output) != 0) {
        error = "createdb failed: " + output;
        // An empty URL, with error set, means createdb failed.
        return "";
    }
    return "postgresql:///" + name + "?host=" + dir_ + "&user=postgres";
}

std::string PostgresServer::unreachableUrl() const {
    // The host is a directory inside dir_ that start does not make, so no socket is there;
    // connect_timeout=2 bounds how long a client keeps trying.
    return "postgresql:///nothing?host=" + dir_ + "/no-server-here&user=postgres&connect_timeout=2";
}
