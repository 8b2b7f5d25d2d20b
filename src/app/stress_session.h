#pragma once
// What a stress run keeps and writes, whichever front end plays its passes: the log's lines,
// each pass's figures from the frame log's stamps, the checks between passes, the sensors'
// samples, the resident size, and the summary at the end.
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_comparison.h"
#include "app/offscreen.h"
#include "contract/stress_log.h"
#include "platform/sensors.h"

// What a stress run is asked for, from the command line.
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

// Ends the stress run at the end of the frame being drawn, as SIGINT and SIGTERM do.
void requestStressStop();

// Why the stress run asks to stop: 0 while none asked; the signal's number (SIGINT, SIGTERM,
// SIGHUP); kStopAskedByUser (Escape, requestStressStop); or kStopWriteFailed (the log could
// not be written, said when it happened).
int stressStopReason();
constexpr int kStopAskedByUser = -1;
constexpr int kStopWriteFailed = -2;
// SIGINT, SIGTERM and SIGHUP ask to stop while a stress run holds them, and a file-size limit
// fails a write instead of ending the program (SIGXFSZ ignored); the old handlers come back
// when it goes.
class StressSignals {
public:
    StressSignals();
    ~StressSignals();
    StressSignals(const StressSignals&) = delete;
    StressSignals& operator=(const StressSignals&) = delete;

private:
    struct sigaction old_[4];  // SIGINT's, SIGTERM's, SIGHUP's, SIGXFSZ's
};
// A new stress log in dir (made when missing) under a name of its own, so that an earlier
// run's log is kept: stress-log.txt, else stress-log-2.txt and on. nullptr, said, when it
// cannot be made. A write that fails later is said once with its reason and stops the run.
std::shared_ptr<StressLogFile> openStressLog(const std::string& dir);

// The exit status: an artifact's above all; else 128 + the signal that stopped the run, as a
// shell reports a program a signal ended; else the run's own (kStressUnstableStatus for
// passes that were not stable).
int stressExitStatus(int status);

class StressSession {
public:
    StressSession(const StressSettings& settings, std::shared_ptr<StressLogFile> log)
        : settings_(settings), log_(std::move(log)) {}
    // Benchmark runs keep their records again.
    ~StressSession();
    StressSession(const StressSession&) = delete;
    StressSession& operator=(const StressSession&) = delete;

    // The reference side's moments at this size, when asked for; false (and said) when it
    // failed. The first check draws them otherwise.
    bool drawReference(int width, int height);
    // The log's header and the sensors; the stress run's clock starts. The GL state current
    // now is the one each check starts from: start-up's, pushed by the caller.
    void begin(int width, int height);
    bool begun() const { return begun_; }
    long long sinceStart() const;  // us
    bool timeUp() const { return sinceStart() >= settings_.durationMs * 1000; }
    bool over() const { return stressStopReason() != 0 || timeUp(); }

    // A pass ended (complete or cut short): its figures from the frame log's stamps, the
    // samples since the last, the resident size.
    void passEnded(const StressPass& pass);
    // Draws the film moments in the current context as a validation does and compares them
    // with the first check's (byte by byte) and the reference side's (on the validation's
    // criteria, the check's moments' bias among them). drawHere, when given, makes the
    // surface drawn into current at the size begun with (after the GL state is set back);
    // otherwise the context's own surface is. False when the reference side failed.
    bool check(int afterPass, const std::function<void()>& drawHere = {});
    int checks() const { return checks_; }
    // The samples' end, the log's end line and the summary. Returns 0, kStressArtifactStatus,
    // kStressUnstableStatus, or 1 when the log could not be written.
    int finish();

private:
    // why: the criterion it fails, when not one of the moment's own.
    void reportArtifact(StressArtifact artifact, const Frame& tested, const Frame& expected, const std::string& why = "");
    // The samples since the last call into the summary; the mean share of CPU time other
    // processes took during pass, when given, into othersPercent.
    void takeSamples(const StressPass* pass = nullptr, double* othersPercent = nullptr);
    void logMemory();
    void flush();
    FrameComparison compare(const Frame& tested, const Frame& expected) const {
        return compareFrames(tested, expected, width_, settings_.validation.minPsnrDb, settings_.validation.maxOffShare,
                             settings_.validation.maxClumpLevel);
    }
    void logLine(const std::string& line) { log_->write(line); }

    const StressSettings& settings_;
    std::shared_ptr<StressLogFile> log_;
    int width_ = 0, height_ = 0;
    bool begun_ = false;
    int checks_ = 0;
    std::vector<FilmMoment> moments_ = filmMoments(settings_.offscreen.momentsPerScene);
    bool referenceDrawn_ = false;
    std::vector<Frame> reference_;  // the reference side's, when asked for
    std::vector<Frame> first_;      // the first check's
    std::vector<std::string> missing_;
    StressSummary summary_;
    std::unique_ptr<SensorReader> sensors_;
    std::unique_ptr<SensorSampler> sampler_;
    StressSample sample_;
    std::string picturePrefix_;  // before each artifact's picture names: "" for the folder's first log
};
