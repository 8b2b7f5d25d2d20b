#pragma once
// A real OpenGL compatibility context without a window: on a GPU's EGL device when one is
// present (or the device asked for), on Mesa's surfaceless platform otherwise. It draws into
// an EGL pbuffer, or, where the display offers no pbuffer configuration (GBM devices, some
// GPU drivers), into a framebuffer object on a context made current without a surface.
// Made current on construction; throws std::runtime_error when it cannot be made.
#include <memory>
#include <string>
#include <vector>

#include "platform/framebuffer_object.h"

// One entry of the EGL device list.
struct EglDeviceInfo {
    int index;
    bool software;    // a software rasterizer rather than a GPU
    std::string node; // DRM render node or device file, empty when the device names none
};

// Every EGL device the driver stack enumerates; empty without device enumeration.
std::vector<EglDeviceInfo> listEglDevices();

constexpr int kFirstGpuDevice = -1;  // device choice: the first GPU device, else surfaceless
constexpr int kSurfaceless = -2;     // device choice: Mesa's surfaceless platform

// What the context draws into.
enum class SurfaceChoice {
    kAuto,     // a pbuffer where the display has a configuration for one, else a framebuffer object
    kPbuffer,
    kFbo,
};

class OffscreenContext {
public:
    // device: an index into listEglDevices(), kFirstGpuDevice or kSurfaceless.
    OffscreenContext(int width, int height, int device = kSurfaceless, SurfaceChoice surface = SurfaceChoice::kAuto);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // "surfaceless" or "EGL device N (node)".
    const std::string& platform() const { return platform_; }
    // "pbuffer" or "FBO".
    const char* surfaceName() const { return framebuffer_ ? "FBO" : "pbuffer"; }

private:
    void makeFramebuffer();

    int width_;
    int height_;
    std::string platform_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<FramebufferObject> framebuffer_;  // none on a pbuffer
};
