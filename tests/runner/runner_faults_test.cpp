// dozar-run under faults from outside: a second runner in its directory, signals, Ctrl-C on
// its terminal, its X server going away, and its own death by SIGKILL. Fake programs stand
// in for the benchmark; they never open a window, so a runner on an X server is always
// waiting for one when the fault comes.
#include <poll.h>
#include <pty.h>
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
        finishTempDir(dir);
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

    // The temporary directory of the runner that started this program: its standard error
    // goes to a file there.
    fs::path tempDirOf(pid_t program) {
        std::error_code error;
        const fs::path file = fs::read_symlink("/proc/" + std::to_string(program) + "/fd/2", error);
        return error ? fs::path() : file.parent_path();
    }

    int waitForEnd(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string dir, work, program;
    std::vector<pid_t> started;
};

// dozar-run in a session of its own on a pseudo-terminal, as from a shell: standard error
// on the terminal, standard output in a file. Ctrl-C is typed into the terminal, whose line
// discipline sends SIGINT to its foreground process group.
class OnATerminal {
public:
    OnATerminal(const std::vector<std::string>& args, const std::string& outPath, bool withoutDisplay,
                const std::string& exe = std::string(DOZAR_BUILD_DIR) + "/dozar-run", const std::string& workDir = "") {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(97);
            if (!freopen(outPath.c_str(), "w", stdout)) _exit(98);
            if (withoutDisplay) unsetenv("DISPLAY");
            std::vector<char*> argv{const_cast<char*>(exe.c_str())};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(99);
        }
    }
    ~OnATerminal() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    pid_t pid() const { return pid_; }
    void typeCtrlC() { EXPECT_EQ(write(master_, "\003", 1), 1); }
    // The exit status, 128 + the signal when one ended it; -1 when it did not end in ms.
    int waitForExit(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            readFor(50);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                readFor(50);
                return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    const std::string& said() const { return said_; }

private:
    // Once the terminal's other side is closed, poll answers at once: then it only waits.
    void readFor(int ms) {
        pollfd p{master_, POLLIN, 0};
        char buffer[4096];
        const ssize_t got = poll(&p, 1, ms) > 0 ? read(master_, buffer, sizeof buffer) : 0;
        if (got > 0) said_.append(buffer, size_t(got));
        else if (got < 0) sleepFor(ms);
    }
    pid_t pid_ = -1;
    int master_ = -1;
    int status_ = -1;
    std::string said_;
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

namespace {

// Ctrl-C on the terminal reaches the runner alone: it ends the program and its X server
// itself, writes the runs that finished, and exits 130. An off-screen run of a fake program
// that writes its record at once gives a finished run in no time; the second one waits.
TEST_F(RunnerFaults, CtrlCOnItsTerminalKeepsTheFinishedRuns) {
    const std::string recordOnce = dir + "/records-once";
    std::ofstream(recordOnce) << "#!/bin/sh\n"
                                 "if [ -e " << dir << "/recorded ]; then echo $$ > " << dir << "/program.pid; exec sleep 60; fi\n"
                                 "touch " << dir << "/recorded\n"
                                 "printf 'Sat Dec 12 17:30:05 2026\\nResolution 800 x 600\\nAverage FPS 114.8\\nScore 12345\\n\\n' >> score.txt\n";
    chmod(recordOnce.c_str(), 0755);
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool withoutDisplay;
        bool aRunFinished;
        const char* ended;
        const char* progress;  // on the terminal meanwhile; nullptr: no window, so none
    } cases[] = {
        {"on its own Xvfb, during the first run",
         {"--program", program, "--workdir", work, "--repeat", "2", "--json", dir + "/runs.json"}, true, false,
         "stopped by INT; the program and its X server were ended", nullptr},
        {"off-screen, after a finished run",
         {"--offscreen", "--program", recordOnce, "--workdir", work, "--repeat", "3", "--json", dir + "/runs.json",
          "--csv", dir + "/runs.csv"},
         false, true, "stopped by INT; the program was ended", "\r  run 2 of 3: scene 1, 0:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir + "/program.pid");
        fs::remove(dir + "/runs.json");
        OnATerminal runner(c.args, dir + "/out.txt", c.withoutDisplay);
        const pid_t child = waitForProgram();
        ASSERT_NE(child, 0) << runner.said();
        const fs::path temp = tempDirOf(child);
        const std::vector<pid_t> children = childrenOf(runner.pid());
        EXPECT_EQ(children.size(), c.withoutDisplay ? 2u : 1u) << "the program, and Xvfb when it started one";
        runner.typeCtrlC();
        EXPECT_EQ(runner.waitForExit(20000), 130) << runner.said();
        EXPECT_NE(runner.said().find(c.ended), std::string::npos) << runner.said();
        EXPECT_EQ(runner.said().find("lost the connection"), std::string::npos) << runner.said();
        if (c.progress != nullptr) {
            EXPECT_NE(runner.said().find(c.progress), std::string::npos) << runner.said();
        }
        for (pid_t pid : children) EXPECT_TRUE(gone(pid)) << pid;
        EXPECT_FALSE(temp.empty() || fs::exists(temp)) << temp;
        const std::string json = readWholeFile(dir + "/runs.json");
        if (!c.aRunFinished) {
            EXPECT_FALSE(fs::exists(dir + "/runs.json"));
        } else {
            EXPECT_NE(json.find("\"score\": 12345"), std::string::npos) << json;
            EXPECT_NE(readWholeFile(dir + "/runs.csv").find(",12345,"), std::string::npos);
            EXPECT_NE(readWholeFile(dir + "/out.txt").find("Score: 12345\n"), std::string::npos);
        }
    }
}

// The X server dies under the runner (killed, crashed, the session ended): it says so, exits
// 1 and leaves neither the program nor its temporary directory behind.
TEST_F(RunnerFaults, ItsXServerGoingAwayEndsItCleanly) {
    const pid_t runner = startRunner("lost", true);
    const pid_t child = waitForProgram();
    ASSERT_NE(child, 0);
    const fs::path temp = tempDirOf(child);
    ASSERT_TRUE(fs::exists(temp));
    pid_t xvfb = 0;
    for (pid_t pid : childrenOf(runner))
        if (pid != child) xvfb = pid;
    ASSERT_NE(xvfb, 0);
    kill(xvfb, SIGKILL);
    EXPECT_EQ(waitForEnd(runner), 1);
    const std::string said = readWholeFile(dir + "/lost-err.txt");
    EXPECT_NE(said.find("dozar-run: lost the connection to the X server"), std::string::npos) << said;
    EXPECT_TRUE(gone(child));
    EXPECT_FALSE(fs::exists(temp)) << temp;
}

// A runner killed outright leaves its temporary directory, named after its pid; the next
// runner removes it, and leaves those of runners still running.
TEST_F(RunnerFaults, TheNextRunnerRemovesTheDirectoryOfOneKilledOutright) {
    const std::string tmp = dir + "/tmp";
    fs::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    const pid_t killed = startRunner("killed");
    const pid_t child = waitForProgram();
    ASSERT_NE(child, 0);
    const fs::path stale = tempDirOf(child);
    EXPECT_EQ(stale.parent_path(), fs::path(tmp));
    EXPECT_EQ(stale.filename().string().rfind("dozar-run-" + std::to_string(killed) + "-", 0), 0u) << stale;
    kill(killed, SIGKILL);
    waitForEnd(killed);
    ASSERT_TRUE(fs::exists(stale));

    fs::remove(dir + "/program.pid");
    const std::string otherWork = dir + "/other";
    fs::create_directory(otherWork);
    work = otherWork;
    const pid_t living = startRunner("living");
    const pid_t livingChild = waitForProgram();
    ASSERT_NE(livingChild, 0);
    const fs::path kept = tempDirOf(livingChild);

    const RunnerOutcome next = runRunner(DOZAR_BUILD_DIR, dir, {"--program", dir + "/no-such-program"});
    unsetenv("TMPDIR");
    EXPECT_EQ(next.status, 1);
    EXPECT_FALSE(fs::exists(stale)) << stale;
    EXPECT_TRUE(fs::exists(kept)) << kept;
    kill(living, SIGTERM);
    waitForEnd(living);
    EXPECT_FALSE(fs::exists(kept));
}

// On a terminal, a stress run shows its pass, scene and time left in place, whether the
// program plays it alone or under the runner, which also names the renderer and warns of a
// software one; the results on standard output carry no progress.
TEST_F(RunnerFaults, StressRunsShowTheirProgressOnATerminal) {
    const std::string build = DOZAR_BUILD_DIR;
    const struct {
        const char* name;
        std::string exe;
        std::vector<std::string> args;
        std::vector<std::string> said;
    } cases[] = {
        {"the program alone",
         build + "/dozar",
         {"--stress", "2s", "--size", "64x48", "--no-reference-check", "--stress-dir", dir + "/alone"},
         {"\r  pass 1, scene 1; stress run 0:00 of 0:02, 0:02 left", "stress run 0:01 of 0:02, 0:01 left"}},
        {"under the runner",
         build + "/dozar-run",
         {"--offscreen", "--stress", "2s", "--resolution", "320x240", "--screenshot-dir", dir + "/runner"},
         {"pass 1, scene 1; stress run 0:0", "is a software rasterizer: this stress run loads the CPU"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnATerminal run(c.args, dir + "/out.txt", true, c.exe, build);
        ASSERT_EQ(run.waitForExit(120000), 0) << run.said();
        for (const std::string& words : c.said) EXPECT_NE(run.said().find(words), std::string::npos) << run.said();
        const std::string out = readWholeFile(dir + "/out.txt");
        EXPECT_NE(out.find("Stress run: "), std::string::npos) << out;
        EXPECT_EQ(out.find('\r'), std::string::npos) << out;
    }
    EXPECT_NE(readWholeFile(dir + "/out.txt").find("Renderer: llvmpipe"), std::string::npos);
}

}  // namespace
