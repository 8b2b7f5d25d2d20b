#pragma once
// A real OpenGL compatibility context without a window: an EGL pbuffer on a GPU's EGL
// device when one is present (or the device asked for), on Mesa's surfaceless platform
// otherwise. Made current on construction; throws std::runtime_error when it cannot be made.
#include <string>
#include <vector>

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

class OffscreenContext {
public:
    // device: an index into listEglDevices(), kFirstGpuDevice or kSurfaceless.
    OffscreenContext(int width, int height, int device = kSurfaceless);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // "surfaceless" or "EGL device N (node)".
    const std::string& platform() const { return platform_; }

private:
    int width_;
    int height_;
    std::string platform_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};
