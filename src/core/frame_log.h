#pragma once
// The optional frame log: with DOZAR_FRAME_LOG naming a file, every counted frame of a
// benchmark run is stamped into memory reserved at start-up, and the file is written when
// the run ends or is aborted. While the film plays it neither allocates nor does I/O.
// The file's format: contract/frame_log_file.h.

#include <cstdint>

// Reads DOZAR_FRAME_LOG once; reserves the entries when it names a file.
void openFrameLogFromEnvironment();
// Same with an explicit path; nullptr or "" switches the log off.
void openFrameLog(const char* path);
// Stamps the runs into the reserved entries without writing a file (stress runs read them).
// A path opened already keeps its file.
void keepFrameLogInMemory();
bool frameLogOn();

// Start-up facts for the header; the GL strings need the window's context current.
void frameLogQueryRenderer();
void frameLogSetRenderer(const char* vendor, const char* renderer, const char* version);
void frameLogSetSwapControl(const char* extension, bool intervalZeroSet);

// Hooks: the run's clock starts, a counted frame was just presented, the run ended.
void frameLogRunStarted();
void frameLogFrame(int scene);
void frameLogRunEnded(bool aborted, int width, int height);

struct FrameLogEntry {
    std::uint32_t microseconds;  // since the run's start; wraps after 71 minutes
    std::uint32_t scene;
};

// The entries of the run in progress, or of the last one to end until the next starts.
const FrameLogEntry* frameLogEntries();
long frameLogEntryCount();
// Frames of that run that found no room among the entries.
long frameLogLostCount();
