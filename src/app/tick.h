#pragma once
// The 5 ms tick that drives the program from the top: it re-arms itself, acts on the menus'
// presses and the window's placement, and steps the menus' idle state or the film.

void timelineTick(int value);

// Acts on a menu press since the last tick, carrying out what it asks of the window (a run's
// size) or the process (quit).
void handleMenuClick();

// What the benchmark (0) and demo (1) buttons do: the film plays from scene 1 at the chosen size.
void startFilm(int demo);

// Told when a benchmark run starts (its size applied), ends with its record written, or is
// aborted: the windowed stress run plays its passes through these. Each may be nullptr.
struct BenchmarkRunObserver {
    void (*started)();
    void (*ended)();
    void (*aborted)();
};
// nullptr, the default, tells no one.
void observeBenchmarkRuns(const BenchmarkRunObserver* observer);
// Escape has aborted a benchmark run.
void benchmarkRunAborted();
