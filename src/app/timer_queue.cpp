/*
 * Keeps timers in a sorted fixed array: add shifts later ones up to make room, and runDue takes
 * them off the front and calls each.
 */
#include "app/timer_queue.h"

bool TimerQueue::add(int dueMs, void (*callback)(int), int value) {
    if (count_ == kCapacity) return false;
    int at = count_;
    // The strict > puts a new timer after any already due at the same time.
    while (at > 0 && timers_[at - 1].dueMs > dueMs) {
        timers_[at] = timers_[at - 1];
        --at;
    }
    timers_[at] = {dueMs, callback, value};
    ++count_;
    return true;
}

int TimerQueue::runDue(int nowMs) {
    int ran = 0;
    while (count_ > 0 && timers_[0].dueMs <= nowMs) {
        const Timer due = timers_[0];
        for (int i = 1; i < count_; ++i) timers_[i - 1] = timers_[i];
        --count_;
        due.callback(due.value);
        ++ran;
    }
    return ran;
}
