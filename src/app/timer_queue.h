#pragma once
// The timers of a front end without a toolkit, kept as freeglut keeps them: ordered by due
// time, timers due at the same time in the order they were set. Fixed capacity, so that a
// run allocates nothing.

class TimerQueue {
public:
    static constexpr int kCapacity = 16;

    // False, and nothing set, when the queue is full.
    bool add(int dueMs, void (*callback)(int), int value);

    // Runs every timer due at or before nowMs, earliest first, including those that the
    // callbacks set meanwhile when they are due by then. Returns how many ran.
    int runDue(int nowMs);

    bool empty() const { return count_ == 0; }
    int nextDueMs() const { return count_ > 0 ? timers_[0].dueMs : 0; }
    void clear() { count_ = 0; }

private:
    struct Timer {
        int dueMs;
        void (*callback)(int);
        int value;
    };
    Timer timers_[kCapacity] = {};
    int count_ = 0;
};
