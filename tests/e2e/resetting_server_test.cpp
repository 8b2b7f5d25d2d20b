// The program on an X server that resets whenever its last client leaves (a plain Xvfb, an
// xinit session): each start must open its window, although nothing else holds the server
// and the previous program has just left it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "failure.h"
#include "program.h"
#include "window.h"
#include "x11_session.h"

namespace {

// Xvfb without -noreset on a free display number; ":N", or "" when it did not start.
class ResettingXvfb {
public:
    ResettingXvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~ResettingXvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

TEST(ResettingServer, EveryStartOpensItsWindow) {
    ResettingXvfb server;
    ASSERT_NE(server.name(), "") << "Xvfb did not start";
    const char* before = std::getenv("DISPLAY");
    const std::string saved = before != nullptr ? before : "";
    setenv("DISPLAY", server.name().c_str(), 1);
    const std::string work = makeWorkDir(DOZAR_BUILD_DIR);

    // Starts in a row, each ended as soon as its window shows: about one in ten failed when
    // the program let go of the server between its own display check and the toolkit's.
    constexpr int kStarts = 20;
    int failed = 0;
    std::string said;
    for (int start = 0; start < kStarts; ++start) {
        ProgramProcess program(std::string(DOZAR_BUILD_DIR) + "/dozar", work, work + "/stderr.txt");
        bool shown = false;
        for (int waited = 0; waited < 15000 && !shown && program.running(); waited += 50) {
            sleepMs(50);
            // Looked at through short connections of its own, so that the test holds no client
            // on the server while the program starts.
            try {
                ProgramWindow window;
                shown = window.find(program.pid());
            } catch (const RunFailure&) {
            }
        }
        if (!shown) {
            ++failed;
            said += program.standardErrorTail();
        }
        program.kill();
    }
    removeWorkDir(work);
    if (saved.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(failed, 0) << "of " << kStarts << " starts; they said:\n" << said;
}

}  // namespace
