#pragma once
// The frame log the program writes when DOZAR_FRAME_LOG names a file (core/frame_log.h), and
// its reader.
//
// File format, version 1 (text, one item per line):
//   dozar-frame-log 1
//   vendor <GL_VENDOR>
//   renderer <GL_RENDERER>
//   version <GL_VERSION>
//   window <width> <height>
//   swap-control <extension found, or none>
//   swap-interval-0 <yes|no>
//   length <microseconds from the run's start to its end or abort>
//   status <complete|aborted|overflow>
//   frames <count>
//   then one line per frame: <microseconds since the run's start> <scene 1..9>
#include "contract/renderer_kind.h"  // isSoftwareRenderer, for the results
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

