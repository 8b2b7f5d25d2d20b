/*
 * Reads back the current GL framebuffer for tests, turning the top-left-origin coordinates tests
 * use into GL's bottom-first rows. Single-pixel reads feed the averages, one whole-frame read
 * feeds the difference count, and another is flipped into top-first RGB rows for a picture file. A
 * context must be current before any call.
 */
#include "pixels.h"

#include "platform/png_file.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

// pixelAt flips rows by the viewport's height, so its rows match window rows only while the
// viewport covers the whole frame.
int viewportHeight() {
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    return viewport[3];
}

}  // namespace

const Rgba kClearColour = {108, 163, 185, 255};

Rgba pixelAt(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    // GL counts rows from the bottom: with a 384-high viewport, y = 0 reads row 383 and y = 383
    // reads row 0.
    glReadPixels(x, viewportHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

Rgba averageOver(int x0, int y0, int x1, int y1) {
    long sum[4] = {0, 0, 0, 0};
    long count = 0;
    // One glReadPixels per pixel, both bounds included: (0,0)-(1,1) averages four pixels.
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Rgba c = pixelAt(x, y);
            sum[0] += c.r;
            sum[1] += c.g;
            sum[2] += c.b;
            sum[3] += c.a;
            ++count;
        }
    }
    // An empty rectangle, with x1 < x0 or y1 < y0, gives all zeros rather than dividing by zero.
    if (count == 0) return {0, 0, 0, 0};
    return {int(sum[0] / count), int(sum[1] / count), int(sum[2] / count), int(sum[3] / count)};
}

bool near(const Rgba& a, const Rgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int pixelsDifferingFrom(const Rgba& background, int tolerance, int width, int height) {
    std::vector<unsigned char> frame(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    int count = 0;
    // Row order does not matter for a count, so the bottom-first frame is used as read; alpha is
    // ignored through near.
    for (size_t i = 0; i < frame.size(); i += 4) {
        const Rgba c = {frame[i], frame[i + 1], frame[i + 2], frame[i + 3]};
        if (!near(c, background, tolerance)) ++count;
    }
    return count;
}

void saveFramePng(const std::string& path, int width, int height) {
    std::vector<unsigned char> frame(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(width) * height * 3);
    // Walks GL rows from the top down so the file gets its top row first; alpha is dropped.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = &frame[(size_t(y) * width + x) * 4];
            rgb.insert(rgb.end(), {p[0], p[1], p[2]});
        }
    }
    writeCompressedPng(path, width, height, rgb);
}

std::string describe(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}
