/*
 * Keeps the bookkeeping of a stress run: stop requests from signals, the log file, and a
 * StressSession that draws the software reference, logs each pass's frame figures, checks the film
 * moments against the first check and the reference, writes pictures of artifacts and sums
 * everything up. The calls go begin, then passEnded and check for each pass, then finish;
 * drawReference may come first or be left to the first check. begin sets the start time that
 * sinceStart and the sampler read. stopReason is shared with the signal handlers and the log's
 * failure callback, and stressExitStatus turns a signal into 128 plus its number.
 */
#include "app/stress_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "app/difference_picture.h"
#include "app/frame_comparison.h"
#include "app/reference_side.h"
#include "app/score.h"
#include "contract/frame_stats.h"
#include "core/frame_log.h"
#include "core/gl.h"
#include "core/messages.h"
#include "core/state.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "timeline/timeline.h"

namespace {

// Set by the signal handlers and by the sampling thread; lock-free, so safe in a handler.
std::atomic<int> stopReason{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in signal handlers");
// The last signal wins; stressExitStatus adds 128 to whatever number is stored here.
void onStopSignal(int number) { stopReason = number; }

// A write of the log failed, on whichever thread: said once with the reason; the run stops
// at the end of the frame being drawn.
void onLogWriteFailed(const std::string& path, int error) {
    printError("cannot write the stress log %s: %s; stopping the stress run", path.c_str(), std::strerror(error));
    int none = 0;
    // Only a zero is replaced, so a stop already recorded keeps its reason and a later failed
    // write does not change it.
    stopReason.compare_exchange_strong(none, kStopWriteFailed);
}

// One stress run at a time: the sampler's clock is a plain function.
long long stressStartUs = 0;
// Before begin sets stressStartUs this is the clock's own reading, not a time since the start.
long long usSinceStart() { return elapsedMicroseconds() - stressStartUs; }

// Resident memory in KiB, 0 when unknown.
long residentKib() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) return 0;
    long pages = 0, resident = 0;
    const bool read = std::fscanf(file, "%ld %ld", &pages, &resident) == 2;
    std::fclose(file);
    // The second field of statm is the resident size in pages, so with 4096-byte pages 1000 pages
    // read as 4000 KiB.
    return read ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// The frame log's stamps of the pass that just ended.
std::vector<FrameStamp> passStamps() {
    // Every entry the frame log holds becomes a FrameStamp of microseconds and scene, in log
    // order, for summarizeFrames and frameRateSeries.
    std::vector<FrameStamp> stamps(static_cast<size_t>(frameLogEntryCount()));
    const FrameLogEntry* entries = frameLogEntries();
    for (size_t i = 0; i < stamps.size(); ++i) stamps[i] = {long(entries[i].microseconds), int(entries[i].scene)};
    return stamps;
}

}  // namespace

std::shared_ptr<StressLogFile> openStressLog(const std::string& dir) {
    // Only the last level is made; a folder that is already there counts as success.
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        printError("cannot make %s: %s", dir.c_str(), std::strerror(errno));
        return nullptr;
    }
    // Seeded so that the loop runs once; another try follows only while create reports the name as
    // taken, three tries in all.
    std::string error = "File exists";
    // Another run may take a free name first: the next one is tried.
    for (int tries = 0; tries < 3 && error == "File exists"; ++tries) {
        const std::string name = freeStressLogName(dir);
        // An empty name means freeStressLogName found no free name.
        if (name.empty()) {
            printError("cannot make a stress log in %s: 9999 logs are there already", dir.c_str());
            return nullptr;
        }
        std::shared_ptr<StressLogFile> log = StressLogFile::create(dir + "/" + name, onLogWriteFailed, error);
        if (log) return log;
    }
    printError("cannot write a stress log in %s: %s", dir.c_str(), error.c_str());
    return nullptr;
}

int stressStopReason() { return stopReason; }

void requestStressStop() { stopReason = kStopAskedByUser; }

// Zeroes stopReason so that a later run in the same process starts unstopped, then sends SIGINT,
// SIGTERM and SIGHUP to onStopSignal. The previous actions go into old_ in this order, for the
// destructor.
StressSignals::StressSignals() {
    stopReason = 0;
    struct sigaction stop {}, ignore {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &stop, &old_[0]);
    sigaction(SIGTERM, &stop, &old_[1]);
    sigaction(SIGHUP, &stop, &old_[2]);
    // With SIGXFSZ ignored, a write past the file-size limit fails with an error that the log
    // reports, instead of ending the process.
    sigaction(SIGXFSZ, &ignore, &old_[3]);
}

// Each old action goes back into the slot the constructor filled.
StressSignals::~StressSignals() {
    sigaction(SIGINT, &old_[0], nullptr);
    sigaction(SIGTERM, &old_[1], nullptr);
    sigaction(SIGHUP, &old_[2], nullptr);
    sigaction(SIGXFSZ, &old_[3], nullptr);
}

int stressExitStatus(int status) {
    // Only a status that would otherwise pass or mark instability takes the signal's: 0 stopped by
    // SIGINT (2) gives 130, while 1 or the artifact status stays as it is.
    if ((status == 0 || status == kStressUnstableStatus) && stopReason > 0) return 128 + stopReason;
    return status;
}

bool StressSession::drawReference(int width, int height) {
    // Marked before anything is drawn, so a reference that fails is not drawn again by check,
    // which then finds reference_ empty and compares with the first check only.
    referenceDrawn_ = true;
    if (!settings_.reference) return true;
    std::string error = "it drew no frames";
    // A referenceSource, when set, supplies the frames in place of the software side; the default
    // error text stands when it returns none.
    if (settings_.referenceSource) {
        reference_ = settings_.referenceSource(moments_.size());
    } else {
        OffscreenSettings size = settings_.offscreen;
        size.width = width;
        size.height = height;
        reference_ = referenceFrames(size, settings_.validation.referencePictures, moments_.size(), error);
    }
    if (reference_.empty()) printError("the reference side failed: %s", error.c_str());
    return !reference_.empty();
}

// Runs on unwinding too, so the score file gets its records back even when the run ends by an
// exception.
StressSession::~StressSession() { keepScoreRecords(true); }

long long StressSession::sinceStart() const { return usSinceStart(); }

void StressSession::begin(int width, int height) {
    width_ = width;
    height_ = height;
    sample_.coreMhz.reserve(kMaxSensorCores);
    // Each pass's figures go to the log, not into the score history.
    keepScoreRecords(false);
    // The log's file name after the last slash. A name other than kStressLogName carries its
    // number between "stress-log-" and ".txt", and that number prefixes the pictures:
    // stress-log-3.txt has 16 characters, 16 - 15 leaves 1, so the prefix is "run3-".
    const std::string logName = log_->path().substr(log_->path().rfind('/') + 1);
    if (logName != kStressLogName)
        picturePrefix_ = "run" + logName.substr(std::strlen("stress-log-"), logName.size() - std::strlen("stress-log-.txt")) + "-";
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    logLine("dozar-stress-log " + std::to_string(kStressLogVersion) + "\nrenderer " +
            (renderer != nullptr ? renderer : "unknown") + "\nsize " + std::to_string(width) + " " +
            std::to_string(height) + "\nduration-ms " + std::to_string(settings_.durationMs) + "\n");
    // A zero interval means no reader, no sampler and no missing sensors.
    if (settings_.sensorIntervalMs > 0) {
        sensors_ = std::make_unique<SensorReader>(settings_.sensorRoot);
        logLine("sensors " + sensors_->describe() + "\n");
        // Each Sensor kind the reader lacks is logged, printed once, and handed to the summary by
        // finish.
        for (int s = 0; s < int(Sensor::Count); ++s)
            if (!sensors_->has(Sensor(s))) missing_.push_back(sensorName(Sensor(s)));
        for (const std::string& name : missing_) logLine("missing " + name + "\n");
        std::printf("Sensors: %s\n", sensors_->describe().c_str());
        if (!missing_.empty()) {
            std::string names;
            for (const std::string& name : missing_) names += " " + name;
            std::printf("Not on this machine, so not in the results:%s\n", names.c_str());
        }
    }
    // The start time is set only after the header and the sensor probe, so pass and sample times
    // count from here; the sampler reads usSinceStart, so it is made after this line.
    stressStartUs = elapsedMicroseconds();
    begun_ = true;
    if (sensors_)
        sampler_ = std::make_unique<SensorSampler>(*sensors_, settings_.sensorIntervalMs, usSinceStart, log_);
    logMemory();
    flush();
}

void StressSession::flush() { std::fflush(stdout); }

void StressSession::passEnded(const StressPass& finished) {
    StressPass pass = finished;
    // Frames that found no room in the frame log count in pass.frames but in none of the rate
    // figures.
    const std::vector<FrameStamp> stamps = passStamps();
    const long lost = frameLogLostCount();
    const RunFigures figures = summarizeFrames(stamps);
    pass.frames = figures.frames + lost;
    pass.averageFps = figures.averageFps;
    pass.onePercentLowFps = figures.onePercentLowFps;
    pass.pointOnePercentLowFps = figures.pointOnePercentLowFps;
    pass.longestFrameMs = figures.longestFrameMs;
    for (int s = 0; s < kSceneCount; ++s) pass.sceneFps[s] = figures.scenes[s].averageFps;
    for (const auto& window : frameRateSeries(stamps, kStressRateWindowSeconds)) pass.rate.push_back(window.second);
    logLine(stressPassLine(pass));
    logLine(stressRateLine(pass));
    // Stays NaN when there is no sampler or no load sample fell within the pass, and then no load
    // is printed.
    double others = NAN;
    takeSamples(&pass, &others);
    addToSummary(summary_, pass, others);
    char load[96] = "";
    if (!std::isnan(others))
        std::snprintf(load, sizeof load, "; other processes took %.1f %% of the CPU time%s", others,
                      others >= kBusyPassPercent && summary_.completePasses > 1 ? " (busy: not judged)" : "");
    if (!pass.complete) {
        std::printf("Pass %d cut short after %.1f s (%ld frames): not counted\n", pass.number,
                    double(pass.endUs - pass.startUs) / 1e6, pass.frames);
    } else {
        std::printf("Pass %d%s: %ld frames in %.2f s, average %.1f FPS, 1 %% low %.1f FPS, 0.1 %% low %.1f FPS%s\n",
                    pass.number, summary_.completePasses == 1 ? " (warm-up, not judged)" : "", pass.frames,
                    figures.seconds, pass.averageFps, pass.onePercentLowFps, pass.pointOnePercentLowFps, load);
        std::string scenes = "  scenes (FPS):";
        char value[16];
        for (double fps : pass.sceneFps) {
            std::snprintf(value, sizeof value, " %.1f", fps);
            scenes += value;
        }
        std::printf("%s\n", scenes.c_str());
    }
    if (lost > 0) std::printf("  %ld frames found no room for their time and are left out of the figures\n", lost);
    logMemory();
    flush();
}

// Draws every film moment again. The first check keeps its frames as the baseline; later checks
// count the moments that differ from it byte for byte. Each moment is also compared with the
// software reference when there is one. Returns false only when the reference was still to be
// drawn and failed.
bool StressSession::check(int afterPass, const std::function<void()>& drawHere) {
    if (!referenceDrawn_ && !drawReference(width_, height_)) return false;
    // Each check starts from start-up's GL state, as the software side's fresh context does;
    // not from what the pass's last frames left (its blend function, colour and texture).
    glPopAttrib();
    // The pop needs a level pushed before (playPasses pushes one); pushing again leaves a level
    // for the next check.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // drawHere prepares the window's context; without it only the viewport is set to the run's
    // size.
    if (drawHere) drawHere();
    else glViewport(0, 0, width_, height_);
    ++checks_;
    StressCheck result;
    result.afterPass = afterPass;
    result.us = sinceStart();
    result.moments = int(moments_.size());
    // -1 tells the log line and the printout that there was no reference to compare with.
    result.offReference = reference_.empty() ? -1 : 0;
    // An empty baseline means this is the first check, so none of its moments counts as changed.
    const bool first = first_.empty();
    // Each moment's signs against the reference and the first check, for the check's bias.
    std::vector<MomentSigns> referenceSigns, firstSigns;
    std::vector<bool> failedReference;
    size_t index = 0;
    const auto artifactAt = [&](const FilmMoment& moment, const char* against) {
        StressArtifact artifact;
        artifact.afterPass = afterPass;
        artifact.us = result.us;
        artifact.scene = moment.scene;
        artifact.runTimeMs = moment.runTimeMs;
        artifact.against = against;
        return artifact;
    };
    // The moments come in the same order each time, so index pairs each frame with the baseline
    // frame and reference frame of the same moment.
    stepFilmMoments(width_, height_, moments_, [&](const FilmMoment& moment, const Frame& frame) {
        if (first) {
            first_.push_back(frame);
        } else if (frame != first_[index]) {
            ++result.changed;
            firstSigns.push_back(momentSigns(compare(frame, first_[index])));
            reportArtifact(artifactAt(moment, "first-pass"), frame, first_[index]);
        } else {
            // An unchanged moment adds empty signs, so firstSigns holds one entry for each moment.
            firstSigns.push_back({});
        }
        if (!reference_.empty()) {
            const FrameComparison comparison = compare(frame, reference_[index]);
            referenceSigns.push_back(momentSigns(comparison));
            failedReference.push_back(!comparison.passes);
            if (!comparison.passes) {
                ++result.offReference;
                reportArtifact(artifactAt(moment, "software"), frame, reference_[index]);
            }
        }
        ++index;
    });
    const auto biasOf = [this](const std::vector<MomentSigns>& signs) {
        return measureBias(signs, settings_.validation.minBiasBalance, settings_.validation.minBiasLevels);
    };
    // firstSigns is empty only on the first check.
    if (!firstSigns.empty()) {
        const BiasFigures bias = biasOf(firstSigns);
        if (!bias.passes) std::printf("BIAS after pass %d against the first check: %s\n", afterPass, biasText(bias).c_str());
    }
    const BiasFigures bias = biasOf(referenceSigns);
    if (!referenceSigns.empty() && !bias.passes) {
        // The moments that lean with the bias fail against the reference too: drawn again, as
        // they drew, for their pictures.
        std::printf("BIAS after pass %d against the software rasterizer: %s\n", afterPass, biasText(bias).c_str());
        // The second drawing reports moments that passed alone but lean the same way as the bias
        // in its worst channel by at least minBiasBalance. A positive product means the same
        // direction: a lean of -0.3 and a bias of -0.5 give 0.15.
        const int c = bias.worstChannel;
        glPopAttrib();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        if (drawHere) drawHere();
        else glViewport(0, 0, width_, height_);
        index = 0;
        // Drawn from the same reset GL state, so the frames match those of the first drawing and
        // the saved signs and failures still apply by index.
        stepFilmMoments(width_, height_, moments_, [&](const FilmMoment& moment, const Frame& frame) {
            const double lean = referenceSigns[index].balance[c];
            if (!failedReference[index] && lean * bias.balance[c] > 0 &&
                std::fabs(lean) >= settings_.validation.minBiasBalance) {
                ++result.offReference;
                reportArtifact(artifactAt(moment, "software"), frame, reference_[index],
                               "leans with the check's bias, " + biasLevelsText(bias));
            }
            ++index;
        });
    }
    logLine(stressCheckLine(result));
    addToSummary(summary_, result);
    std::string software;
    // 40 moments with 3 off the reference print "37 of 40".
    if (result.offReference >= 0)
        software = "; " + std::to_string(result.moments - result.offReference) + " of " +
                   std::to_string(result.moments) + " match the software rasterizer";
    if (first)
        std::printf("Check after pass %d: %d moments kept for the later checks%s\n", afterPass, result.moments,
                    software.c_str());
    else
        std::printf("Check after pass %d: %d of %d moments byte-equal to the first check's%s\n", afterPass,
                    result.moments - result.changed, result.moments, software.c_str());
    flush();
    return true;
}

// Logs the artifact with its PSNR and off share, then writes the tested frame, the expected one, a
// difference picture taller by the scale's height and, when clumps fail, a crop around the first
// clump. A failed picture write is said once at the end and does not stop the run.
void StressSession::reportArtifact(StressArtifact artifact, const Frame& tested, const Frame& expected,
                                   const std::string& why) {
    const FrameComparison comparison = compare(tested, expected);
    artifact.psnrDb = comparison.psnrDb;
    artifact.offShare = comparison.offShare;
    logLine(stressArtifactLine(artifact));
    const std::string stem = settings_.dir + "/" + picturePrefix_ + "pass" + std::to_string(artifact.afterPass) + "-" +
                             momentName({artifact.scene, artifact.runTimeMs});
    // Compared as text, so only "first-pass" names the pictures after the first check; any other
    // value names them after the software side.
    const bool self = artifact.against == "first-pass";
    bool pictures = writeCompressedPng(stem + "-tested.png", width_, height_, tested);
    // Each write comes before "&& pictures", so it runs even after an earlier write failed, and
    // the first failure is kept.
    pictures = writeCompressedPng(stem + (self ? "-first-pass.png" : "-software.png"), width_, height_, expected) && pictures;
    const std::vector<Clump> clumps = failingClumps(comparison);
    pictures = writeCompressedPng(stem + (self ? "-changed.png" : "-difference.png"), width_,
                                  height_ + kDifferenceScaleHeight,
                                  differencePicture(tested, expected, width_, height_, clumps)) &&
               pictures;
    if (!clumps.empty()) {
        int w = 0, h = 0;
        const Frame crop = clumpPicture(tested, expected, width_, height_, clumps.front(), w, h);
        pictures = writeCompressedPng(stem + "-clump.png", w, h, crop) && pictures;
    }
    // Which criteria it fails; a change since the first check may fail none of them.
    const std::string criteria = !why.empty() ? why
                                 : !comparison.failure.empty() ? comparison.failure
                                                               : "within the validation's criteria";
    std::printf("ARTIFACT after pass %d at %.1f s: scene %d at %d ms %s (PSNR %.1f dB, %.3f%% of pixels off; %s); "
                "pictures %s-*.png\n",
                artifact.afterPass, double(artifact.us) / 1e6, artifact.scene, artifact.runTimeMs,
                self ? "differs from the first check" : "fails against the software rasterizer", artifact.psnrDb,
                artifact.offShare * 100.0, criteria.c_str(), stem.c_str());
    if (!pictures) printError("cannot write the pictures %s-*.png", stem.c_str());
}

// Takes what the sampler has gathered since the last call. Each sample updates the latest sample
// and the summary, and refused readings are counted for each sensor. The load average covers
// samples timed after the pass's start and up to its end.
void StressSession::takeSamples(const StressPass* pass, double* othersPercent) {
    if (!sampler_) return;
    double sum = 0;
    int count = 0;
    sampler_->take([&](const SensorSample& s) {
        copyToStressSample(s, sample_);
        addToSummary(summary_, sample_);
        for (int sensor = 0; sensor < int(Sensor::Count); ++sensor)
            if ((s.refused & (1u << sensor)) != 0) addRefused(summary_, sensorName(Sensor(sensor)), s.refusedValue[sensor]);
        // As the log's reader counts them: the load lines within the pass.
        if (pass != nullptr && s.microseconds > pass->startUs && s.microseconds <= pass->endUs &&
            !std::isnan(s.othersPercent))
            sum += s.othersPercent, ++count;
    });
    // Left as it is when no sample fell within the pass, so the caller's NaN stands.
    if (othersPercent != nullptr && count > 0) *othersPercent = sum / count;
}

void StressSession::logMemory() { logLine("memory " + std::to_string(sinceStart()) + " " + std::to_string(residentKib()) + "\n"); }

int StressSession::finish() {
    // The sampler is stopped first and its remaining samples are taken after, so none is lost and
    // none is logged after the end line.
    if (sampler_ && !sampler_->stop()) printWarning("the sensors' thread did not stop within a second; left behind");
    takeSamples();
    // Whole seconds, cut down: 90.9 s gives 90.
    summary_.seconds = sinceStart() / 1000000;
    // A failed write outranks other stops, and any other stop outranks a run whose time is up.
    summary_.endReason = stressStopReason() == kStopWriteFailed ? "write-failed"
                         : stressStopReason() != 0          ? "stopped"
                                                            : "time-up";
    logLine("end " + std::to_string(sinceStart()) + " " + summary_.endReason + "\n");
    if (sampler_ && sampler_->dropped() > 0) std::printf("%lu sensor samples found no room and were left out\n", sampler_->dropped());
    std::fputs(formatStressSummary(summary_, missing_).c_str(), stdout);
    std::fflush(stdout);
    // Its reason was said when the write failed.
    if (log_->failed()) return 1;
    if (summary_.artifacts > 0) return kStressArtifactStatus;
    return stressFailed(summary_) ? kStressUnstableStatus : 0;
}
