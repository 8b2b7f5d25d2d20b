// What OpenGL receives from loadTexture for good, short and missing files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/gl.h"
#include "render_fixture.h"
#include "scenery/texture.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A file of a 138-byte header (any content) followed by body.
Bytes withHeader(const Bytes& body) {
    // The header bytes are filled with a non-zero value, so a loader that took pixels from the
    // start of the file instead of from kTextureHeaderBytes would upload something other than the
    // expected bytes. The body is then copied in after the header.
    Bytes file(kTextureHeaderBytes + body.size(), 0xAB);
    std::copy(body.begin(), body.end(), file.begin() + kTextureHeaderBytes);
    return file;
}

// Each test gets RenderTest's GL context and a fresh temporary directory. SetUp makes the
// directory after the base SetUp, and TearDown removes it before the base TearDown, so the
// directory exists for exactly the span of the GL context.
class TextureLoaderTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        dir = makeTempDir("dozar_texture");
    }
    void TearDown() override {
        finishTempDir(dir);
        RenderTest::TearDown();
    }

    // Every case in a test writes to this one path, so each writeFile replaces the file the case
    // before it left.
    std::string path() const { return dir + "/picture.bmp"; }

    void writeFile(const Bytes& contents) {
        // "wb" truncates the file, so a short case does not inherit the tail of a longer one
        // written earlier.
        std::FILE* file = std::fopen(path().c_str(), "wb");
        // An ASSERT in a void helper returns only from the helper; the calling test goes on with
        // the failure recorded.
        ASSERT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
    }

    // Level 0 of the texture as GL holds it, rows from t = 0 up.
    static Bytes uploaded(unsigned int name, int width, int height) {
        // The buffer is prefilled with a non-zero byte, so bytes GL did not write cannot pass for
        // the zeros the short-file cases expect.
        Bytes pixels(std::size_t(width) * height * 4, 0x5A);
        glBindTexture(GL_TEXTURE_2D, name);
        // Rows are read back unpadded, which matches the width * height * 4 size of the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // glGetTexImage reads level 0 of whatever texture is bound, so the bind just above decides
        // which texture is compared.
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    std::string dir;
};

struct FileCase {
    const char* what;
    int width, height;
    Bytes file;
    Bytes expected;  // RGBA, rows from t = 0 up
};

TEST_F(TextureLoaderTest, UploadsPixelsOfEachFile) {
    // File bytes run blue, green, red, alpha per pixel. In the short 2 by 2 case the body has 6 of
    // the 16 bytes: pixel 1 gets 1, 2, 3, 4 and comes out as 3, 2, 1, 4. Pixel 2 gets only 5
    // (blue) and 6 (green), with red and alpha zero, and comes out as 0, 6, 5, 0. Pixels 3 and 4
    // are all zero.
    const FileCase cases[] = {
        {"blue, green, red, alpha becomes red, green, blue, alpha", 1, 1, withHeader({10, 20, 30, 40}),
         {30, 20, 10, 40}},
        {"the file's first row is t = 0", 1, 2, withHeader({1, 2, 3, 4, 5, 6, 7, 8}), {3, 2, 1, 4, 7, 6, 5, 8}},
        {"bytes after the pixels are ignored", 2, 1, withHeader({1, 2, 3, 4, 5, 6, 7, 8, 99, 98, 97, 96}),
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"a short file leaves the rest zero", 2, 2, withHeader({1, 2, 3, 4, 5, 6}),
         {3, 2, 1, 4, 0, 6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a header-only file is all zero", 2, 1, withHeader({}), Bytes(8, 0)},
        {"a file shorter than its header is all zero", 2, 1, Bytes(50, 0xCD), Bytes(8, 0)},
        {"an empty file is all zero", 2, 1, {}, Bytes(8, 0)},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.file);
        const unsigned int name = loadTexture(path().c_str(), c.width, c.height);
        // ASSERT ends the whole test at the first case without a texture, because the readback
        // would otherwise query name 0.
        ASSERT_NE(name, 0u);
        EXPECT_EQ(uploaded(name, c.width, c.height), c.expected);
        GLint width = 0, height = 0;
        // These level queries use the binding that uploaded() left, which is name.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    // glGetError is checked once after all cases, so an error in any case shows here, though not
    // which case raised it.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureLoaderTest, GivesZeroAndNoTextureWithoutAPicture) {
    // path() holds a readable picture, so the last three cases fail only because of their size and
    // not because of the file.
    writeFile(withHeader({1, 2, 3, 4}));
    const std::string fifo = dir + "/fifo.bmp";
    // Opening a FIFO for reading blocks until a writer opens it, and nothing here ever opens it
    // for writing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // A loader that waits for a FIFO's writer would never return: end the test instead.
    alarm(20);
    struct {
        const char* what;
        std::string path;
        int width, height;
    } const cases[] = {
        {"missing file", dir + "/missing.bmp", 1, 1},
        {"directory, which opens but cannot be read", dir, 1, 1},
        {"FIFO without a writer", fifo, 1, 1},
        {"character device", "/dev/zero", 1, 1},
        {"allocation that cannot succeed", path(), 1 << 30, 1 << 30},
        {"zero size", path(), 0, 16},
        {"negative size", path(), 16, -16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Binding 0 before each call lets the check after it tell whether loadTexture bound
        // anything; otherwise a binding left by an earlier case could be seen instead.
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(loadTexture(c.path.c_str(), c.width, c.height), 0u);
        // Nothing was generated or bound.
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
    }
    // Cancels the pending alarm so it cannot fire during a later test.
    alarm(0);
    unlink(fifo.c_str());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureLoaderTest, SetsFiltersWrapAndModulate) {
    // 16 bytes is exactly 2 * 2 pixels of 4 bytes, one whole picture with nothing short.
    writeFile(withHeader(Bytes(16, 7)));
    // GL's default environment mode is already MODULATE, so setting REPLACE first is what proves
    // that loadTexture sets the mode itself.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const unsigned int name = loadTexture(path().c_str(), 2, 2);
    ASSERT_NE(name, 0u);
    GLint bound = 0;
    // loadTexture is expected to leave its new texture bound.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), name);
    const struct {
        GLenum parameter;
        GLint value;
    } expected[] = {
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
        {GL_TEXTURE_WRAP_S, GL_REPEAT},
        {GL_TEXTURE_WRAP_T, GL_REPEAT},
    };
    for (const auto& e : expected) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, e.parameter, &value);
        // The parameter is printed in hex to show which of the four did not match.
        EXPECT_EQ(value, e.value) << std::hex << e.parameter;
    }
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(mode, GL_MODULATE);
    // One level only.
    GLint levelOneWidth = -1;
    // A width of 0 at level 1 means no mipmap level was uploaded. With GL_LINEAR as the minifying
    // filter, the texture is complete from level 0 alone.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levelOneWidth);
    EXPECT_EQ(levelOneWidth, 0);
}

}  // namespace
