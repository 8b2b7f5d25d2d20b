#pragma once
// Shared helpers of the picture tests: where the built pictures are, and small measures.
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/bmp.h"

inline std::string builtPicturePath(const std::string& relative) {
    return std::string(DOZAR_BUILD_DIR) + "/textures/" + relative;
}

inline Image builtPicture(const std::string& relative) { return readBmp(builtPicturePath(relative)); }

// Mean absolute difference over the colour channels of two pixels, 0..255.
inline double pixelDistance(const uint8_t* a, const uint8_t* b) {
    return (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2])) / 3.0;
}

// Mean colour distance between column x0 and column x1 (or rows, when `rows` is set).
inline double lineDistance(const Image& image, int a, int b, bool rows) {
    const int n = rows ? image.width : image.height;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += rows ? pixelDistance(image.at(i, a), image.at(i, b)) : pixelDistance(image.at(a, i), image.at(b, i));
    return sum / n;
}

// The largest mean distance between neighbouring columns (or rows) inside the picture: the
// picture's own texture, against which a seam is measured.
inline double largestInnerStep(const Image& image, bool rows) {
    const int n = rows ? image.height : image.width;
    double worst = 0.0;
    for (int i = 0; i + 1 < n; ++i) worst = std::fmax(worst, lineDistance(image, i, i + 1, rows));
    return worst;
}

inline double luminance(const uint8_t* p) { return 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]; }
