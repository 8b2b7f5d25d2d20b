#pragma once
// Reads the frame log the program writes when DOZAR_FRAME_LOG names a file.
#include "core/renderer_kind.h"  // isSoftwareRenderer, for the results
#include <string>
#include <vector>

struct FrameStamp {
    long microseconds;  // since the run's start, when the frame was presented
    int scene;          // 1..9
};

struct FrameLogFile {
    int version = 0;
    std::string vendor, renderer, glVersion;
    int width = 0, height = 0;
    std::string swapControl;  // the extension found, or "none"
    bool intervalZeroSet = false;
    long lengthMicroseconds = 0;  // the run's own length, start to end or abort
    std::string status;       // complete, aborted or overflow
    std::vector<FrameStamp> frames;
};

// Parses the text of a frame log; on anything else returns false with the reason in error.
bool parseFrameLog(const std::string& text, FrameLogFile& log, std::string& error);

