#include "platform/stress_log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::shared_ptr<StressLogFile> StressLogFile::create(const std::string& path, FailureHandler onFailure,
                                                     std::string& error) {
    // O_EXCL: an earlier run's log is never replaced; O_NONBLOCK: nothing in the way can hang.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    return std::shared_ptr<StressLogFile>(new StressLogFile(fd, path, onFailure));
}

StressLogFile::~StressLogFile() { close(fd_); }

bool StressLogFile::write(const char* text, size_t length) {
    if (failed()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed()) return false;
    const off_t start = lseek(fd_, 0, SEEK_END);
    size_t done = 0;
    int error = 0;
    while (done < length) {
        const ssize_t n = ::write(fd_, text + done, length - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // A write of 0 bytes makes no progress either.
            error = n < 0 ? errno : EIO;
            break;
        }
    }
    if (error == 0) return true;
    // A reader sees whole lines only: the part written is taken back (should that fail too,
    // the reader leaves a cut last line out).
    if (start >= 0 && done > 0) {
        [[maybe_unused]] const int undone = ftruncate(fd_, start);
    }
    error_.store(error);
    if (onFailure_ != nullptr) onFailure_(path_, error);
    return false;
}
