#pragma once
// Stress runs: the film played as a benchmark run, pass after pass on the real clock, until
// the time is up or SIGINT/SIGTERM; between passes (never during one) the film moments are
// drawn again and compared with the first check's bytes and with the software side; the
// machine's temperatures and clocks are sampled on a thread of their own meanwhile.
#include "app/stress_session.h"  // StressSettings, requestStressStop
#include "contract/stress_log.h"

// Makes the context and plays the stress run. Returns 0, kStressArtifactStatus when a check
// failed, 1 when it could not draw or write its log.
int runStress(const StressSettings& settings);

// The stress run on the current context, for runStress and the tests: the off-screen toolkit
// must be usable with this size. Returns as runStress does.
int runStressOnCurrentContext(const StressSettings& settings);

// The stress run in the benchmark's window (dozar --stress DURATION --window): the benchmark
// button starts the first pass; each pass ends on the main menu with its record, the check
// is drawn in the window's context at the run's size, and the next pass starts by itself.
// The program ends when the time is up, with the status runStress gives; Escape during a pass
// stops it (status 0), SIGINT or SIGTERM with 128 + the signal. Call once the window's GL
// state and pictures are set up, before the toolkit's loop. False (said) when the log cannot
// be made.
bool prepareWindowStress(const StressSettings& settings);
