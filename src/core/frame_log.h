#pragma once
// The optional frame log: with DOZAR_FRAME_LOG naming a file, every counted frame of a
// benchmark run is stamped into memory reserved at start-up, and the file is written when
// the run ends or is aborted. While the film plays it neither allocates nor does I/O.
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

// Reads DOZAR_FRAME_LOG once; reserves the entries when it names a file.
void openFrameLogFromEnvironment();
// Same with an explicit path; nullptr or "" switches the log off.
void openFrameLog(const char* path);
bool frameLogOn();

// Start-up facts for the header; the GL strings need the window's context current.
void frameLogQueryRenderer();
void frameLogSetRenderer(const char* vendor, const char* renderer, const char* version);
void frameLogSetSwapControl(const char* extension, bool intervalZeroSet);

// Hooks: the run's clock starts, a counted frame was just presented, the run ended.
void frameLogRunStarted();
void frameLogFrame(int scene);
void frameLogRunEnded(bool aborted, int width, int height);

// Entries stamped since the run started.
long frameLogEntryCount();
