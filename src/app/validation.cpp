#include "app/validation.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/gl.h"
#include "platform/png_file.h"

namespace {

bool makeDirectory(const std::string& dir) { return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST; }

std::string sizeArgument(const OffscreenSettings& settings) {
    return std::to_string(settings.width) + "x" + std::to_string(settings.height);
}

// Starts this program as the software side; its standard output is the returned pipe.
pid_t startSoftwareSide(const OffscreenSettings& settings, const std::string& referencePictures, int& output) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const std::string size = sizeArgument(settings);
    std::fflush(nullptr);  // nothing buffered is written twice
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        if (referencePictures.empty())
            execl("/proc/self/exe", "dozar", "--software-moments", "--size", size.c_str(), static_cast<char*>(nullptr));
        else
            execl("/proc/self/exe", "dozar", "--software-moments", "--size", size.c_str(), "--pictures",
                  referencePictures.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return -1;
    }
    output = pipeEnds[0];
    return child;
}

bool readAll(int fd, uint8_t* into, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

}  // namespace

std::vector<Frame> softwareFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                  size_t momentCount) {
    int output = -1;
    const pid_t child = startSoftwareSide(settings, referencePictures, output);
    if (child < 0) return {};
    std::vector<Frame> frames(momentCount, Frame(size_t(settings.width) * size_t(settings.height) * 3));
    bool complete = true;
    for (Frame& frame : frames) complete = complete && readAll(output, frame.data(), frame.size());
    close(output);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return frames;
}

namespace {

bool writeFrame(const std::string& path, const OffscreenSettings& settings, const Frame& frame) {
    return writeCompressedPng(path, settings.width, settings.height, frame);
}

}  // namespace

std::string momentName(const FilmMoment& moment) {
    char name[48];
    std::snprintf(name, sizeof name, "scene%d-%06dms", moment.scene, moment.runTimeMs);
    return name;
}

FrameComparison compareFrames(const Frame& tested, const Frame& reference) {
    const size_t bytes = std::min(tested.size(), reference.size());
    double squares = 0;
    size_t off = 0;
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(tested[i + c]) - int(reference[i + c]));
            squares += double(delta) * delta;
            largest = std::max(largest, delta);
        }
        if (largest > kOffChannelDelta) ++off;
    }
    const size_t pixels = bytes / 3;
    FrameComparison result{};
    const double meanSquare = bytes > 0 ? squares / double(pixels * 3) : 0;
    result.psnrDb = meanSquare > 0 ? 10.0 * std::log10(255.0 * 255.0 / meanSquare)
                                   : std::numeric_limits<double>::infinity();
    result.offShare = pixels > 0 ? double(off) / double(pixels) : 0;
    result.passes = tested.size() == reference.size() && result.psnrDb >= kMinPsnrDb && result.offShare <= kMaxOffShare;
    return result;
}

Frame differencePicture(const Frame& tested, const Frame& reference) {
    const size_t bytes = std::min(tested.size(), reference.size());
    Frame difference(bytes, 0);
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        int sum = 0;
        for (size_t c = 0; c < 3; ++c) {
            largest = std::max(largest, std::abs(int(tested[i + c]) - int(reference[i + c])));
            sum += reference[i + c];
        }
        const uint8_t grey = uint8_t(sum / 12);  // the reference at a quarter of its brightness
        if (largest > kOffChannelDelta) {
            difference[i] = uint8_t(128 + largest / 2);
            difference[i + 1] = difference[i + 2] = grey;
        } else {
            difference[i] = difference[i + 1] = difference[i + 2] = uint8_t(std::min(255, grey + largest * 4));
        }
    }
    return difference;
}

int writeSoftwareMoments(const OffscreenSettings& settings) {
    try {
        OffscreenContext context(settings.width, settings.height, kSurfaceless);
        bool written = true;
        renderFilmMoments(settings.width, settings.height, filmMoments(), [&](const FilmMoment&, const Frame& frame) {
            written = written && std::fwrite(frame.data(), 1, frame.size(), stdout) == frame.size();
        });
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dozar: software side failed: %s\n", error.what());
        return 1;
    }
}

int writeMomentPictures(const std::string& dir, const OffscreenSettings& settings) {
    if (!makeDirectory(dir)) {
        std::fprintf(stderr, "dozar: cannot make %s\n", dir.c_str());
        return 1;
    }
    try {
        OffscreenContext context(settings.width, settings.height, settings.device);
        bool written = true;
        renderFilmMoments(settings.width, settings.height, filmMoments(), [&](const FilmMoment& moment, const Frame& frame) {
            const std::string path = dir + "/" + momentName(moment) + ".png";
            if (!writeFrame(path, settings, frame)) {
                std::fprintf(stderr, "dozar: cannot write %s\n", path.c_str());
                written = false;
            }
        });
        return written ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dozar: %s\n", error.what());
        return 1;
    }
}

int runValidation(const std::string& dir, const OffscreenSettings& settings, const std::string& referencePictures) {
    if (!makeDirectory(dir)) {
        std::fprintf(stderr, "dozar: cannot make %s\n", dir.c_str());
        return 2;
    }
    const std::vector<FilmMoment> moments = filmMoments();
    const std::vector<Frame> reference = softwareFrames(settings, referencePictures, moments.size());
    if (reference.empty()) {
        std::fprintf(stderr, "dozar: the software side drew no frames\n");
        return 2;
    }
    int failed = 0;
    try {
        OffscreenContext context(settings.width, settings.height, settings.device);
        std::printf("Validating %s (%s) against the software rasterizer at %d x %d\n",
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)), context.platform().c_str(),
                    settings.width, settings.height);
        size_t index = 0;
        renderFilmMoments(settings.width, settings.height, moments, [&](const FilmMoment& moment, const Frame& frame) {
            const Frame& software = reference[index++];
            const FrameComparison result = compareFrames(frame, software);
            char psnr[16] = "equal";
            if (!std::isinf(result.psnrDb)) std::snprintf(psnr, sizeof psnr, "%.1f dB", result.psnrDb);
            std::printf("scene %d %7d ms  PSNR %9s  %6.3f%% off  %s\n", moment.scene, moment.runTimeMs, psnr,
                        result.offShare * 100.0, result.passes ? "pass" : "FAIL");
            if (result.passes) return;
            ++failed;
            const std::string stem = dir + "/" + momentName(moment);
            bool written = writeFrame(stem + "-tested.png", settings, frame);
            written = writeFrame(stem + "-software.png", settings, software) && written;
            written = writeFrame(stem + "-difference.png", settings, differencePicture(frame, software)) && written;
            if (!written) std::fprintf(stderr, "dozar: cannot write the pictures of %s\n", stem.c_str());
        });
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dozar: %s\n", error.what());
        return 2;
    }
    std::printf("%d of %zu moments pass (PSNR >= %.0f dB, at most %.0f%% of pixels off by more than %d)\n",
                int(moments.size()) - failed, moments.size(), kMinPsnrDb, kMaxOffShare * 100.0, kOffChannelDelta);
    return failed == 0 ? 0 : 1;
}
