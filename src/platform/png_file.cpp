/*
 * Builds the whole PNG file in memory and then writes it in one go. The RGB rows are Sub-filtered
 * and compressed by zlib at level 9 into a single IDAT chunk. That chunk is framed by the
 * signature, an IHDR and an empty IEND, and each chunk carries its length and a CRC.
 */
#include "platform/png_file.h"

#include <zlib.h>

#include <fstream>

namespace {

// Writes big-endian, as every PNG integer is: 300 (0x0000012C) pushes 00 00 01 2C.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    put32(png, uint32_t(body.size()));
    // The CRC covers the type and the body but not the length, so it starts after the length has
    // been put.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, uint32_t(crc32(0L, png.data() + start, uInt(png.size() - start))));
}

}  // namespace

bool writeCompressedPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Every scanline with the Sub filter: each byte less the one a pixel to its left, which
    // makes smooth skies and gradients compress well.
    const size_t stride = size_t(width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (stride + 1));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rgb.data() + size_t(y) * stride;
        raw.push_back(1);
        // The first pixel's three bytes have nothing to their left and are kept as they are.
        // Otherwise uint8_t wraps the difference: a byte of 10 after 250 becomes 16.
        for (size_t i = 0; i < stride; ++i) raw.push_back(uint8_t(row[i] - (i >= 3 ? row[i - 3] : 0)));
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    // Bit depth 8, colour type 2 (truecolour RGB), deflate compression, standard filtering, no
    // interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    file.close();
    // After close, the stream's state reports a failure to open, to write or to close.
    return bool(file);
}
