/*
 * Writes and reads the uncompressed 32-bit BMP layout used by the asset generator. encodeBmp lays
 * down a 14-byte file header and a 124-byte version-5 header, kBmpHeaderBytes in all, then the
 * pixels bottom row first in blue, green, red, alpha order. readBmp reverses this: it reads only
 * width and height from the header and takes the pixels to start right after those 138 bytes.
 * Every multi-byte field is little-endian, written by put16 and put32 and read by get32.
 */
#include "common/bmp.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Low byte first; bits above 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Low half first, so 0x11223344 becomes the bytes 44 33 22 11.
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at) {
    // The inverse of put32; the caller makes sure at + 3 is inside the buffer.
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

}  // namespace

std::vector<uint8_t> encodeBmp(const Image& image) {
    // Four bytes per pixel is already a multiple of four, so rows need no padding and this is the
    // whole pixel size; a 2x2 image gives 16.
    const uint32_t pixelBytes = uint32_t(image.width) * image.height * 4;
    std::vector<uint8_t> out;
    out.reserve(kBmpHeaderBytes + pixelBytes);
    // File header.
    out.push_back('B');
    out.push_back('M');
    // Total file size: for that 2x2 image, 138 + 16 = 154.
    put32(out, kBmpHeaderBytes + pixelBytes);
    put32(out, 0);
    // Offset of the pixels, right after both headers.
    put32(out, kBmpHeaderBytes);
    // Version-5 information header.
    put32(out, 124);
    put32(out, uint32_t(image.width));
    put32(out, uint32_t(image.height));  // positive: bottom-up rows
    put16(out, 1);                       // planes
    put16(out, 32);                      // bits per pixel
    put32(out, 3);                       // BI_BITFIELDS
    put32(out, pixelBytes);
    put32(out, 2835);  // 72 dpi in pixels per metre
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0x00ff0000);  // red mask
    put32(out, 0x0000ff00);  // green mask
    put32(out, 0x000000ff);  // blue mask
    put32(out, 0xff000000);  // alpha mask
    put32(out, 0x73524742);  // 'sRGB' colour space
    for (int i = 0; i < 9; ++i) put32(out, 0);  // endpoints, unused for sRGB
    put32(out, 0);                              // gamma red
    put32(out, 0);                              // gamma green
    put32(out, 0);                              // gamma blue
    put32(out, 4);                              // intent: LCS_GM_IMAGES
    put32(out, 0);                              // profile data
    put32(out, 0);                              // profile size
    put32(out, 0);                              // reserved
    // A positive height declares bottom-up rows, so the last image row is written first, and each
    // pixel is reordered to blue, green, red, alpha to match the masks above.
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    return out;
}

void writeBmp(const std::string& path, const Image& image) {
    const std::filesystem::path target(path);
    // Missing directories on the way are created; a bare file name has no parent and skips this.
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    const std::vector<uint8_t> bytes = encodeBmp(image);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A failed open or a failed write both leave the stream bad, so one check covers both.
    if (!file) throw std::runtime_error("cannot write " + path);
}

Image readBmp(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Only the signature and minimum length are checked; header fields other than width and height
    // are trusted to match what encodeBmp writes.
    if (in.size() < kBmpHeaderBytes || in[0] != 'B' || in[1] != 'M')
        throw std::runtime_error("not a BMP file: " + path);
    // Offsets 18 and 22 are 14 + 4 and 14 + 8: width and height inside the information header.
    const int width = int(get32(in, 18));
    const int height = int(get32(in, 22));
    // Rejects zero or negative sizes, including the negative heights of top-down files, and files
    // too short for every pixel, so the loop below never reads past the end.
    if (width <= 0 || height <= 0 || in.size() < kBmpHeaderBytes + size_t(width) * height * 4)
        throw std::runtime_error("truncated BMP file: " + path);
    Image image(width, height);
    size_t at = kBmpHeaderBytes;
    // Mirrors encodeBmp: bottom row first, and blue, green, red, alpha back to red, green, blue,
    // alpha.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x, at += 4) {
            uint8_t* p = image.at(x, y);
            p[0] = in[at + 2];
            p[1] = in[at + 1];
            p[2] = in[at];
            p[3] = in[at + 3];
        }
    }
    return image;
}
