#pragma once
// Runs build/dozar-run as a script would and keeps what it printed.
#include <string>
#include <vector>

struct RunnerOutcome {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Runs <buildDir>/dozar-run with args; its output is kept in files under dir. Without
// display, DISPLAY is unset for it, so that it starts its own X server.
RunnerOutcome runRunner(const std::string& buildDir, const std::string& dir, std::vector<std::string> args,
                        bool withoutDisplay = false);

// Runs exe with args in workDir ("" : the current directory), as runRunner does.
RunnerOutcome runCommand(const std::string& exe, const std::string& dir, std::vector<std::string> args,
                         bool withoutDisplay = false, const std::string& workDir = "");

// The whole of a file, "" when it cannot be read.
std::string readWholeFile(const std::string& path);
