#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A picture in memory: top row first, 4 bytes per pixel in the order red, green, blue,
// alpha, straight (not premultiplied) alpha.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Size of the file header (14) plus the version-5 information header (124).
constexpr int kBmpHeaderBytes = 138;

// Encodes a 32-bit BGRA BMP with a version-5 header and bottom-up rows without padding.
std::vector<uint8_t> encodeBmp(const Image& image);

// Writes the picture, creating parent directories; throws std::runtime_error on failure.
void writeBmp(const std::string& path, const Image& image);

// Reads back a file written by writeBmp (used by tests and tools); throws on a bad file.
Image readBmp(const std::string& path);
