/*
 * Reads files into strings in two ways. readInputFile checks that a path from the command line is
 * a regular file within a size bound, then reads it by its stat size. readWholeText and
 * readFirstLine read through streams to end of file instead, for files whose stat size does not
 * give their length, as /proc files report size 0.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

bool readInputFile(const std::string& path, std::string& text, std::string& error, size_t mostBytes) {
    // Non-blocking, so that opening a FIFO with no writer returns at once.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    bool ok = false;
    // The checks use fstat on the open descriptor, so the file checked is the file read. With the
    // default limit, the shift by 20 prints "larger than 64 MiB".
    if (fstat(fd, &info) != 0)
        error = "cannot read " + path + ": " + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        error = "cannot read " + path + ": not a regular file";
    else if (size_t(info.st_size) > mostBytes)
        error = "cannot read " + path + ": larger than " + std::to_string(mostBytes >> 20) + " MiB";
    else
        ok = true;
    if (ok) {
        text.assign(size_t(info.st_size), '\0');
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        // A file that shrank while it was read is read as far as it went.
        text.resize(got);
    }
    close(fd);
    return ok;
}

std::string readWholeText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string readFirstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}
