#pragma once
// Reading a file named on the command line: a regular file of bounded size, never a device,
// a FIFO or a directory (which could block or never end).
#include <cstddef>
#include <string>

// Result files of thousands of runs stay far below this.
constexpr size_t kMostInputBytes = 64 << 20;

// The whole file in text; false with a one-line reason in error.
bool readInputFile(const std::string& path, std::string& text, std::string& error, size_t mostBytes = kMostInputBytes);

// Files the runner's own children and the kernel make (logs, standard error, /proc), whose
// size is not known beforehand: the whole text, or its first line without the newline; ""
// when the file cannot be read.
std::string readWholeText(const std::string& path);
std::string readFirstLine(const std::string& path);
