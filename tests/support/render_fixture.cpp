/*
 * Test fixture for drawing routines: each test gets a new offscreen GL context set up as the
 * program sets up its window, plus helpers to clear a frame, aim an orthographic camera, map
 * eye-space points to window pixels and load a painted picture through the program's texture
 * loader. SetUp's order matters, since GL calls need the context to be current.
 */
#include "render_fixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/startup.h"
#include "core/gl.h"
#include "core/state.h"
#include "fake_glut.h"
#include "scenery/texture.h"

void RenderTest::SetUp() {
    // Program state and the fake GLUT are reset before the context exists so nothing from an
    // earlier test carries over.
    resetDozarState();
    resetFakeGlut();
    context = std::make_unique<OffscreenContext>(kWidth, kHeight);
    glViewport(0, 0, kWidth, kHeight);
    setUpGlState();
    // Every frame after the first blends with this function.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    applyProjection(kWidth, kHeight);
    // The fake GLUT reports the same size the viewport and projection use.
    fakeGlut().windowWidth = kWidth;
    fakeGlut().windowHeight = kHeight;
}

void RenderTest::TearDown() { context.reset(); }

void RenderTest::beginFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
}

void RenderTest::maybeSave(const char* name) {
    if (std::getenv("DOZAR_SAVE_FRAMES") == nullptr) return;
    saveFramePng(std::string(name) + ".png", kWidth, kHeight);
}

void RenderTest::eyeToPixel(float x, float y, float z, int& px, int& py) {
    // 60 degrees vertical: half the height spans tan(30 degrees) per unit of depth.
    const float scale = (kHeight / 2.0f) / (-z * std::tan(30.0f * 3.14159265f / 180.0f));
    // With z = -12 the half height spans 12 * tan 30° ≈ 6.93 units, so scale ≈ 192 / 6.93 ≈ 27.7
    // px per unit and x = 1 lands at px ≈ 284. z must be negative; z = 0 divides by zero.
    px = int(std::lround(kWidth / 2.0f + x * scale));
    // y grows upward in eye space and downward in window pixels, hence the minus.
    py = int(std::lround(kHeight / 2.0f - y * scale));
}

Rgba RenderTest::colourAtEye(float x, float y, float z) {
    int px = 0, py = 0;
    eyeToPixel(x, y, z, px, py);
    return pixelAt(px, py);
}

void RenderTest::lookAtOrtho(float unitsAcross, const float centre[3], const float eyeOffset[3], const float up[3]) {
    beginFrame();
    const float halfWidth = unitsAcross / 2.0f;
    // The height keeps the frame's 384 / 512 aspect: 100 units across gives halfHeight 37.5, so
    // squares stay square.
    const float halfHeight = halfWidth * kHeight / kWidth;
    // This replaces the projection set in SetUp for the rest of the test.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, 1.0, 600.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(centre[0] + eyeOffset[0], centre[1] + eyeOffset[1], centre[2] + eyeOffset[2], centre[0], centre[1],
              centre[2], up[0], up[1], up[2]);
}

unsigned int loadTestPicture(int size, const TexelPainter& paint) {
    // The header bytes stay zero; texels follow in BGRA order, painter row 0 first.
    std::vector<unsigned char> file(kTextureHeaderBytes, 0);
    for (int row = 0; row < size; ++row) {
        for (int x = 0; x < size; ++x) {
            const Rgba c = paint(x, row);
            file.insert(file.end(), {(unsigned char)c.b, (unsigned char)c.g, (unsigned char)c.r, (unsigned char)c.a});
        }
    }
    char path[] = "/tmp/dozar_picture_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    // A short write counts as failure and yields 0 without loading.
    const bool written = write(fd, file.data(), file.size()) == ssize_t(file.size());
    close(fd);
    const unsigned int name = written ? loadTexture(path, size, size) : 0;
    // The file is removed once loaded, or once loading was skipped.
    unlink(path);
    return name;
}
