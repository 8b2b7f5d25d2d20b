#pragma once
// Who is told when a benchmark run starts (its size applied), ends with its record written,
// or is aborted: the windowed stress run plays its passes through these.

// Each may be nullptr.
struct BenchmarkRunObserver {
    void (*started)();
    void (*ended)();
    void (*aborted)();
};
// nullptr, the default, tells no one.
void observeBenchmarkRuns(const BenchmarkRunObserver* observer);

void benchmarkRunStarted();
void benchmarkRunEnded();
// Escape has aborted a benchmark run.
void benchmarkRunAborted();
