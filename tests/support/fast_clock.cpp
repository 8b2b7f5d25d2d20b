// Preloaded by the end-to-end tests that need the whole film but not the real clock: in the
// runner and the program (executables named dozar and dozar-run) every clock they measure time with runs
// DOZAR_CLOCK_SCALE times as fast from the moment they start, and every wait they make is
// that much shorter, so the process sees a consistent world that is only quicker. The
// toolkit reads its elapsed time through gettimeofday; the calendar (time(), CLOCK_REALTIME)
// keeps the real date, which the score record carries. Other processes (an X server the
// runner starts, shells) are left on the real clock.
#include <dlfcn.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);
using Gettimeofday = int (*)(timeval*, void*);
using Nanosleep = int (*)(const timespec*, timespec*);
using ClockNanosleep = int (*)(clockid_t, int, const timespec*, timespec*);
using Select = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);
using Poll = int (*)(pollfd*, nfds_t, int);
using Ppoll = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using Usleep = int (*)(useconds_t);

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

constexpr long long kNsPerS = 1000000000LL;

struct Scaling {
    long long scale = 1;             // 1: this process keeps the real clock
    long long monotonicOriginNs = 0;  // real time at start, per clock family
    long long wallOriginUs = 0;
};

long long toNs(const timespec& t) { return t.tv_sec * kNsPerS + t.tv_nsec; }
timespec fromNs(long long ns) { return {time_t(ns / kNsPerS), long(ns % kNsPerS)}; }

bool isProcessUnderTest() {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return false;
    exe[n] = '\0';
    const char* slash = std::strrchr(exe, '/');
    const char* name = slash != nullptr ? slash + 1 : exe;
    return std::strcmp(name, "dozar") == 0 || std::strcmp(name, "dozar-run") == 0;
}

Scaling makeScaling() {
    Scaling s;
    const char* text = std::getenv("DOZAR_CLOCK_SCALE");
    const long scale = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    if (scale < 2 || !isProcessUnderTest()) return s;
    s.scale = scale;
    timespec now{};
    real<ClockGettime>("clock_gettime")(CLOCK_MONOTONIC, &now);
    s.monotonicOriginNs = toNs(now);
    timeval wall{};
    real<Gettimeofday>("gettimeofday")(&wall, nullptr);
    s.wallOriginUs = wall.tv_sec * 1000000LL + wall.tv_usec;
    return s;
}

const Scaling& scaling() {
    static const Scaling s = makeScaling();
    return s;
}

// The monotonic clocks share one origin: the gap between them is far below a millisecond.
bool isScaledClock(clockid_t clock) {
    return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW || clock == CLOCK_MONOTONIC_COARSE ||
           clock == CLOCK_BOOTTIME;
}

long long scaledNs(long long realNs) {
    const Scaling& s = scaling();
    return s.monotonicOriginNs + (realNs - s.monotonicOriginNs) * s.scale;
}

long long realFromScaledNs(long long scaledNs) {
    const Scaling& s = scaling();
    return s.monotonicOriginNs + (scaledNs - s.monotonicOriginNs) / s.scale;
}

long long shorterNs(long long ns) { return ns / scaling().scale; }

}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec* t) {
    static const ClockGettime next = real<ClockGettime>("clock_gettime");
    const int result = next(clock, t);
    if (result == 0 && scaling().scale > 1 && isScaledClock(clock)) *t = fromNs(scaledNs(toNs(*t)));
    return result;
}

int gettimeofday(timeval* t, void* zone) {
    static const Gettimeofday next = real<Gettimeofday>("gettimeofday");
    const int result = next(t, zone);
    const Scaling& s = scaling();
    if (result == 0 && s.scale > 1) {
        const long long us = s.wallOriginUs + (t->tv_sec * 1000000LL + t->tv_usec - s.wallOriginUs) * s.scale;
        t->tv_sec = time_t(us / 1000000);
        t->tv_usec = suseconds_t(us % 1000000);
    }
    return result;
}

int nanosleep(const timespec* wanted, timespec* left) {
    static const Nanosleep next = real<Nanosleep>("nanosleep");
    if (wanted == nullptr || scaling().scale == 1) return next(wanted, left);
    const timespec shorter = fromNs(shorterNs(toNs(*wanted)));
    return next(&shorter, left);
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* wanted, timespec* left) {
    static const ClockNanosleep next = real<ClockNanosleep>("clock_nanosleep");
    if (wanted == nullptr || scaling().scale == 1) return next(clock, flags, wanted, left);
    timespec changed;
    if (!(flags & TIMER_ABSTIME)) changed = fromNs(shorterNs(toNs(*wanted)));
    else if (isScaledClock(clock)) changed = fromNs(realFromScaledNs(toNs(*wanted)));
    else changed = *wanted;
    return next(clock, flags, &changed, left);
}

int usleep(useconds_t us) {
    static const Usleep next = real<Usleep>("usleep");
    return next(useconds_t(us / scaling().scale));
}

int select(int n, fd_set* in, fd_set* out, fd_set* error, timeval* timeout) {
    static const Select next = real<Select>("select");
    if (timeout == nullptr || scaling().scale == 1) return next(n, in, out, error, timeout);
    const long long us = (timeout->tv_sec * 1000000LL + timeout->tv_usec) / scaling().scale;
    timeval shorter{time_t(us / 1000000), suseconds_t(us % 1000000)};
    return next(n, in, out, error, &shorter);
}

int poll(pollfd* fds, nfds_t count, int timeoutMs) {
    static const Poll next = real<Poll>("poll");
    const long long scale = scaling().scale;
    // Rounded up: a short wait must not turn into none.
    if (timeoutMs > 0) timeoutMs = int((timeoutMs + scale - 1) / scale);
    return next(fds, count, timeoutMs);
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
    static const Ppoll next = real<Ppoll>("ppoll");
    if (timeout == nullptr || scaling().scale == 1) return next(fds, count, timeout, mask);
    const timespec shorter = fromNs(shorterNs(toNs(*timeout)));
    return next(fds, count, &shorter, mask);
}

}  // extern "C"
