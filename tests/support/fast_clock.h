#pragma once
// While a FastClock lives, the runner and the program that a test starts play on a clock that
// many times as fast (the preloaded tests/support/fast_clock.cpp): by default a whole film in
// half its 107.5 s. For runs that need the whole film but not the real clock: a frame lasts as
// many times longer on that clock, so runs whose length or pictures are checked stay real.
#include <cstdlib>
#include <string>

// The scale asked for in the environment (DOZAR_CLOCK_SCALE), 1 when none.
inline int askedClockScale() {
    const char* text = std::getenv("DOZAR_CLOCK_SCALE");
    const int scale = text != nullptr ? std::atoi(text) : 1;
    return scale > 1 ? scale : 1;
}

class FastClock {
public:
    static constexpr int kDefaultScale = 2;

    // scale 1 leaves the real clock.
    explicit FastClock(int scale = askedClockScale() > 1 ? askedClockScale() : kDefaultScale) : scale_(scale) {
        if (scale_ == 1) return;
        keep("LD_PRELOAD", hadPreload_, preload_);
        keep("DOZAR_CLOCK_SCALE", hadScale_, scaleText_);
        const std::string preload = preload_.empty() ? FAST_CLOCK_LIBRARY : std::string(FAST_CLOCK_LIBRARY) + ":" + preload_;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        setenv("DOZAR_CLOCK_SCALE", std::to_string(scale_).c_str(), 1);
    }
    ~FastClock() {
        if (scale_ == 1) return;
        restore("LD_PRELOAD", hadPreload_, preload_);
        restore("DOZAR_CLOCK_SCALE", hadScale_, scaleText_);
    }
    FastClock(const FastClock&) = delete;
    FastClock& operator=(const FastClock&) = delete;

    int scale() const { return scale_; }

private:
    static void keep(const char* name, bool& had, std::string& value) {
        const char* now = std::getenv(name);
        had = now != nullptr;
        value = had ? now : "";
    }
    static void restore(const char* name, bool had, const std::string& value) {
        if (had) setenv(name, value.c_str(), 1);
        else unsetenv(name);
    }

    int scale_;
    bool hadPreload_ = false, hadScale_ = false;
    std::string preload_, scaleText_;
};
