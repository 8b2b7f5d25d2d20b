#pragma once
// Starting a child process joined to this one by a pipe, for the runner (the program, Xvfb)
// and for validation (its reference side).
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

struct ChildPipe {
    pid_t pid = -1;
    int readEnd = -1;  // this process's end; the caller closes it
};

enum class ChildStart { kStarted, kNoPipe, kNoFork };

// Makes a pipe and forks. The child closes the read end and runs inChild(writeEnd), which
// must end in exec or _exit: only what is safe after fork belongs there, so its arguments are
// made before. This process closes the write end and keeps the read end in child.
// closeOnExec: both ends close when the child execs, so that the pipe says whether exec failed.
template <class InChild>
ChildStart startChildWithPipe(ChildPipe& child, bool closeOnExec, InChild&& inChild) {
    int ends[2];
    if ((closeOnExec ? pipe2(ends, O_CLOEXEC) : pipe(ends)) != 0) return ChildStart::kNoPipe;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        inChild(ends[1]);
        _exit(127);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return ChildStart::kNoFork;
    }
    child.pid = pid;
    child.readEnd = ends[0];
    return ChildStart::kStarted;
}
