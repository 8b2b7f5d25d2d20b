#pragma once
// The program's own command-line options, as a table. The X toolkit's options (-display,
// -geometry, ...) are taken out by glutInit before the strict parse sees the rest.
#include <string>

struct CommandLine {
    bool help = false;
    bool version = false;
};

// strict: anything that is not one of our options is an error (one line in error).
// Not strict: other words are skipped, so that --help and --version work before the
// toolkit has taken its own options.
bool parseCommandLine(int argc, const char* const* argv, bool strict, CommandLine& options, std::string& error);

// "Usage: dozar ..." with every option of the table.
std::string programUsage();
// "dozar 1.3\n"
std::string programVersion();
