#pragma once
// Turns a BMP file under textures/ into an OpenGL texture object; 0 when it cannot.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

// A 14-byte file header and a 124-byte version-5 information header, skipped unread.
constexpr int kTextureHeaderBytes = 138;

struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};
// width x height x 4 bytes, red, green, blue, alpha per pixel, rows in file order.
using TexturePixels = std::unique_ptr<unsigned char[], FreeBytes>;

// Reads the pixels that follow the header. A file shorter than its pixels is read as far
// as it goes and the rest is zero. Empty when the picture cannot be held (a size that is
// not positive, or a failed allocation) or the file cannot be read.
TexturePixels readTexturePixels(std::FILE* file, int width, int height);

// As above from a path; empty also when the file cannot be opened.
TexturePixels readTexturePixels(const char* path, int width, int height);

// A new texture name with the file's picture as level 0, or 0 when there is no picture.
unsigned int loadTexture(const char* path, int width, int height);
