#include "app/stress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/frame.h"
#include "app/validation.h"
#include "core/messages.h"
#include "core/gl.h"
#include "core/state.h"
#include "core/toolkit.h"
#include "frame_stats.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/sensors.h"
#include "platform/stress_log.h"
#include "timeline/timeline.h"

namespace {

volatile std::sig_atomic_t stopAsked = 0;
void onStopSignal(int) { stopAsked = 1; }

// Room for the stamps of one pass, reserved before the first: 39 000 frames a second over
// the film. The first quarter is touched at the start, so that a pass does not fault.
constexpr size_t kStampCapacity = size_t(4) << 20;
constexpr size_t kStampsTouched = size_t(1) << 20;

long long stressStartUs = 0;
long long sinceStart() { return elapsedMicroseconds() - stressStartUs; }

// Resident memory in KiB, 0 when unknown.
long residentKib() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(file, "%ld %ld", &pages, &resident) == 2;
    std::fclose(file);
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The film's shared state and the timeline's as when the program starts.
void resetFilmState() {
    resetDozarState();
    resetTimeline();
}

class StressRun {
public:
    StressRun(const StressSettings& settings, std::FILE* log) : settings_(settings), log_(log) {}

    int run();

private:
    int width() const { return settings_.offscreen.width; }
    int height() const { return settings_.offscreen.height; }
    long long deadlineUs() const { return settings_.durationMs * 1000; }
    bool over() const { return stopAsked != 0 || sinceStart() >= deadlineUs(); }

    bool playPass(StressPass& pass);
    void reportPass(const StressPass& pass);
    void check(int afterPass);
    void reportArtifact(StressArtifact artifact, const Frame& tested, const Frame& expected);
    void takeSamples();
    void logMemory();
    FrameComparison compare(const Frame& tested, const Frame& expected) const {
        return compareFrames(tested, expected, settings_.validation.minPsnrDb, settings_.validation.maxOffShare);
    }
    void logLine(const std::string& line) { written_ = std::fputs(line.c_str(), log_) >= 0 && written_; }

    const StressSettings& settings_;
    std::FILE* log_;
    bool written_ = true;
    std::vector<FrameStamp> stamps_;
    long lostStamps_ = 0;
    std::vector<FilmMoment> moments_ = filmMoments(settings_.offscreen.momentsPerScene);
    std::vector<Frame> reference_;  // the reference side's, when asked for
    std::vector<Frame> first_;      // the first check's
    StressSummary summary_;
    std::unique_ptr<SensorReader> sensors_;
    std::unique_ptr<SensorSampler> sampler_;
    StressSample sample_;
};

int StressRun::run() {
    std::vector<std::string> missing;
    if (settings_.reference) {
        std::string error = "it drew no frames";
        reference_ = settings_.referenceSource ? settings_.referenceSource(moments_.size())
                                               : referenceFrames(settings_.offscreen,
                                                                 settings_.validation.referencePictures,
                                                                 moments_.size(), error);
        if (reference_.empty()) {
            printError("the reference side failed: %s", error.c_str());
            return 1;
        }
    }
    stamps_.reserve(kStampCapacity);
    stamps_.resize(kStampsTouched);
    stamps_.clear();
    sample_.coreMhz.reserve(kMaxSensorCores);

    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    logLine("dozar-stress-log " + std::to_string(kStressLogVersion) + "\nrenderer " +
            (renderer != nullptr ? renderer : "unknown") + "\nsize " + std::to_string(width()) + " " +
            std::to_string(height()) + "\nduration-ms " + std::to_string(settings_.durationMs) + "\n");
    if (settings_.sensorIntervalMs > 0) {
        sensors_ = std::make_unique<SensorReader>(settings_.sensorRoot);
        logLine("sensors " + sensors_->describe() + "\n");
        for (int s = 0; s < int(Sensor::Count); ++s)
            if (!sensors_->has(Sensor(s))) missing.push_back(sensorName(Sensor(s)));
        for (const std::string& name : missing) logLine("missing " + name + "\n");
        std::printf("Sensors: %s\n", sensors_->describe().c_str());
        if (!missing.empty()) {
            std::string names;
            for (const std::string& name : missing) names += " " + name;
            std::printf("Not on this machine, so not in the results:%s\n", names.c_str());
        }
    }
    prepareOffscreenFilm();
    // The GL state before the first frame, as the software side's fresh context has it: each
    // check starts from it, not from what the last frame of a pass left (its blend function,
    // current colour and texture).
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    stressStartUs = elapsedMicroseconds();
    if (sensors_) sampler_ = std::make_unique<SensorSampler>(*sensors_, settings_.sensorIntervalMs, sinceStart);
    logMemory();
    std::fflush(log_);
    std::fflush(stdout);

    for (int number = 1; !over(); ++number) {
        StressPass pass;
        pass.number = number;
        const bool complete = playPass(pass);
        reportPass(pass);
        takeSamples();
        logMemory();
        std::fflush(log_);
        std::fflush(stdout);
        if (!complete || stopAsked != 0) break;
        check(number);
        std::fflush(log_);
        std::fflush(stdout);
    }
    if (sampler_) sampler_->stop();
    takeSamples();
    glPopAttrib();
    useToolkit(nullptr);
    summary_.seconds = sinceStart() / 1000000;
    summary_.endReason = stopAsked != 0 ? "stopped" : "time-up";
    logLine("end " + std::to_string(sinceStart()) + " " + summary_.endReason + "\n");
    if (sampler_ && sampler_->dropped() > 0) std::printf("%lu sensor samples found no room and were left out\n", sampler_->dropped());
    std::fputs(formatStressSummary(summary_, missing).c_str(), stdout);
    if (!written_ || std::fflush(log_) != 0) {
        printError("cannot write the stress log in %s", settings_.dir.c_str());
        return 1;
    }
    return summary_.artifacts > 0 ? kStressArtifactStatus : 0;
}

// One benchmark run of the film as the off-screen front end plays it; the only addition is
// a clock reading per frame into the stamps reserved above. False when it was cut short.
bool StressRun::playPass(StressPass& pass) {
    resetFilmState();
    useOffscreenToolkit(width(), height(), false);
    // The main menu a window shows before the click, as the off-screen benchmark draws it.
    displayFrame();
    // As after a click in the menu, whose timeline ticked one period before.
    currentTickTime = previousTickTime = elapsedMilliseconds() - kTickPeriodMs;
    startOffscreenRun(width(), height());
    stamps_.clear();
    lostStamps_ = 0;
    long long runStartUs = 0;
    bool started = false;
    pass.startUs = sinceStart();
    while (true) {
        if (!runDueTimers()) throw std::runtime_error("a timer could not be set");
        if (sceneNumber > 0 && !started) {
            started = true;
            runStartUs = elapsedMicroseconds();
            pass.startUs = runStartUs - stressStartUs;
        } else if (sceneNumber == 0 && started) {
            pass.complete = true;
            break;
        }
        if (!takeRedisplay()) continue;
        const int scene = sceneNumber;
        displayFrame();
        if (scene == 0) continue;
        const long long now = elapsedMicroseconds();
        if (stamps_.size() < stamps_.capacity())
            stamps_.push_back({long(now - runStartUs), scene});
        else
            ++lostStamps_;
        if (stopAsked != 0 || now - stressStartUs >= deadlineUs()) break;
    }
    pass.endUs = sinceStart();
    return pass.complete;
}

void StressRun::reportPass(const StressPass& finished) {
    StressPass pass = finished;
    const RunFigures figures = summarizeFrames(stamps_);
    pass.frames = figures.frames + lostStamps_;
    pass.averageFps = figures.averageFps;
    pass.onePercentLowFps = figures.onePercentLowFps;
    pass.pointOnePercentLowFps = figures.pointOnePercentLowFps;
    pass.longestFrameMs = figures.longestFrameMs;
    for (int s = 0; s < kSceneCount; ++s) pass.sceneFps[s] = figures.scenes[s].averageFps;
    for (const auto& window : frameRateSeries(stamps_, kStressRateWindowSeconds)) pass.rate.push_back(window.second);
    logLine(stressPassLine(pass));
    logLine(stressRateLine(pass));
    addToSummary(summary_, pass);
    if (!pass.complete) {
        std::printf("Pass %d cut short after %.1f s (%ld frames): not counted\n", pass.number,
                    double(pass.endUs - pass.startUs) / 1e6, pass.frames);
        return;
    }
    std::printf("Pass %d: %ld frames in %.2f s, average %.1f FPS, 1 %% low %.1f FPS, 0.1 %% low %.1f FPS\n",
                pass.number, pass.frames, figures.seconds, pass.averageFps, pass.onePercentLowFps,
                pass.pointOnePercentLowFps);
    std::string scenes = "  scenes (FPS):";
    char value[16];
    for (double fps : pass.sceneFps) {
        std::snprintf(value, sizeof value, " %.1f", fps);
        scenes += value;
    }
    std::printf("%s\n", scenes.c_str());
    if (lostStamps_ > 0) std::printf("  %ld frames found no room for their time and are left out of the figures\n", lostStamps_);
}

// Draws the film moments in this context as a validation does (each replayed from the
// program's start values) and compares them with the first check's bytes and with the
// reference side.
void StressRun::check(int afterPass) {
    // The GL state of a fresh context as well: the replay sets the program's values, not what
    // the pass's last frames left in GL (its blend function, colour and texture).
    glPopAttrib();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    StressCheck result;
    result.afterPass = afterPass;
    result.us = sinceStart();
    result.moments = int(moments_.size());
    result.offReference = reference_.empty() ? -1 : 0;
    const bool first = first_.empty();
    size_t index = 0;
    stepFilmMoments(width(), height(), moments_, [&](const FilmMoment& moment, const Frame& frame) {
        StressArtifact artifact;
        artifact.afterPass = afterPass;
        artifact.us = result.us;
        artifact.scene = moment.scene;
        artifact.runTimeMs = moment.runTimeMs;
        if (first) {
            first_.push_back(frame);
        } else if (frame != first_[index]) {
            ++result.changed;
            artifact.against = "first-pass";
            reportArtifact(artifact, frame, first_[index]);
        }
        if (!reference_.empty() && !compare(frame, reference_[index]).passes) {
            ++result.offReference;
            artifact.against = "software";
            reportArtifact(artifact, frame, reference_[index]);
        }
        ++index;
    });
    // Back to the menu's state, not left in the middle of the film's last moment.
    resetFilmState();
    logLine(stressCheckLine(result));
    addToSummary(summary_, result);
    std::string software;
    if (result.offReference >= 0)
        software = "; " + std::to_string(result.moments - result.offReference) + " of " +
                   std::to_string(result.moments) + " match the software rasterizer";
    if (first)
        std::printf("Check after pass %d: %d moments kept for the later checks%s\n", afterPass, result.moments,
                    software.c_str());
    else
        std::printf("Check after pass %d: %d of %d moments byte-equal to the first check's%s\n", afterPass,
                    result.moments - result.changed, result.moments, software.c_str());
}

void StressRun::reportArtifact(StressArtifact artifact, const Frame& tested, const Frame& expected) {
    const FrameComparison comparison = compare(tested, expected);
    artifact.psnrDb = comparison.psnrDb;
    artifact.offShare = comparison.offShare;
    logLine(stressArtifactLine(artifact));
    const std::string stem = settings_.dir + "/pass" + std::to_string(artifact.afterPass) + "-" +
                             momentName({artifact.scene, artifact.runTimeMs});
    const bool self = artifact.against == "first-pass";
    bool pictures = writeCompressedPng(stem + "-tested.png", width(), height(), tested);
    pictures = writeCompressedPng(stem + (self ? "-first-pass.png" : "-software.png"), width(), height(), expected) && pictures;
    pictures = writeCompressedPng(stem + (self ? "-changed.png" : "-difference.png"), width(),
                                  height() + kDifferenceScaleHeight, differencePicture(tested, expected, width(), height())) &&
               pictures;
    std::printf("ARTIFACT after pass %d at %.1f s: scene %d at %d ms %s (PSNR %.1f dB, %.3f%% of pixels off); pictures %s-*.png\n",
                artifact.afterPass, double(artifact.us) / 1e6, artifact.scene, artifact.runTimeMs,
                self ? "differs from the first check" : "fails against the software rasterizer", artifact.psnrDb,
                artifact.offShare * 100.0, stem.c_str());
    if (!pictures) printError("cannot write the pictures %s-*.png", stem.c_str());
}

void StressRun::takeSamples() {
    if (!sampler_) return;
    sampler_->take([this](const SensorSample& s) {
        sample_.us = s.microseconds;
        sample_.gpuTemperatureC = s.gpuTemperatureC;
        sample_.gpuPowerW = s.gpuPowerW;
        sample_.gpuFanRpm = s.gpuFanRpm;
        sample_.gpuClockMhz = s.gpuClockMhz;
        sample_.cpuTemperatureC = s.cpuTemperatureC;
        sample_.coreMhz.assign(s.coreMhz, s.coreMhz + s.coreCount);
        logLine(stressSampleLine(sample_));
        addToSummary(summary_, sample_);
    });
}

void StressRun::logMemory() { logLine("memory " + std::to_string(sinceStart()) + " " + std::to_string(residentKib()) + "\n"); }

}  // namespace

int runStressOnCurrentContext(const StressSettings& settings) {
    if (mkdir(settings.dir.c_str(), 0777) != 0 && errno != EEXIST) {
        printError("cannot make %s: %s", settings.dir.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string path = settings.dir + "/" + kStressLogName;
    std::FILE* log = std::fopen(path.c_str(), "w");
    if (log == nullptr) {
        printError("cannot write %s: %s", path.c_str(), std::strerror(errno));
        return 1;
    }
    stopAsked = 0;
    struct sigaction stop {}, oldInt {}, oldTerm {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, &oldInt);
    sigaction(SIGTERM, &stop, &oldTerm);
    int status = 1;
    try {
        StressRun run(settings, log);
        status = run.run();
    } catch (const std::exception& error) {
        useToolkit(nullptr);
        printError("stress run failed: %s", error.what());
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (std::fclose(log) != 0 && status == 0) status = 1;
    return status;
}

int runStress(const StressSettings& settings) {
    try {
        OffscreenContext context(settings.offscreen.width, settings.offscreen.height, settings.offscreen.device);
        std::printf("Stress run of %.0f s on %s (%s) at %d x %d; the log is %s/%s\n", double(settings.durationMs) / 1000.0,
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), context.platform().c_str(),
                    settings.offscreen.width, settings.offscreen.height, settings.dir.c_str(), kStressLogName);
        std::fflush(stdout);
        return runStressOnCurrentContext(settings);
    } catch (const std::exception& error) {
        printError("stress run failed: %s", error.what());
        return 1;
    }
}

void requestStressStop() { stopAsked = 1; }
