#pragma once
// The stress log on disk, written in whole lines from more than one thread (the one that
// plays the passes, between them, and the sensors' sampling thread, as it goes): a line goes
// out whole or not at all, and the first failure is told once and ends the writing.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class StressLogFile {
public:
    // Called once, on the thread whose write failed, with the log's path and errno.
    using FailureHandler = void (*)(const std::string& path, int error);

    // Makes path, never opening a file that exists; nullptr with the reason in error.
    static std::shared_ptr<StressLogFile> create(const std::string& path, FailureHandler onFailure,
                                                 std::string& error);
    ~StressLogFile();
    StressLogFile(const StressLogFile&) = delete;
    StressLogFile& operator=(const StressLogFile&) = delete;

    // Appends text, whole lines; a part that a full disk or a file-size limit cut is taken
    // back. Allocates nothing. False once a write has failed.
    bool write(const char* text, size_t length);
    bool write(const std::string& text) { return write(text.data(), text.size()); }
    bool failed() const { return error_.load() != 0; }
    int error() const { return error_.load(); }
    const std::string& path() const { return path_; }

private:
    StressLogFile(int fd, std::string path, FailureHandler onFailure)
        : fd_(fd), path_(std::move(path)), onFailure_(onFailure) {}

    const int fd_;
    const std::string path_;
    const FailureHandler onFailure_;
    std::mutex mutex_;  // one line at a time; held only for the write itself
    std::atomic<int> error_{0};
};
