#include "scenery/texture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "core/gl.h"

namespace {

constexpr std::size_t kBytesPerPixel = 4;

// 0 when width x height x 4 is not a positive size_t.
std::size_t pixelBytes(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t w = std::size_t(width);
    const std::size_t h = std::size_t(height);
    if (w > SIZE_MAX / kBytesPerPixel / h) return 0;
    return w * h * kBytesPerPixel;
}

// Blue, green, red, alpha as stored becomes red, green, blue, alpha.
void swapRedAndBlue(unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i + 2 < size; i += kBytesPerPixel) {
        const unsigned char blue = bytes[i];
        bytes[i] = bytes[i + 2];
        bytes[i + 2] = blue;
    }
}

}  // namespace

TexturePixels readTexturePixels(std::FILE* file, int width, int height) {
    const std::size_t size = pixelBytes(width, height);
    if (file == nullptr || size == 0) return nullptr;
    // Zeroed, so whatever a short file lacks stays transparent black.
    TexturePixels pixels(static_cast<unsigned char*>(std::calloc(size, 1)));
    if (!pixels) return nullptr;
    unsigned char header[kTextureHeaderBytes];
    if (std::fread(header, 1, sizeof header, file) == sizeof header) std::fread(pixels.get(), 1, size, file);
    // The end of a short file is fine; a failed read (a directory, an I/O error) is not.
    if (std::ferror(file)) return nullptr;
    swapRedAndBlue(pixels.get(), size);
    return pixels;
}

TexturePixels readTexturePixels(const char* path, int width, int height) {
    if (path == nullptr) return nullptr;
    // Non-blocking, so that opening a FIFO or a device cannot stop start-up; only a regular
    // file is read, anything else counts as missing.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return nullptr;
    }
    TexturePixels pixels = readTexturePixels(file, width, height);
    std::fclose(file);
    return pixels;
}

unsigned int loadTexture(const char* path, int width, int height) {
    const TexturePixels pixels = readTexturePixels(path, width, height);
    if (!pixels) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Rows in file order: the file's first (bottom) row becomes t = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    return name;
}
