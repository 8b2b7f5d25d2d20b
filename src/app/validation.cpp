/*
 * Draws the film's moments in an offscreen context and either saves each as a picture or checks
 * each against the reference side. writeMomentPictures only writes one PNG per moment.
 * runValidation starts the tested context and then the reference side, whose renderer must be
 * llvmpipe. For each moment drawn, it reads the reference's frame, compares the two, prints a line
 * and, when the moment fails, writes pictures of it. After the last moment it measures the run's
 * bias across all moments, prints the totals and can write a JUnit file.
 */
#include "app/validation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/difference_picture.h"
#include "app/progress_line.h"
#include "app/reference_side.h"
#include "app/validation_report.h"
#include "contract/renderer_kind.h"
#include "core/messages.h"
#include "core/toolkit.h"
#include "platform/png_file.h"

namespace {

// An existing directory counts as made; the mode is narrowed by the process's umask.
bool makeDirectory(const std::string& dir) { return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST; }

bool writeFrame(const std::string& path, int width, int height, const Frame& frame) {
    return writeCompressedPng(path, width, height, frame);
}

// "  moment 5 of 18" rewritten in place on a terminal.
class MomentProgress {
public:
    // Progress is shown only when stderr is a terminal, so that output sent to a file gets no
    // carriage returns.
    explicit MomentProgress(size_t total) : shown_(isatty(STDERR_FILENO) == 1), total_(total) {}
    void show(size_t done) {
        if (!shown_) return;
        // The count is the moment being drawn, counted from 1: show(0) prints "moment 1 of 18"
        // when there are 18 moments.
        std::fprintf(stderr, "\r  moment %zu of %zu ", done + 1, total_);
        std::fflush(stderr);
    }
    void clear() {
        // Carriage return and erase to the line's end, so that the next line printed starts on a
        // clean line.
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    bool shown_;
    size_t total_;
};

}  // namespace

// Returns 0 when every picture was written, and 1 when the directory, the context or any picture
// failed.
int writeMomentPictures(const std::string& dir, const OffscreenSettings& settings) {
    if (!makeDirectory(dir)) {
        printError("cannot make %s", dir.c_str());
        return 1;
    }
    try {
        OffscreenContext context(settings.width, settings.height, settings.device, settings.surface);
        bool written = true;
        const std::vector<FilmMoment> moments = filmMoments(settings.momentsPerScene);
        ProgressLine progress;
        size_t done = 0;
        renderFilmMoments(settings.width, settings.height, moments,
                          [&](const FilmMoment& moment, const Frame& frame) {
                              const auto now = std::chrono::steady_clock::now().time_since_epoch();
                              // Progress is shown only when progress.due says it is time, given
                              // the steady clock's milliseconds.
                              if (progress.due(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()))
                                  progress.show("moment %zu of %zu", done + 1, moments.size());
                              ++done;
                              // One line for a folder that takes no pictures, not one a picture.
                              if (!written) return;
                              const std::string path = dir + "/" + momentName(moment) + ".png";
                              // errno is cleared first so that a failed write that sets no errno
                              // is reported as EIO, not as an earlier error.
                              errno = 0;
                              if (!writeFrame(path, settings.width, settings.height, frame)) {
                                  progress.clear();
                                  printError("cannot write %s: %s", path.c_str(), std::strerror(errno ? errno : EIO));
                                  written = false;
                              }
                          });
        progress.clear();
        return written ? 0 : 1;
    } catch (const std::exception& error) {
        printError("%s", error.what());
        return 1;
    }
}

// Returns 0 when every moment and the run's bias pass, 1 when any of them fails, and 2 when the
// run could not be done (directory, context, reference side, its renderer, its end, or the JUnit
// file).
int runValidation(const std::string& dir, const OffscreenSettings& settings, const ValidationSettings& validation) {
    if (!makeDirectory(dir)) {
        printError("cannot make %s", dir.c_str());
        return 2;
    }
    const std::vector<FilmMoment> moments = filmMoments(settings.momentsPerScene);
    std::vector<MomentResult> results;
    results.reserve(moments.size());
    char thresholds[256];
    // The thresholds text is built once and then used in the summary line and in the JUnit file.
    std::snprintf(thresholds, sizeof thresholds,
                  "PSNR >= %g dB, at most %g%% of pixels off by more than %d, no clump off by more than %d "
                  "in a %d x %d block; "
                  "no bias of %g levels or more with a balance of %g or more",
                  validation.minPsnrDb, validation.maxOffShare * 100.0, kOffChannelDelta, validation.maxClumpLevel, kClumpBlock, kClumpBlock,
                  validation.minBiasLevels, validation.minBiasBalance);
    std::string title;
    try {
        OffscreenContext context(settings.width, settings.height, settings.device, settings.surface);
        const std::string tested = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        ReferenceSide reference(settings, validation.referencePictures);
        const std::string referenceRenderer = reference.renderer();
        // Any other reference renderer throws, and the catch below turns that into status 2.
        if (referenceRenderer.find("llvmpipe") == std::string::npos)
            throw std::runtime_error("the reference side drew with '" + referenceRenderer + "', not llvmpipe");
        title = tested + " (" + context.platform() + ", " + context.surfaceName() + ") against " + referenceRenderer +
                " (reference)";
        std::printf("Validating %s at %d x %d, %zu moments\n", title.c_str(), settings.width, settings.height,
                    moments.size());
        // When both sides report the same renderer, the comparison cannot tell a driver's faults
        // apart from the reference's.
        if (tested == referenceRenderer)
            std::printf("Self-check only: both sides draw with %s, so this checks the program and the stepping, "
                        "not a driver\n", tested.c_str());
        else if (isSoftwareRenderer(tested))
            printWarning("the tested renderer '%s' is a software rasterizer, not a graphics "
                         "driver", tested.c_str());
        std::fflush(stdout);

        MomentProgress progress(moments.size());
        progress.show(0);
        // One RGB buffer for the reference's frames, reused for every moment; its size is computed
        // in size_t, so 1920 x 1080 gives 6220800 bytes without int overflow.
        Frame software(size_t(settings.width) * size_t(settings.height) * 3);
        bool picturesFailed = false;
        auto started = std::chrono::steady_clock::now();
        renderFilmMoments(settings.width, settings.height, moments, [&](const FilmMoment& moment, const Frame& frame) {
            // Called once per moment drawn, in drawing order, so that the frame read belongs to
            // the same moment as the frame being drawn.
            reference.read(software);
            MomentResult result{moment,
                                compareFrames(frame, software, settings.width, validation.minPsnrDb,
                                              validation.maxOffShare, validation.maxClumpLevel),
                                0, {}};
            // The progress text is erased before the result line, so that the line does not start
            // after the progress text.
            progress.clear();
            std::printf("scene %d %7d ms  %s  %s\n", moment.scene, moment.runTimeMs,
                        figuresText(result.comparison).c_str(), verdictText(result.comparison).c_str());
            if (!result.comparison.passes) {
                const std::string stem = dir + "/" + momentName(moment);
                result.pictures = {stem + "-tested.png", stem + "-reference.png", stem + "-difference.png"};
                errno = 0;
                // Each write is made first and only then and-ed with written, so that a failed
                // picture does not skip the ones after it.
                bool written = writeFrame(result.pictures[0], settings.width, settings.height, frame);
                written = writeFrame(result.pictures[1], settings.width, settings.height, software) && written;
                const std::vector<Clump> failing = failingClumps(result.comparison);
                // The difference picture is kDifferenceScaleHeight rows taller than the frame.
                written = writeFrame(result.pictures[2], settings.width, settings.height + kDifferenceScaleHeight,
                                     differencePicture(frame, software, settings.width, settings.height, failing)) &&
                          written;
                if (!failing.empty()) {
                    // The worst clump up close, tested beside reference.
                    result.pictures.push_back(stem + "-clump.png");
                    int w = 0, h = 0;
                    // clumpPicture sets w and h to the crop's size, which the write below uses.
                    const Frame crop = clumpPicture(frame, software, settings.width, settings.height, failing.front(), w, h);
                    written = writeFrame(result.pictures.back(), w, h, crop) && written;
                }
                // The report lists only pictures that are there; the line is said once.
                if (!written) {
                    if (!picturesFailed)
                        printError("cannot write the pictures of %s: %s", stem.c_str(), std::strerror(errno ? errno : EIO));
                    picturesFailed = true;
                    result.pictures.clear();
                }
            }
            const auto now = std::chrono::steady_clock::now();
            // The time since the previous moment's end (or, for the first moment, since before
            // drawing began), so comparing and writing pictures are counted too.
            result.seconds = std::chrono::duration<double>(now - started).count();
            started = now;
            results.push_back(result);
            std::fflush(stdout);
            // No progress is shown after the last moment, so that nothing is left on the line.
            if (results.size() < moments.size()) progress.show(results.size());
        });
        // Checked only after every moment is drawn; a failure here also makes the status 2, even
        // when every comparison passed.
        if (!reference.finish()) throw std::runtime_error("the reference side ended with a failure");
    } catch (const std::exception& error) {
        std::fflush(stdout);
        printError("%s", error.what());
        return 2;
    }
    const long failed = std::count_if(results.begin(), results.end(), [](const MomentResult& r) {
        return !r.comparison.passes;
    });
    std::vector<MomentSigns> signs;
    for (const MomentResult& r : results) signs.push_back(momentSigns(r.comparison));
    // The bias is measured from every moment's signs together, so a small lean shared by many
    // moments can fail the run when no single moment fails.
    const BiasFigures bias = measureBias(signs, validation.minBiasBalance, validation.minBiasLevels);
    std::printf("Run %s  %s\n", biasText(bias).c_str(),
                !bias.tested ? "not tested (too few moments)"
                : bias.passes ? "pass"
                              : ("FAIL (a steady bias of " + biasLevelsText(bias) + ")").c_str());
    std::printf("%ld of %zu moments pass, the run's bias %s (%s)\n", long(moments.size()) - failed, moments.size(),
                bias.passes ? "passes" : "fails", thresholds);
    // errno is cleared for the same reason as before a picture write.
    errno = 0;
    if (!validation.junitPath.empty() && !writeJunit(validation.junitPath, title, results, bias, thresholds)) {
        printError("cannot write %s: %s", validation.junitPath.c_str(), std::strerror(errno ? errno : EIO));
        return 2;
    }
    return failed == 0 && bias.passes ? 0 : 1;
}
