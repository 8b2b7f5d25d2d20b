#pragma once
// What validation says of its moments: a moment's figures and verdict on one line, and the
// JUnit XML report, one test case a moment and one for the run's bias.
#include <string>
#include <vector>

#include "app/frame_comparison.h"

struct MomentResult {
    FilmMoment moment;
    FrameComparison comparison;
    double seconds;                     // to draw and compare it
    std::vector<std::string> pictures;  // written for a failing moment
};

// "PSNR 51.2 dB  0.003% off  max 31  clump   0  mean R -0.01 G +0.00 B +0.02"
std::string figuresText(const FrameComparison& result);

// "pass", or "FAIL (clump of 40 px ...)": the criteria that failed.
std::string verdictText(const FrameComparison& result);

// False when the file cannot be written (errno says why).
bool writeJunit(const std::string& path, const std::string& title, const std::vector<MomentResult>& results,
                const BiasFigures& bias, const std::string& thresholds);
