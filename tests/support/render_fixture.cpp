#include "render_fixture.h"

#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "app/startup.h"
#include "app/state.h"
#include "app/toolkit.h"
#include "fake_glut.h"

void RenderTest::SetUp() {
    resetDozarState();
    resetFakeGlut();
    context = std::make_unique<OffscreenContext>(kWidth, kHeight);
    glViewport(0, 0, kWidth, kHeight);
    setUpGlState();
    // Every frame after the first blends with this function.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    applyProjection(kWidth, kHeight);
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
