#pragma once
// The benchmark program as a child process in its working directory.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class ProgramProcess {
public:
    // Starts path with args in workDir, its standard error to stderrPath. Throws RunFailure
    // when the program cannot be executed at all.
    ProgramProcess(const std::string& path, const std::string& workDir, const std::string& stderrPath,
                   const std::vector<std::string>& args = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool running();
    // Waits up to timeoutMs for the end; false when it is still running.
    bool waitForExit(int timeoutMs);
    // "exited with status 3", "was killed by signal 11"; valid once running() is false.
    std::string howItEnded() const;
    int exitCode() const { return exitCode_; }
    // The end of what the program wrote to standard error, for messages.
    std::string standardErrorTail() const;
    void kill();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int exitCode_ = 0;    // when it exited
    int signal_ = 0;      // when a signal ended it
    std::string stderrPath_;
};

// Calls meanwhile about twice a second until the program ends; then its exit status, 1 when
// a signal ended it. Interrupts do not end the wait (meanwhile passes them on).
int followProgram(ProgramProcess& process, const std::function<void(ProgramProcess&)>& meanwhile);
