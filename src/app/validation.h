#pragma once
// Validation: film moments drawn by the chosen renderer against the same moments drawn by
// Mesa's llvmpipe in a child process whose environment selects nothing else, compared
// picture by picture.
#include <string>

#include "app/frame_comparison.h"  // ValidationSettings
#include "app/offscreen.h"

// Renders every film moment on the chosen renderer and in the reference child, prints one
// line per moment, writes both pictures and the difference for each failing moment into
// dir. Returns 0 when all pass, 1 when any fails, 2 when either side could not render.
int runValidation(const std::string& dir, const OffscreenSettings& settings, const ValidationSettings& validation);

// Every moment as a PNG file scene<N>-<ms>ms.png in dir. Returns the exit status.
int writeMomentPictures(const std::string& dir, const OffscreenSettings& settings);
