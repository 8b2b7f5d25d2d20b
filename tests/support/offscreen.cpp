/*
 * Builds a headless OpenGL context for rendering tests. The constructor gets a surfaceless Mesa
 * EGL display, picks an 8-bit RGBA config with 24-bit depth that supports OpenGL, and creates a
 * pbuffer of the given size. It then creates a compatibility-profile context and makes it current.
 * Every failed EGL step throws std::runtime_error naming that step.
 */
#include "offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <stdexcept>
#include <string>

namespace {

EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The surfaceless platform is reached only through this extension entry point, which EGL must
    // supply at run time.
    if (getPlatformDisplay == nullptr) throw std::runtime_error("eglGetPlatformDisplayEXT missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) throw std::runtime_error("no surfaceless EGL display");
    return display;
}

}  // namespace

OffscreenContext::OffscreenContext(int width, int height) : width_(width), height_(height) {
    EGLDisplay display = surfacelessDisplay();
    if (!eglInitialize(display, nullptr, nullptr)) throw std::runtime_error("eglInitialize failed");
    display_ = display;

    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                    EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only one config is asked for, so the first match is taken, and a count of 0 means none
    // matched.
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count == 0)
        throw std::runtime_error("no EGL pbuffer config with depth");

    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttribs);
    if (surface == EGL_NO_SURFACE) throw std::runtime_error("eglCreatePbufferSurface failed");
    surface_ = surface;

    // This must precede eglCreateContext, which creates a context for the API bound at that
    // moment.
    if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("eglBindAPI(OpenGL) failed");
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) throw std::runtime_error("eglCreateContext failed");
    context_ = context;
    if (!eglMakeCurrent(display, surface, surface, context)) throw std::runtime_error("eglMakeCurrent failed");
}

OffscreenContext::~OffscreenContext() {
    EGLDisplay display = display_;
    // The context is released from the thread before the context and surface are destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) eglDestroyContext(display, context_);
    if (surface_ != nullptr) eglDestroySurface(display, surface_);
}
