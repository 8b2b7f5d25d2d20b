#pragma once
// The X server the program draws on: $DISPLAY, or a private Xvfb when there is none.
#include <sys/types.h>

#include <string>

class DisplayServer {
public:
    // Sets DISPLAY for this process and its children. Throws RunFailure.
    DisplayServer();
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    const std::string& name() const { return name_; }
    bool ownServer() const { return xvfb_ > 0; }

private:
    void startXvfb();
    void stopXvfb();

    std::string name_;
    pid_t xvfb_ = -1;
    void* held_ = nullptr;  // a connection kept for the runner's lifetime
};
