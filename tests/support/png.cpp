/*
 * Builds a PNG file by hand: each row gets filter byte 0, the rows go into stored deflate blocks
 * inside a zlib stream with an Adler-32 trailer, and that stream sits in an IDAT chunk between
 * IHDR and IEND, each chunk framed by chunk with a big-endian length and a CRC.
 */
#include "png.h"

#include <algorithm>
#include <fstream>

namespace {

// Bitwise CRC-32 with the reflected polynomial; 0u - (crc & 1) is all ones when the low bit is set
// and zero otherwise, so the polynomial is XORed in only then.
uint32_t crc32(const std::vector<uint8_t>& data) {
    uint32_t crc = 0xffffffffu;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
    // The length counts the body only, while the CRC covers the four type bytes and the body.
    put32(png, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    put32(png, crc32(typed));
}

}  // namespace

bool writeRgbPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Scanlines behind filter byte 0, in stored (uncompressed) deflate blocks.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        // rgb must hold at least width * height * 3 bytes.
        const auto row = rgb.begin() + long(size_t(y) * width * 3);
        raw.insert(raw.end(), row, row + width * 3);
    }
    // Deflate with a 32K window; the two bytes read as 0x7801, a multiple of 31 as zlib requires.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    size_t at = 0;
    do {
        // A stored block holds at most 65535 bytes: 512 x 384 gives 384 * 1537 = 590208 raw bytes,
        // nine full blocks and a last one of 393. With no rows, the do-while still writes one
        // empty final block.
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        // The first byte sets only the final-block bit with block type 0 (stored), then LEN and
        // its one's complement, little-endian.
        zlib.insert(zlib.end(), {uint8_t(last ? 1 : 0), uint8_t(length), uint8_t(length >> 8), uint8_t(~length),
                                 uint8_t(~length >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + length));
        at += length;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(zlib, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    // Bit depth 8, colour type 2 (RGB), then compression 0, filter 0 and no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib);
    chunk(png, "IEND", {});
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(file);
}
