#include "app/validation.h"

#include <cairo.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/progress_line.h"
#include "contract/program_options.h"
#include "contract/renderer_kind.h"
#include "core/identity.h"
#include "core/messages.h"
#include "core/toolkit.h"
#include "core/xml_text.h"
#include "platform/child_pipe.h"
#include "platform/png_file.h"

extern char** environ;

std::string momentName(const FilmMoment& moment) {
    char name[48];
    std::snprintf(name, sizeof name, "scene%d-%06dms", moment.scene, moment.runTimeMs);
    return name;
}

namespace {

bool makeDirectory(const std::string& dir) { return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST; }

// Settings that choose or change the driver, by name or by the start of the name.
const char* const kDriverVariables[] = {"LD_PRELOAD", "LD_LIBRARY_PATH", "LIBGL_DRIVERS_PATH",
                                        "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES",
                                        "__EGL_VENDOR_LIBRARY_DIRS", "GALLIUM_DRIVER"};
const char* const kDriverPrefixes[] = {"LP_",  "MESA_", "GALLIUM_", "LIBGL_",  "__GL", "__EGL", "EGL_", "GBM_",
                                       "VK_",  "ZINK_", "SOFTPIPE_", "DRI_",   "NIR_", "GLSL_", "DOZAR_"};
// The vendor library that holds llvmpipe, where the EGL dispatch looks for it.
const char* const kMesaVendorFiles[] = {"/usr/share/glvnd/egl_vendor.d/50_mesa.json",
                                        "/usr/local/share/glvnd/egl_vendor.d/50_mesa.json",
                                        "/etc/glvnd/egl_vendor.d/50_mesa.json"};

bool selectsDriver(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const char* variable : kDriverVariables)
        if (name == variable) return true;
    for (const char* prefix : kDriverPrefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The child's arguments, built before the fork: nothing but exec happens after it.
struct ReferenceCommand {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

void pointAt(std::vector<std::string>& strings, std::vector<char*>& pointers) {
    for (std::string& s : strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
}

// Starts this program as the reference side; its standard output is the returned pipe.
pid_t startReferenceSide(const OffscreenSettings& settings, const std::string& referencePictures, int& output) {
    ReferenceCommand command;
    command.arguments = {kProgramName,
                         optionArgument(kReferenceSideOption),
                         optionArgument(kSizeOption),
                         std::to_string(settings.width) + "x" + std::to_string(settings.height),
                         optionArgument(kMomentsPerSceneOption),
                         std::to_string(settings.momentsPerScene)};
    if (!referencePictures.empty()) {
        command.arguments.push_back(optionArgument(kPicturesOption));
        command.arguments.push_back(referencePictures);
    }
    std::vector<std::string> current;
    for (char** entry = environ; *entry != nullptr; ++entry) current.push_back(*entry);
    command.environment = referenceEnvironment(current);
    pointAt(command.arguments, command.argv);
    pointAt(command.environment, command.envp);

    std::fflush(nullptr);  // nothing buffered is written twice
    ChildPipe child;
    const ChildStart started = startChildWithPipe(child, false, [&command](int writeEnd) {
        dup2(writeEnd, STDOUT_FILENO);
        close(writeEnd);
        execve("/proc/self/exe", command.argv.data(), command.envp.data());
    });
    if (started != ChildStart::kStarted) return -1;
    output = child.readEnd;
    return child.pid;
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

// The reference child: started before the moments are drawn, read moment by moment.
class ReferenceSide {
public:
    ReferenceSide(const OffscreenSettings& settings, const std::string& referencePictures) {
        child_ = startReferenceSide(settings, referencePictures, output_);
        if (child_ < 0) throw std::runtime_error("cannot start the reference side");
    }
    ~ReferenceSide() { finish(); }

    // Its first line: the renderer it draws with.
    std::string renderer() {
        std::string line;
        uint8_t c = 0;
        while (line.size() < 512 && readAll(output_, &c, 1) && c != '\n') line += char(c);
        if (c != '\n') throw std::runtime_error("the reference side could not draw (see its message above)");
        return line;
    }

    void read(Frame& frame) {
        if (!readAll(output_, frame.data(), frame.size()))
            throw std::runtime_error("the reference side stopped before the last moment");
    }

    // True when it ended well.
    bool finish() {
        if (child_ < 0) return ended_;
        close(output_);
        int status = 0;
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
        ended_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ended_;
    }

private:
    pid_t child_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

bool writeFrame(const std::string& path, int width, int height, const Frame& frame) {
    return writeCompressedPng(path, width, height, frame);
}

std::string psnrText(double psnrDb) {
    if (std::isinf(psnrDb)) return "equal";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f dB", psnrDb);
    return text;
}

// "PSNR 51.2 dB  0.003% off  max 31  clump   0  mean R -0.01 G +0.00 B +0.02"
std::string figuresText(const FrameComparison& result) {
    char text[160];
    std::snprintf(text, sizeof text, "PSNR %9s  %7.3f%% off  max %3d  clump %3d  mean R %+6.2f G %+6.2f B %+6.2f",
                  psnrText(result.psnrDb).c_str(), result.offShare * 100.0, result.largestDelta, result.worstStrength,
                  result.meanSignedDelta[0], result.meanSignedDelta[1], result.meanSignedDelta[2]);
    return text;
}

// "pass", or "FAIL (clump of 40 px ...)": the criteria that failed.
std::string verdictText(const FrameComparison& result) {
    return result.passes ? "pass" : "FAIL (" + result.failure + ")";
}

struct MomentResult {
    FilmMoment moment;
    FrameComparison comparison;
    double seconds;                     // to draw and compare it
    std::vector<std::string> pictures;  // written for a failing moment
};

bool writeJunit(const std::string& path, const std::string& title, const std::vector<MomentResult>& results,
                const BiasFigures& bias, const std::string& thresholds) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    int failures = 0;
    double seconds = 0;
    for (const MomentResult& r : results) {
        failures += r.comparison.passes ? 0 : 1;
        seconds += r.seconds;
    }
    failures += bias.passes ? 0 : 1;
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(file, "<testsuites>\n<testsuite name=\"dozar validation\" tests=\"%zu\" failures=\"%d\" errors=\"0\" "
                       "time=\"%.3f\">\n", results.size() + 1, failures, seconds);
    std::fprintf(file, "  <properties><property name=\"comparison\" value=\"%s\"/><property name=\"thresholds\" "
                       "value=\"%s\"/></properties>\n", xmlText(title).c_str(), xmlText(thresholds).c_str());
    for (const MomentResult& r : results) {
        std::string details = figuresText(r.comparison);
        for (const std::string& picture : r.pictures) details += "\n" + picture;
        std::fprintf(file, "  <testcase classname=\"dozar.validation.scene%d\" name=\"%s\" time=\"%.3f\">\n",
                     r.moment.scene, momentName(r.moment).c_str(), r.seconds);
        if (!r.comparison.passes)
            std::fprintf(file, "    <failure message=\"%s\">%s</failure>\n", xmlText(r.comparison.failure).c_str(),
                         xmlText(details).c_str());
        std::fprintf(file, "    <system-out>%s</system-out>\n  </testcase>\n", xmlText(details).c_str());
    }
    // The run's bias over all its moments, as a case of its own.
    std::fprintf(file, "  <testcase classname=\"dozar.validation\" name=\"bias\" time=\"0\">\n");
    if (!bias.passes) std::fprintf(file, "    <failure message=\"%s\"/>\n", xmlText(biasText(bias)).c_str());
    std::fprintf(file, "    <system-out>%s</system-out>\n  </testcase>\n", xmlText(biasText(bias)).c_str());
    std::fprintf(file, "</testsuite>\n</testsuites>\n");
    return std::fclose(file) == 0;
}

// "  moment 5 of 18" rewritten in place on a terminal.
class MomentProgress {
public:
    explicit MomentProgress(size_t total) : shown_(isatty(STDERR_FILENO) == 1), total_(total) {}
    void show(size_t done) {
        if (!shown_) return;
        std::fprintf(stderr, "\r  moment %zu of %zu ", done + 1, total_);
        std::fflush(stderr);
    }
    void clear() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    bool shown_;
    size_t total_;
};

}  // namespace

FrameComparison compareFrames(const Frame& tested, const Frame& reference, int width, double minPsnrDb,
                              double maxOffShare, int maxClumpLevel) {
    const size_t bytes = std::min(tested.size(), reference.size());
    double squares = 0;
    long long signedSums[3] = {0, 0, 0};
    long long higher[3] = {0, 0, 0}, lower[3] = {0, 0, 0};
    size_t off = 0;
    int largestDelta = 0;
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) {
            const int signedDelta = int(tested[i + c]) - int(reference[i + c]);
            const int delta = std::abs(signedDelta);
            signedSums[c] += signedDelta;
            if (delta <= kOffChannelDelta) {
                higher[c] += signedDelta > 0 ? 1 : 0;
                lower[c] += signedDelta < 0 ? 1 : 0;
            }
            squares += double(delta) * delta;
            largest = std::max(largest, delta);
        }
        if (largest > kOffChannelDelta) ++off;
        largestDelta = std::max(largestDelta, largest);
    }
    const size_t pixels = bytes / 3;
    FrameComparison result{};
    const double meanSquare = bytes > 0 ? squares / double(pixels * 3) : 0;
    result.psnrDb = meanSquare > 0 ? 10.0 * std::log10(255.0 * 255.0 / meanSquare)
                                   : std::numeric_limits<double>::infinity();
    result.offShare = pixels > 0 ? double(off) / double(pixels) : 0;
    result.largestDelta = largestDelta;
    for (size_t c = 0; c < 3; ++c) {
        result.meanSignedDelta[c] = pixels > 0 ? double(signedSums[c]) / double(pixels) : 0;
        const long long both = higher[c] + lower[c];
        result.signBalance[c] = both > 0 ? double(higher[c] - lower[c]) / double(both) : 0;
    }
    if (off > 0 && width > 0 && tested.size() == reference.size())
        result.clumps = findClumps(tested, reference, width, int(pixels / size_t(width)), kOffChannelDelta);
    result.worstStrength = result.clumps.empty() ? 0 : result.clumps.front().strength;
    for (const Clump& clump : result.clumps) result.failingClumps += clump.strength > maxClumpLevel ? 1 : 0;

    std::string& failure = result.failure;
    const auto add = [&failure](const char* text) { failure += (failure.empty() ? "" : "; ") + std::string(text); };
    char text[160];
    if (tested.size() != reference.size()) add("frames of different sizes");
    if (result.psnrDb < minPsnrDb) {
        std::snprintf(text, sizeof text, "PSNR %.1f dB, %.1f dB under %g", result.psnrDb, minPsnrDb - result.psnrDb,
                      minPsnrDb);
        add(text);
    }
    if (result.offShare > maxOffShare) {
        std::snprintf(text, sizeof text, "%.3f%% off, %.1f times %g%%", result.offShare * 100.0,
                      result.offShare / std::max(maxOffShare, 1e-9), maxOffShare * 100.0);
        add(text);
    }
    if (result.worstStrength > maxClumpLevel) {
        const Clump& worst = result.clumps.front();
        std::snprintf(text, sizeof text, "clump of %d px at %d,%d off by %d on average in a block, %d over %d",
                      worst.pixels, (worst.left + worst.right) / 2, (worst.top + worst.bottom) / 2, worst.strength,
                      worst.strength - maxClumpLevel, maxClumpLevel);
        add(text);
    }
    result.passes = failure.empty();
    return result;
}

std::vector<Clump> failingClumps(const FrameComparison& comparison) {
    return {comparison.clumps.begin(), comparison.clumps.begin() + long(comparison.failingClumps)};
}

MomentSigns momentSigns(const FrameComparison& comparison) {
    MomentSigns signs{};
    for (size_t c = 0; c < 3; ++c) {
        signs.meanLevels[c] = comparison.meanSignedDelta[c];
        signs.balance[c] = comparison.signBalance[c];
    }
    return signs;
}

void differenceColour(int delta, uint8_t rgb[3]) {
    constexpr double kGrey = 128;
    if (delta <= 0) {
        rgb[0] = rgb[1] = rgb[2] = uint8_t(kGrey);
    } else if (delta <= kOffChannelDelta) {
        // Grey to blue; the square root makes a difference of 1 or 2 visible.
        const double f = std::sqrt(double(delta) / kOffChannelDelta);
        rgb[0] = uint8_t(std::lround(kGrey * (1 - f)));
        rgb[1] = uint8_t(std::lround(kGrey * (1 - f) + 64 * f));
        rgb[2] = uint8_t(std::lround(kGrey * (1 - f) + 255 * f));
    } else {
        // Yellow just past the threshold to red at 255.
        const double f = double(delta - kOffChannelDelta - 1) / (255 - kOffChannelDelta - 1);
        rgb[0] = 255;
        rgb[1] = uint8_t(std::lround(230 * (1 - f)));
        rgb[2] = 0;
    }
}

namespace {

// An RGB24 cairo surface's pixels as an 8-bit RGB frame; destroys the surface.
Frame surfaceFrame(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    Frame picture(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            uint8_t* out = &picture[(size_t(y) * size_t(width) + size_t(x)) * 3];
            out[0] = uint8_t(row[x] >> 16);
            out[1] = uint8_t(row[x] >> 8);
            out[2] = uint8_t(row[x]);
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

}  // namespace

Frame differencePicture(const Frame& tested, const Frame& reference, int width, int height,
                        const std::vector<Clump>& marked) {
    const int fullHeight = height + kDifferenceScaleHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, fullHeight);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const size_t bytes = std::min({tested.size(), reference.size(), size_t(width) * size_t(height) * 3});
    for (size_t i = 0; i + 2 < bytes; i += 3) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c) largest = std::max(largest, std::abs(int(tested[i + c]) - int(reference[i + c])));
        uint8_t rgb[3];
        differenceColour(largest, rgb);
        const size_t pixel = i / 3;
        auto* out = reinterpret_cast<uint32_t*>(data + size_t(pixel / size_t(width)) * size_t(stride)) + pixel % size_t(width);
        *out = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    }
    cairo_surface_mark_dirty(surface);

    // The scale strip: the two colour ramps with their ends named.
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_rectangle(cr, 0, height, width, kDifferenceScaleHeight);
    cairo_fill(cr);
    const double half = width / 2.0;
    const double rampTop = height + 3, rampHeight = 10;
    struct Ramp {
        double left, right;
        int from, to;
        const char* label;
    };
    const Ramp ramps[] = {{3, half - 3, 1, kOffChannelDelta, "within"}, {half + 3, width - 3.0, kOffChannelDelta + 1, 255, "off"}};
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    for (const Ramp& ramp : ramps) {
        const int steps = std::max(1, int(ramp.right - ramp.left));
        for (int x = 0; x < steps; ++x) {
            uint8_t rgb[3];
            differenceColour(ramp.from + (ramp.to - ramp.from) * x / std::max(1, steps - 1), rgb);
            cairo_set_source_rgb(cr, rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
            cairo_rectangle(cr, ramp.left + x, rampTop, 1, rampHeight);
            cairo_fill(cr);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        const double baseline = height + kDifferenceScaleHeight - 4;
        const std::string from = std::to_string(ramp.from) + " " + ramp.label;
        cairo_move_to(cr, ramp.left, baseline);
        cairo_show_text(cr, from.c_str());
        const std::string to = std::to_string(ramp.to);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, to.c_str(), &extents);
        cairo_move_to(cr, ramp.right - extents.x_advance, baseline);
        cairo_show_text(cr, to.c_str());
    }

    // A magenta box (a colour neither scale uses) a few pixels outside each marked clump.
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    for (const Clump& clump : marked) {
        constexpr double kMargin = 5;
        cairo_rectangle(cr, clump.left - kMargin, clump.top - kMargin, clump.right - clump.left + 1 + 2 * kMargin,
                        clump.bottom - clump.top + 1 + 2 * kMargin);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return surfaceFrame(surface);
}

Frame clumpPicture(const Frame& tested, const Frame& reference, int width, int height, const Clump& clump,
                   int& pictureWidth, int& pictureHeight) {
    // The clump with a margin, at least kClumpCropLeast px a side where the frame has room.
    constexpr int kMargin = 4;
    const auto span = [](int from, int to, int size) {
        from -= kMargin;
        to += kMargin;
        const int grow = std::max(0, kClumpCropLeast - (to - from + 1));
        from -= grow / 2;
        to += grow - grow / 2;
        if (from < 0) to -= from, from = 0;
        if (to >= size) from -= to - size + 1, to = size - 1;
        return std::make_pair(std::max(0, from), std::min(size - 1, to));
    };
    const auto [left, right] = span(clump.left, clump.right, width);
    const auto [top, bottom] = span(clump.top, clump.bottom, height);
    const int cropWidth = right - left + 1, cropHeight = bottom - top + 1;
    const int zoom = std::max(1, std::min(kClumpZoomMost, kClumpCropSize / std::max(cropWidth, cropHeight)));
    constexpr int kGap = 8, kCaption = 18;
    const int panelWidth = cropWidth * zoom, panelHeight = cropHeight * zoom;
    pictureWidth = 2 * panelWidth + kGap;
    pictureHeight = kCaption + panelHeight;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pictureWidth, pictureHeight);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::memset(data, 0x26, size_t(stride) * size_t(pictureHeight));
    const Frame* sides[2] = {&tested, &reference};
    for (int side = 0; side < 2; ++side) {
        const Frame& frame = *sides[side];
        for (int y = 0; y < panelHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + size_t(kCaption + y) * size_t(stride)) +
                        side * (panelWidth + kGap);
            const size_t source = (size_t(top + y / zoom) * size_t(width) + size_t(left)) * 3;
            for (int x = 0; x < panelWidth; ++x) {
                const size_t at = source + size_t(x / zoom) * 3;
                if (at + 2 < frame.size())
                    row[x] = uint32_t(frame[at]) << 16 | uint32_t(frame[at + 1]) << 8 | frame[at + 2];
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 1, 1, 1);
    char caption[96];
    std::snprintf(caption, sizeof caption, "tested  x%d  (%d,%d)", zoom, left, top);
    cairo_move_to(cr, 3, kCaption - 5);
    cairo_show_text(cr, caption);
    cairo_move_to(cr, panelWidth + kGap + 3, kCaption - 5);
    cairo_show_text(cr, "reference");
    cairo_destroy(cr);
    return surfaceFrame(surface);
}

std::vector<std::string> referenceEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> kept;
    for (const std::string& entry : environment)
        if (!selectsDriver(entry)) kept.push_back(entry);
    kept.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    kept.push_back("GALLIUM_DRIVER=llvmpipe");
    for (const char* file : kMesaVendorFiles) {
        if (access(file, R_OK) == 0) {
            kept.push_back(std::string("__EGL_VENDOR_LIBRARY_FILENAMES=") + file);
            break;
        }
    }
    return kept;
}

std::vector<Frame> referenceFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                   size_t momentCount, std::string& error) {
    try {
        ReferenceSide reference(settings, referencePictures);
        const std::string renderer = reference.renderer();
        if (renderer.find("llvmpipe") == std::string::npos)
            throw std::runtime_error("the reference side drew with '" + renderer + "', not llvmpipe");
        std::vector<Frame> frames(momentCount, Frame(size_t(settings.width) * size_t(settings.height) * 3));
        for (Frame& frame : frames) reference.read(frame);
        if (!reference.finish()) throw std::runtime_error("the reference side ended with a failure");
        return frames;
    } catch (const std::exception& failure) {
        error = failure.what();
        return {};
    }
}

int writeSoftwareMoments(const OffscreenSettings& settings) {
    try {
        OffscreenContext context(settings.width, settings.height, kSurfaceless);
        std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        bool written = std::fflush(stdout) == 0;
        renderFilmMoments(settings.width, settings.height, filmMoments(settings.momentsPerScene),
                          [&](const FilmMoment&, const Frame& frame) {
                              written = written && std::fwrite(frame.data(), 1, frame.size(), stdout) == frame.size();
                          });
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        printError("the reference side failed: %s", error.what());
        return 1;
    }
}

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
                              if (progress.due(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()))
                                  progress.show("moment %zu of %zu", done + 1, moments.size());
                              ++done;
                              // One line for a folder that takes no pictures, not one a picture.
                              if (!written) return;
                              const std::string path = dir + "/" + momentName(moment) + ".png";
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

int runValidation(const std::string& dir, const OffscreenSettings& settings, const ValidationSettings& validation) {
    if (!makeDirectory(dir)) {
        printError("cannot make %s", dir.c_str());
        return 2;
    }
    const std::vector<FilmMoment> moments = filmMoments(settings.momentsPerScene);
    std::vector<MomentResult> results;
    results.reserve(moments.size());
    char thresholds[256];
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
        if (referenceRenderer.find("llvmpipe") == std::string::npos)
            throw std::runtime_error("the reference side drew with '" + referenceRenderer + "', not llvmpipe");
        title = tested + " (" + context.platform() + ", " + context.surfaceName() + ") against " + referenceRenderer +
                " (reference)";
        std::printf("Validating %s at %d x %d, %zu moments\n", title.c_str(), settings.width, settings.height,
                    moments.size());
        if (tested == referenceRenderer)
            std::printf("Self-check only: both sides draw with %s, so this checks the program and the stepping, "
                        "not a driver\n", tested.c_str());
        else if (isSoftwareRenderer(tested))
            printWarning("the tested renderer '%s' is a software rasterizer, not a graphics "
                         "driver", tested.c_str());
        std::fflush(stdout);

        MomentProgress progress(moments.size());
        progress.show(0);
        Frame software(size_t(settings.width) * size_t(settings.height) * 3);
        bool picturesFailed = false;
        auto started = std::chrono::steady_clock::now();
        renderFilmMoments(settings.width, settings.height, moments, [&](const FilmMoment& moment, const Frame& frame) {
            reference.read(software);
            MomentResult result{moment,
                                compareFrames(frame, software, settings.width, validation.minPsnrDb,
                                              validation.maxOffShare, validation.maxClumpLevel),
                                0, {}};
            progress.clear();
            std::printf("scene %d %7d ms  %s  %s\n", moment.scene, moment.runTimeMs,
                        figuresText(result.comparison).c_str(), verdictText(result.comparison).c_str());
            if (!result.comparison.passes) {
                const std::string stem = dir + "/" + momentName(moment);
                result.pictures = {stem + "-tested.png", stem + "-reference.png", stem + "-difference.png"};
                errno = 0;
                bool written = writeFrame(result.pictures[0], settings.width, settings.height, frame);
                written = writeFrame(result.pictures[1], settings.width, settings.height, software) && written;
                const std::vector<Clump> failing = failingClumps(result.comparison);
                written = writeFrame(result.pictures[2], settings.width, settings.height + kDifferenceScaleHeight,
                                     differencePicture(frame, software, settings.width, settings.height, failing)) &&
                          written;
                if (!failing.empty()) {
                    // The worst clump up close, tested beside reference.
                    result.pictures.push_back(stem + "-clump.png");
                    int w = 0, h = 0;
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
            result.seconds = std::chrono::duration<double>(now - started).count();
            started = now;
            results.push_back(result);
            std::fflush(stdout);
            if (results.size() < moments.size()) progress.show(results.size());
        });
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
    const BiasFigures bias = measureBias(signs, validation.minBiasBalance, validation.minBiasLevels);
    std::printf("Run %s  %s\n", biasText(bias).c_str(),
                !bias.tested ? "not tested (too few moments)"
                : bias.passes ? "pass"
                              : ("FAIL (a steady bias of " + biasLevelsText(bias) + ")").c_str());
    std::printf("%ld of %zu moments pass, the run's bias %s (%s)\n", long(moments.size()) - failed, moments.size(),
                bias.passes ? "passes" : "fails", thresholds);
    errno = 0;
    if (!validation.junitPath.empty() && !writeJunit(validation.junitPath, title, results, bias, thresholds)) {
        printError("cannot write %s: %s", validation.junitPath.c_str(), std::strerror(errno ? errno : EIO));
        return 2;
    }
    return failed == 0 && bias.passes ? 0 : 1;
}
