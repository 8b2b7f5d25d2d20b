// dozar-run under faults from outside: a second runner in its directory, signals, and its own
// death by SIGKILL. Fake programs stand in for the benchmark; they never open a window, so
// the runner is always waiting for one when the fault comes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_runner.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

void sleepFor(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The process is gone, or a zombie that nobody has reaped yet.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Children of pid, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == pid) found.push_back(pid_t(std::stol(name)));
    }
    return found;
}

class RunnerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-runner-faults");
        work = dir + "/work";
        fs::create_directory(work);
        // Notes its pid, then waits without a window.
        program = dir + "/waits";
        std::ofstream(program) << "#!/bin/sh\necho $$ > " << dir << "/program.pid\nexec sleep 60\n";
        chmod(program.c_str(), 0755);
    }
    void TearDown() override {
        for (pid_t pid : started)
            if (!gone(pid)) kill(pid, SIGKILL);
        fs::remove_all(dir);
    }

    // dozar-run in the background, its output in files under dir named by tag.
    pid_t startRunner(const std::string& tag, bool withoutDisplay = false) {
        const std::string exe = std::string(DOZAR_BUILD_DIR) + "/dozar-run";
        const std::string err = dir + "/" + tag + "-err.txt";
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen(err.c_str(), "w", stderr)) _exit(98);
            if (withoutDisplay) unsetenv("DISPLAY");
            execl(exe.c_str(), exe.c_str(), "--program", program.c_str(), "--workdir", work.c_str(), "--timeout", "30",
                  static_cast<char*>(nullptr));
            _exit(99);
        }
        started.push_back(pid);
        return pid;
    }

    // Waits until the fake program has started under the runner.
    pid_t waitForProgram() {
        for (int i = 0; i < 200; ++i) {
            std::ifstream file(dir + "/program.pid");
            pid_t pid = 0;
            if (file >> pid) return pid;
            sleepFor(50);
        }
        return 0;
    }

    int waitForEnd(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string dir, work, program;
    std::vector<pid_t> started;
};

TEST_F(RunnerFaults, ASecondRunnerInTheSameDirectoryRefusesToStart) {
    const pid_t first = startRunner("first");
    ASSERT_NE(waitForProgram(), 0);
    const RunnerOutcome second =
        runRunner(DOZAR_BUILD_DIR, dir, {"--program", program, "--workdir", work, "--timeout", "30"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("another dozar-run is using the working directory " + work), std::string::npos)
        << second.err;
    kill(first, SIGTERM);
    waitForEnd(first);
}

TEST_F(RunnerFaults, SignalsEndItWithItsOwnMessageAndTheShellsStatus) {
    const struct {
        int signal;
        int status;
        const char* name;
    } cases[] = {{SIGINT, 130, "INT"}, {SIGTERM, 143, "TERM"}, {SIGHUP, 129, "HUP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir + "/program.pid");
        const pid_t runner = startRunner(c.name);
        const pid_t child = waitForProgram();
        ASSERT_NE(child, 0);
        // The program's standard error goes to a file in the runner's temporary directory.
        std::error_code error;
        const fs::path temp = fs::read_symlink("/proc/" + std::to_string(child) + "/fd/2", error).parent_path();
        ASSERT_FALSE(error);
        ASSERT_TRUE(fs::exists(temp));
        kill(runner, c.signal);
        EXPECT_EQ(waitForEnd(runner), c.status);
        std::ifstream err(dir + "/" + c.name + "-err.txt");
        const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_NE(said.find(std::string("dozar-run: stopped by ") + c.name), std::string::npos) << said;
        EXPECT_TRUE(gone(child));
        EXPECT_FALSE(fs::exists(temp)) << temp;
    }
}

// Killed outright, the runner cannot clean up: the kernel ends its children instead.
TEST_F(RunnerFaults, KilledWithSigkillItLeavesNoProgramAndNoXServer) {
    const pid_t runner = startRunner("killed", true);
    const pid_t child = waitForProgram();
    ASSERT_NE(child, 0);
    std::vector<pid_t> children = childrenOf(runner);
    ASSERT_GE(children.size(), 2u) << "the program and Xvfb";
    kill(runner, SIGKILL);
    waitForEnd(runner);
    for (int i = 0; i < 100; ++i) {
        bool all = true;
        for (pid_t pid : children) all = all && gone(pid);
        if (all) break;
        sleepFor(50);
    }
    for (pid_t pid : children) EXPECT_TRUE(gone(pid)) << pid;
}

}  // namespace
