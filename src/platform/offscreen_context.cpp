/*
 * Creates an OpenGL context with no window through EGL, on a chosen device or on Mesa's
 * surfaceless platform. chooseDisplay turns the device argument into an EGL display, listing
 * devices through the EGL device extensions and checking each one with describeDevice. The
 * constructor initializes that display and picks a pbuffer config when the choice allows one and
 * one exists. Otherwise it uses a surfaceless context drawing into a FramebufferObject. It then
 * makes the context current. The destructor releases these in reverse order: the framebuffer, then
 * the current binding, then the context and the surface.
 */
#include "platform/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

template <typename Function>
Function eglFunction(const char* name) {
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

// Accepts only a whole name in a space-separated list: a hit must start the list or follow a
// space, and must end at a space or at the string's end. Searching "EGL_EXT_device_drm" in
// "EGL_EXT_device_drm_render_node" rejects that hit and searches on from the next character.
bool listed(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

std::vector<EGLDeviceEXT> eglDevices() {
    auto queryDevices = eglFunction<PFNEGLQUERYDEVICESEXTPROC>("eglQueryDevicesEXT");
    if (queryDevices == nullptr) return {};
    EGLint count = 0;
    // The first call, with no array, only asks for the count; a failed query or zero devices gives
    // an empty list.
    if (!queryDevices(0, nullptr, &count) || count <= 0) return {};
    std::vector<EGLDeviceEXT> devices(size_t(count), nullptr);
    if (!queryDevices(count, devices.data(), &count)) return {};
    // The list is cut to the count the second query returns.
    devices.resize(size_t(count));
    return devices;
}

EglDeviceInfo describeDevice(int index, EGLDeviceEXT device) {
    EglDeviceInfo info{index, false, ""};
    auto queryString = eglFunction<PFNEGLQUERYDEVICESTRINGEXTPROC>("eglQueryDeviceStringEXT");
    if (queryString == nullptr) return info;
    const char* extensions = queryString(device, EGL_EXTENSIONS);
    info.software = listed(extensions, "EGL_MESA_device_software");
    const char* node = nullptr;
    // The render node file is preferred; the primary DRM device file is used only when the render
    // node extension is not listed.
    if (listed(extensions, "EGL_EXT_device_drm_render_node")) node = queryString(device, EGL_DRM_RENDER_NODE_FILE_EXT);
    if (node == nullptr && listed(extensions, "EGL_EXT_device_drm")) node = queryString(device, EGL_DRM_DEVICE_FILE_EXT);
    if (node != nullptr) info.node = node;
    return info;
}

EGLDisplay platformDisplay(EGLenum platform, void* native) {
    auto getPlatformDisplay = eglFunction<PFNEGLGETPLATFORMDISPLAYEXTPROC>("eglGetPlatformDisplayEXT");
    if (getPlatformDisplay == nullptr) throw std::runtime_error("eglGetPlatformDisplayEXT missing");
    return getPlatformDisplay(platform, native, nullptr);
}

// The display for a device choice, and the name of the platform it is on.
EGLDisplay chooseDisplay(int device, std::string& platform) {
    const std::vector<EGLDeviceEXT> devices = device == kSurfaceless ? std::vector<EGLDeviceEXT>{} : eglDevices();
    int chosen = -1;
    // A non-negative device is an index into the list. kFirstGpuDevice takes the first device not
    // marked software. Every other case, including kFirstGpuDevice finding only software devices,
    // ends on the surfaceless display.
    if (device >= 0) {
        if (device >= int(devices.size()))
            throw std::runtime_error("no EGL device " + std::to_string(device) + " (" +
                                     std::to_string(devices.size()) + " found)");
        chosen = device;
    } else if (device == kFirstGpuDevice) {
        for (size_t i = 0; i < devices.size() && chosen < 0; ++i)
            if (!describeDevice(int(i), devices[i]).software) chosen = int(i);
    }
    if (chosen >= 0) {
        const EglDeviceInfo info = describeDevice(chosen, devices[size_t(chosen)]);
        platform = "EGL device " + std::to_string(chosen) + (info.node.empty() ? "" : " (" + info.node + ")");
        EGLDisplay display = platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[size_t(chosen)]);
        if (display == EGL_NO_DISPLAY) throw std::runtime_error("no display on " + platform);
        return display;
    }
    platform = "surfaceless";
    EGLDisplay display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY) throw std::runtime_error("no surfaceless EGL display");
    return display;
}

// Eight bits for each of RGBA and a 24-bit depth buffer on a pbuffer-capable desktop OpenGL
// config, since the pbuffer itself is what gets drawn into.
const EGLint kPbufferConfig[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                                 EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24,
                                 EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
// For a framebuffer object the configuration's own buffers are never drawn into.
const EGLint kAnySurfaceConfig[] = {EGL_SURFACE_TYPE, 0, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                    EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};

}  // namespace

std::vector<EglDeviceInfo> listEglDevices() {
    std::vector<EglDeviceInfo> list;
    const std::vector<EGLDeviceEXT> devices = eglDevices();
    for (size_t i = 0; i < devices.size(); ++i) list.push_back(describeDevice(int(i), devices[i]));
    return list;
}

OffscreenContext::OffscreenContext(int width, int height, int device, SurfaceChoice surface)
    : width_(width), height_(height) {
    EGLDisplay display = chooseDisplay(device, platform_);
    if (!eglInitialize(display, nullptr, nullptr)) throw std::runtime_error("eglInitialize failed on " + platform_);
    display_ = display;

    EGLConfig config = nullptr;
    EGLint count = 0;
    // kFbo never tries a pbuffer and kPbuffer requires one. Any other choice takes a pbuffer when
    // a config is found and otherwise falls back to a framebuffer object.
    const bool pbuffer = surface != SurfaceChoice::kFbo &&
                         eglChooseConfig(display, kPbufferConfig, &config, 1, &count) && count > 0;
    if (surface == SurfaceChoice::kPbuffer && !pbuffer)
        throw std::runtime_error("no EGL pbuffer config with depth on " + platform_);
    if (!pbuffer) {
        // Without a pbuffer the context is made current with no surface, which needs
        // EGL_KHR_surfaceless_context.
        if (!listed(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
            throw std::runtime_error("neither a pbuffer config nor surfaceless contexts on " + platform_);
        if (!eglChooseConfig(display, kAnySurfaceConfig, &config, 1, &count) || count == 0)
            throw std::runtime_error("no EGL config for OpenGL on " + platform_);
    }

    if (pbuffer) {
        const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface pbufferSurface = eglCreatePbufferSurface(display, config, surfaceAttribs);
        if (pbufferSurface == EGL_NO_SURFACE) throw std::runtime_error("eglCreatePbufferSurface failed");
        surface_ = pbufferSurface;
    }

    // The API is bound before the context is created, because eglCreateContext makes a context for
    // the bound API. The compatibility profile keeps the fixed-function calls available.
    if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error("eglBindAPI(OpenGL) failed");
    const EGLint contextAttribs[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) throw std::runtime_error("eglCreateContext failed");
    context_ = context;
    EGLSurface drawn = pbuffer ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    if (!eglMakeCurrent(display, drawn, drawn, context)) throw std::runtime_error("eglMakeCurrent failed");
    // Made only after the context is current, since every GL call in FramebufferObject acts on the
    // current context.
    if (!pbuffer) makeFramebuffer();
}

namespace {

// Entry points through EGL, which hands out every GL function of its contexts.
GlFunction eglLookup(const char* name) { return eglGetProcAddress(name); }

}  // namespace

void OffscreenContext::makeFramebuffer() {
    framebuffer_ = std::make_unique<FramebufferObject>(width_, height_, eglLookup, platform_);
}

OffscreenContext::~OffscreenContext() {
    EGLDisplay display = display_;
    if (display == nullptr) return;
    // The framebuffer goes first, while its context is still current, because its destructor
    // issues GL calls.
    framebuffer_.reset();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) eglDestroyContext(display, context_);
    if (surface_ != nullptr) eglDestroySurface(display, surface_);
}
