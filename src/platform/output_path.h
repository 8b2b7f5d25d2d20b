#pragma once
// Whether an output file or folder can be written, found out before a long job by really
// opening or making it: permission bits say nothing to root, nor about /proc, a read-only
// file system or a full directory table. Shared by the program and the runner.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Why a file cannot be written at path (strerror's words), "" when it can. An existing file
// is opened for writing and left as it was; a new one is made and removed again.
inline std::string whyFileNotWritable(const std::string& path) {
    if (path.empty()) return std::strerror(ENOENT);
    struct stat info {};
    const bool existed = stat(path.c_str(), &info) == 0;
    if (existed && S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
    // O_NONBLOCK: a FIFO without a reader answers at once instead of waiting.
    const int fd = existed ? open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
                           : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    if (!existed) unlink(path.c_str());
    return "";
}

// Why files cannot be written into the folder dir, "" when they can. A missing folder is made
// when its parent exists (one level, never a chain of folders from a typing mistake).
inline std::string whyFolderNotWritable(const std::string& dir) {
    if (dir.empty()) return std::strerror(ENOENT);
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return std::strerror(errno);
    struct stat info {};
    if (stat(dir.c_str(), &info) != 0) return std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    std::string probe = dir + "/.write-check-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return "";
}

// Writes text to path whole or not at all: "" when it is written, else why not (strerror's
// words). A regular file (or a new one) is written under a temporary name beside it and
// renamed, so that a full disk or a signal leaves no cut file; anything else (a FIFO,
// /dev/stdout) is written in place. Past a file-size limit a write fails (EFBIG) instead of
// ending the process.
inline std::string writeWholeFile(const std::string& path, const std::string& text) {
    struct stat info {};
    const bool inPlace = stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    const std::string target = inPlace ? path : path + ".part-" + std::to_string(getpid());
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &previous);
    int error = 0;
    std::FILE* file = std::fopen(target.c_str(), "w");
    if (file == nullptr) {
        error = errno;
    } else {
        errno = 0;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        const int writeError = errno;
        if (std::fclose(file) != 0 || !written) error = writeError != 0 ? writeError : errno != 0 ? errno : EIO;
        if (error == 0 && !inPlace && std::rename(target.c_str(), path.c_str()) != 0) error = errno;
        if (error != 0 && !inPlace) unlink(target.c_str());
    }
    sigaction(SIGXFSZ, &previous, nullptr);
    return error == 0 ? "" : std::strerror(error);
}
