/*
 * Keeps one observer pointer and forwards a run's start, end or abort to its hook; a null observer
 * or a null hook makes the call do nothing.
 */
#include "app/run_observer.h"

namespace {

const BenchmarkRunObserver* runObserver = nullptr;

void tell(void (*BenchmarkRunObserver::*event)()) {
    if (runObserver != nullptr && runObserver->*event != nullptr) (runObserver->*event)();
}

}  // namespace

void observeBenchmarkRuns(const BenchmarkRunObserver* observer) { runObserver = observer; }

void benchmarkRunStarted() { tell(&BenchmarkRunObserver::started); }

void benchmarkRunEnded() { tell(&BenchmarkRunObserver::ended); }

void benchmarkRunAborted() { tell(&BenchmarkRunObserver::aborted); }
