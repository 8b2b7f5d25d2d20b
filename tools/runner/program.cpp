/*
 * Runs the benchmark program as a child process and follows it until it ends. The constructor
 * builds argv and forks. In the child it redirects the standard streams and execs, and the parent
 * learns of a failed exec through a pipe. running() reaps the child without blocking and records
 * its exit code or signal, which howItEnded and followProgram then read. kill() escalates from
 * SIGTERM to SIGKILL, and the destructor calls it, so a started child does not outlive its object.
 * Every path that reaps the child calls forgetChild for the pid that trackChild registered.
 */
#include "program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "failure.h"
#include "input_file.h"
#include "platform/child_pipe.h"

ProgramProcess::ProgramProcess(const std::string& path, const std::string& workDir, const std::string& stderrPath,
                               const std::vector<std::string>& args)
    : stderrPath_(stderrPath) {
    // Made before the fork: the child only execs.
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    // The pointers refer to path and args, which stay alive for as long as the child needs them
    // for execv.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A close-on-exec pipe carries errno back when exec fails, so that a missing or
    // non-executable program is told apart from one that exits with status 127.
    const pid_t runner = getpid();
    ChildPipe child;
    const ChildStart started = startChildWithPipe(child, true, [&](int writeEnd) {
        // Killed with the runner, so that it never plays on and appends a record later.
        endWithParent(runner, SIGKILL);
        ownProcessGroup(0);
        int error = 0;
        // A failed chdir is remembered, the exec is skipped, and its errno goes back through the
        // pipe.
        if (chdir(workDir.c_str()) != 0) error = errno;
        const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        // A failed open leaves that descriptor as inherited.
        if (err >= 0) dup2(err, 2);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        if (error == 0) {
            execv(path.c_str(), argv.data());
            error = errno;
        }
        // Reached only when execv did not replace the process; exit status 126 is used if even the
        // errno cannot be written.
        if (write(writeEnd, &error, sizeof error) < 0) _exit(126);
    });
    if (started == ChildStart::kNoPipe) throw RunFailure("cannot make a pipe to start the program");
    if (started == ChildStart::kNoFork) throw RunFailure("cannot fork to start the program");
    pid_ = child.pid;
    const int readEnd = child.readEnd;
    ownProcessGroup(pid_);
    trackChild(pid_, SIGKILL);
    int error = 0;
    ssize_t got = 0;
    // Reads are retried on EINTR. A successful exec closes the write end, so the read returns 0; a
    // whole int means the exec failed.
    do {
        got = read(readEnd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(readEnd);
    // The failed child is reaped and marked ended before the throw, so it leaves no zombie and the
    // destructor's kill does nothing.
    if (got == ssize_t(sizeof error)) {
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        forgetChild(pid_);
        throw RunFailure("cannot run the program " + path + ": " + std::strerror(error));
    }
}

ProgramProcess::~ProgramProcess() { kill(); }

bool ProgramProcess::running() {
    if (ended_) return false;
    int status = 0;
    // 0 (still running) and -1 both count as running.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    forgetChild(pid_);
    if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    return false;
}

bool ProgramProcess::waitForExit(int timeoutMs) {
    const long end = monotonicMs() + timeoutMs;
    while (running()) {
        if (monotonicMs() > end) return false;
        usleep(20000);
    }
    return true;
}

std::string ProgramProcess::howItEnded() const {
    // The signal is checked first; exitCode_ stays 0 when a signal ended the child.
    if (signal_ != 0) return "was killed by signal " + std::to_string(signal_) + " (" + strsignal(signal_) + ")";
    return "exited with status " + std::to_string(exitCode_);
}

std::string ProgramProcess::standardErrorTail() const {
    std::string s = readWholeText(stderrPath_);
    constexpr size_t kTail = 2000;
    // Keeps the last 2000 characters with "..." in front.
    if (s.size() > kTail) s = "..." + s.substr(s.size() - kTail);
    return s;
}

void ProgramProcess::kill() {
    // running() reaps a child that has already ended, so no signal is sent to a pid that is gone.
    if (!running()) return;
    ::kill(pid_, SIGTERM);
    // The program gets 2 s to end on SIGTERM before SIGKILL and a blocking wait.
    if (!waitForExit(2000)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        forgetChild(pid_);
        signal_ = SIGKILL;
    }
}

int followProgram(ProgramProcess& process, const std::function<void(ProgramProcess&)>& meanwhile) {
    while (process.running()) {
        meanwhile(process);
        // Checked again so that no half-second sleep follows the end.
        if (process.running()) usleep(500000);
    }
    // Only howItEnded's signal message contains "signal", so a killed program yields 1.
    return process.howItEnded().find("signal") != std::string::npos ? 1 : process.exitCode();
}
