#pragma once
// Stress runs: the film played as a benchmark run, pass after pass on the real clock, until
// the time is up or SIGINT/SIGTERM; between passes (never during one) the film moments are
// drawn again and compared with the first check's bytes and with the software side; the
// machine's temperatures and clocks are sampled on a thread of their own meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "app/offscreen.h"
#include "app/validation.h"
#include "contract/stress_log.h"

struct StressSettings {
    OffscreenSettings offscreen;
    long long durationMs = 0;
    std::string dir = ".";          // the stress log and the pictures of artifacts
    std::string sensorRoot = "/";   // where /sys is read from
    bool reference = true;          // also compare each check with the reference side
    // Its thresholds (--min-psnr, --max-off) and pictures' folder, as for a validation.
    ValidationSettings validation;
    int sensorIntervalMs = 1000;    // 0: no sampling
    // Draws the reference moments when reference is set; empty: the reference side in a child
    // process, as validation does.
    std::function<std::vector<Frame>(size_t momentCount)> referenceSource;
};

// Makes the context and plays the stress run. Returns 0, kStressArtifactStatus when a check
// failed, 1 when it could not draw or write its log.
int runStress(const StressSettings& settings);

// The stress run on the current context, for runStress and the tests: the off-screen toolkit
// must be usable with this size. Returns as runStress does.
int runStressOnCurrentContext(const StressSettings& settings);

// Ends the stress run at the end of the frame being drawn, as SIGINT and SIGTERM do.
void requestStressStop();

// The stress run in the benchmark's window (dozar --stress DURATION --window): the benchmark
// button starts the first pass; each pass ends on the main menu with its record, the check
// is drawn in the window's context at the run's size, and the next pass starts by itself.
// The program ends when the time is up, with the status runStress gives; Escape during a pass
// stops it (status 0), SIGINT or SIGTERM with 128 + the signal. Call once the window's GL
// state and pictures are set up, before the toolkit's loop. False (said) when the log cannot
// be made.
bool prepareWindowStress(const StressSettings& settings);
