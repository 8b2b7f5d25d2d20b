// Any file content, any size up to 64 x 64: the pixel buffer holds exactly the bytes the
// file has after its header, red and blue exchanged, and zero where the file ends.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "scenery/texture.h"

namespace {

// Which stored byte of a pixel lands in each channel: blue, green, red, alpha as stored.
constexpr int kStoredChannel[4] = {2, 1, 0, 3};
constexpr int kMaxSide = 64;  // px; keeps every run small

std::FILE* openAsFile(const uint8_t* data, std::size_t size) {
    // fmemopen does not take an empty buffer.
    if (size == 0) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t*>(data), size, "r");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int width = data[0] % (kMaxSide + 1);
    const int height = data[1] % (kMaxSide + 1);
    const uint8_t* file = data + 2;
    const std::size_t fileSize = size - 2;

    std::FILE* stream = openAsFile(file, fileSize);
    if (stream == nullptr) __builtin_trap();
    const TexturePixels pixels = readTexturePixels(stream, width, height);
    std::fclose(stream);

    if (width == 0 || height == 0) {
        if (pixels) __builtin_trap();
        return 0;
    }
    if (!pixels) __builtin_trap();
    const bool headerComplete = fileSize >= std::size_t(kTextureHeaderBytes);
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t stored = kTextureHeaderBytes + (i - i % 4) + kStoredChannel[i % 4];
        const uint8_t expected = headerComplete && stored < fileSize ? file[stored] : 0;
        if (pixels[i] != expected) __builtin_trap();
    }
    return 0;
}
