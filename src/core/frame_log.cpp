/*
 * Records one entry per frame, holding its microseconds since the run started and its scene, into
 * a large anonymous mapping held in one file-wide FrameLog, and writes the entries as a text file
 * when the run ends. openFrameLog (from an environment variable or a path) or keepFrameLogInMemory
 * turns recording on, and the renderer and swap-control setters fill the header.
 * frameLogRunStarted resets the count and start time, frameLogFrame appends, and frameLogRunEnded
 * writes the file only when a path was given. The accessors at the end let callers read the
 * entries in memory.
 */
#include "core/frame_log.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "contract/runner_contract.h"
#include "core/toolkit.h"
#include "platform/clock.h"

namespace {

using Entry = FrameLogEntry;

// Address space for 16 Mi frames (128 MiB): about 150 000 frames per second over the
// film. Pages are only backed once touched; the first 1 Mi entries (8 MiB, about 9 700
// frames per second over the film) are touched at start-up so that a run does not fault.
constexpr long kCapacity = 16L * 1024 * 1024;
// Touching these pages up front means the first million frames are written without page faults.
constexpr long kTouchedAtStart = 1024L * 1024;

// on says frames are being recorded; a non-empty path is where frameLogRunEnded writes them.
struct FrameLog {
    std::string path;
    Entry* entries = nullptr;
    bool on = false;
    long count = 0;
    long lost = 0;
    long long startUs = 0;
    std::string vendor = "unknown", renderer = "unknown", version = "unknown";
    std::string swapControl = "none";
    bool intervalZeroSet = false;
};

FrameLog frameLog;

std::string orUnknown(const char* text) { return text != nullptr && *text != '\0' ? text : "unknown"; }

bool writeLog(const std::string& path, const char* status, int width, int height, long long lengthUs) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    bool ok = std::fprintf(file,
                           "%s %d\nvendor %s\nrenderer %s\nversion %s\nwindow %d %d\n"
                           "swap-control %s\nswap-interval-0 %s\nlength %lld\nstatus %s\nframes %ld\n",
                           kFrameLogMagic, kFrameLogVersion, frameLog.vendor.c_str(), frameLog.renderer.c_str(), frameLog.version.c_str(), width,
                           height, frameLog.swapControl.c_str(), frameLog.intervalZeroSet ? "yes" : "no", lengthUs, status,
                           frameLog.count) >= 0;
    // ok turns false at the first failed write, which stops the loop; fclose's result is still
    // checked, so a failure when the file is flushed also counts.
    for (long i = 0; i < frameLog.count && ok; ++i)
        ok = std::fprintf(file, "%u %u\n", frameLog.entries[i].microseconds, frameLog.entries[i].scene) >= 0;
    return std::fclose(file) == 0 && ok;
}

void reserveEntries() {
    frameLog.on = true;
    // The mapping is made once and kept for the life of the process, so a later openFrameLog or
    // keepFrameLogInMemory reuses it.
    if (frameLog.entries != nullptr) return;
    void* space = mmap(nullptr, size_t(kCapacity) * sizeof(Entry), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (space == MAP_FAILED) {
        std::fprintf(stderr, "Cannot reserve memory for the frame log; no frame log is written\n");
        // With the path cleared and on false, every later recording and writing call does nothing.
        frameLog.path.clear();
        frameLog.on = false;
        return;
    }
    frameLog.entries = static_cast<Entry*>(space);
    std::memset(space, 0, size_t(kTouchedAtStart) * sizeof(Entry));
}

}  // namespace

void openFrameLogFromEnvironment() { openFrameLog(std::getenv(kFrameLogVariable)); }

void openFrameLog(const char* path) {
    // Resetting the struct would drop the pointer to the mapping, so the pointer is saved and put
    // back.
    Entry* const reserved = frameLog.entries;
    frameLog = FrameLog();
    frameLog.entries = reserved;
    frameLog.path = path != nullptr ? path : "";
    if (!frameLog.path.empty()) reserveEntries();
}

void keepFrameLogInMemory() {
    // Records without a path, so frames stay in memory for frameLogEntries and no file is written.
    if (!frameLogOn()) reserveEntries();
}

bool frameLogOn() { return frameLog.on; }

void frameLogQueryRenderer() {
    if (!frameLogOn()) return;
    frameLogSetRenderer(reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                        reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}

void frameLogSetRenderer(const char* vendor, const char* renderer, const char* version) {
    frameLog.vendor = orUnknown(vendor);
    frameLog.renderer = orUnknown(renderer);
    frameLog.version = orUnknown(version);
}

void frameLogSetSwapControl(const char* extension, bool intervalZeroSet) {
    frameLog.swapControl = orUnknown(extension);
    // A null extension reads as none, and an empty one as unknown.
    if (extension == nullptr) frameLog.swapControl = "none";
    frameLog.intervalZeroSet = intervalZeroSet;
}

void frameLogRunStarted() {
    if (!frameLogOn()) return;
    frameLog.count = 0;
    frameLog.lost = 0;
    frameLog.startUs = elapsedMicroseconds();
}

void frameLogFrame(int scene) {
    if (!frameLogOn()) return;
    if (frameLog.count >= kCapacity) {
        ++frameLog.lost;
        return;
    }
    // Offsets are stored as 32-bit microseconds, which covers about 71 minutes from the run's
    // start.
    frameLog.entries[frameLog.count++] = {std::uint32_t(elapsedMicroseconds() - frameLog.startUs),
                                          std::uint32_t(scene)};
}

void frameLogRunEnded(bool aborted, int width, int height) {
    if (!frameLogOn() || frameLog.path.empty()) return;
    const long long lengthUs = elapsedMicroseconds() - frameLog.startUs;
    // overflow is reported over aborted whenever frames were lost.
    const char* status = frameLog.lost > 0 ? "overflow" : aborted ? "aborted" : "complete";
    if (!writeLog(frameLog.path, status, width, height, lengthUs))
        std::fprintf(stderr, "There was an error writing the frame log %s\n", frameLog.path.c_str());
}

const FrameLogEntry* frameLogEntries() { return frameLog.entries; }
long frameLogEntryCount() { return frameLog.count; }
long frameLogLostCount() { return frameLog.lost; }
