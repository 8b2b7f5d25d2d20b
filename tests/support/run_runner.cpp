/*
 * Runs a program as a child process for tests: its stdout and stderr go to files under a given
 * directory, and the parent waits, then reads both files back with the exit status.
 */
#include "run_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    // A file that cannot be opened leaves text empty, so the result is "".
    text << file.rdbuf();
    return text.str();
}

RunnerOutcome runRunner(const std::string& buildDir, const std::string& dir, std::vector<std::string> args,
                        bool withoutDisplay) {
    return runCommand(buildDir + "/dozar-run", dir, std::move(args), withoutDisplay);
}

RunnerOutcome runCommand(const std::string& exe, const std::string& dir, std::vector<std::string> args,
                         bool withoutDisplay, const std::string& workDir) {
    const std::string outPath = dir + "/runner-out.txt", errPath = dir + "/runner-err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // The files are truncated each run, so an outcome shows only that run's output.
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (withoutDisplay) unsetenv("DISPLAY");
        // 98 marks a failed chdir and 99 a failed execv.
        if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(98);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        // args is taken by value, so its strings can give the mutable char pointers execv wants.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(99);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunnerOutcome o;
    // Death by a signal becomes 128 plus its number, as shells report it: SIGKILL gives 137.
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has exited, so both files are complete.
    o.out = readWholeFile(outPath);
    o.err = readWholeFile(errPath);
    return o;
}
