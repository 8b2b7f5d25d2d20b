#pragma once
// Validation's reference side: this program again as a child process, in an environment
// that selects nothing but Mesa's llvmpipe, drawing the same film moments and sending them
// back raw through a pipe.
#include <sys/types.h>

#include <string>
#include <vector>

#include "app/offscreen.h"

// The environment the reference side runs with: this one without whatever selects or
// changes a driver (preloads, library paths, Mesa's and the vendor libraries' settings),
// with llvmpipe asked for. Each entry NAME=VALUE.
std::vector<std::string> referenceEnvironment(const std::vector<std::string>& environment);

// The reference child: started before the moments are drawn, read moment by moment.
class ReferenceSide {
public:
    ReferenceSide(const OffscreenSettings& settings, const std::string& referencePictures);
    ~ReferenceSide() { finish(); }
    ReferenceSide(const ReferenceSide&) = delete;
    ReferenceSide& operator=(const ReferenceSide&) = delete;

    // Its first line: the renderer it draws with.
    std::string renderer();
    void read(Frame& frame);
    // True when it ended well.
    bool finish();

private:
    pid_t child_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

// Every moment's frame (settings.momentsPerScene a scene) drawn by the reference child, in
// order, for checks that draw their own moments later; empty with error set when it failed.
std::vector<Frame> referenceFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                   size_t momentCount, std::string& error);

// The reference side: its renderer on one line, then every moment's frame, in order, as
// raw RGB on standard output.
int writeSoftwareMoments(const OffscreenSettings& settings);
