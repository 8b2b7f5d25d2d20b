// Preloaded into the program to play a faulty driver: DOZAR_GL_FAULT names one changed GL
// behaviour, and only a process that has both the preload and the variable draws it. The
// validation's reference side gets neither. DOZAR_GL_FAULT_AFTER=SECONDS plays a driver that
// goes wrong only once it has run that long (as a GPU that fails when hot): the fault holds
// from then on, on the process's monotonic clock (a preloaded fast clock's, when there is
// one), counted from its first GL call here. Only the faults of calls made all along (blend,
// cull-front, drop-50, slow) can begin late; the others act on start-up's calls. The slow
// fault draws every picture right and takes DOZAR_GL_FAULT_DELAY_US (2000 by default)
// longer for each frame's clear, as a GPU that throttles when hot.
#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

enum class Fault { kNone, kBlend, kCullFront, kLight80, kLight95, kDrop50, kShift1, kNearest, kSlow };

struct FaultName {
    const char* name;
    Fault fault;
};

const FaultName kFaults[] = {
    {"blend", Fault::kBlend},          // additive instead of alpha blending
    {"cull-front", Fault::kCullFront}, // front faces culled instead of back faces
    {"light-80", Fault::kLight80},     // light 0 at 0.8 of its strength
    {"light-95", Fault::kLight95},     // light 0 at 0.95 of its strength
    {"drop-50", Fault::kDrop50},       // every 50th draw (glBegin or glDrawArrays) dropped
    {"shift-1", Fault::kShift1},       // the viewport one pixel to the right
    {"nearest", Fault::kNearest},      // magnified textures unfiltered
    {"slow", Fault::kSlow},            // each clear delayed, the pictures right
};

Fault chosenFault() {
    static const Fault fault = [] {
        const char* wanted = std::getenv("DOZAR_GL_FAULT");
        if (wanted != nullptr)
            for (const FaultName& f : kFaults)
                if (std::strcmp(wanted, f.name) == 0) return f.fault;
        return Fault::kNone;
    }();
    return fault;
}

// The chosen fault once it has begun, else kNone.
Fault activeFault() {
    static const double after = [] {
        const char* text = std::getenv("DOZAR_GL_FAULT_AFTER");
        return text != nullptr ? std::atof(text) : 0.0;
    }();
    static const double start = monotonicSeconds();
    static bool begun = after <= 0.0;
    if (!begun) begun = monotonicSeconds() - start >= after;
    return begun ? chosenFault() : Fault::kNone;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

float lightScale() {
    switch (activeFault()) {
        case Fault::kLight80: return 0.8f;
        case Fault::kLight95: return 0.95f;
        default: return 1.0f;
    }
}

// True for the draws the drop fault leaves out.
bool dropped() {
    static int draws = 0;
    return activeFault() == Fault::kDrop50 && ++draws % 50 == 0;
}

}  // namespace

extern "C" {

void glBlendFunc(GLenum source, GLenum destination) {
    static const auto real = next<void (*)(GLenum, GLenum)>("glBlendFunc");
    if (activeFault() == Fault::kBlend) destination = GL_ONE;
    real(source, destination);
}

void glCullFace(GLenum mode) {
    static const auto real = next<void (*)(GLenum)>("glCullFace");
    if (activeFault() == Fault::kCullFront && mode == GL_BACK) mode = GL_FRONT;
    real(mode);
}

// Start-up sets light 0's ambient colour; its diffuse colour stays GL's default of 1.
void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    static const auto real = next<void (*)(GLenum, GLenum, const GLfloat*)>("glLightfv");
    const float scale = lightScale();
    if (scale == 1.0f || name != GL_AMBIENT) {
        real(light, name, values);
        return;
    }
    const GLfloat ambient[4] = {values[0] * scale, values[1] * scale, values[2] * scale, values[3]};
    real(light, name, ambient);
    const GLfloat diffuse[4] = {scale, scale, scale, 1.0f};
    real(light, GL_DIFFUSE, diffuse);
}

// A dropped glBegin draws its vertices as points, which leaves the primitive out but for
// its corners.
void glBegin(GLenum mode) {
    static const auto real = next<void (*)(GLenum)>("glBegin");
    real(dropped() ? GLenum(GL_POINTS) : mode);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    if (!dropped()) real(mode, first, count);
}

// The surface's viewport is set when its context is made current; the first clear moves it.
void glClear(GLbitfield mask) {
    static const auto real = next<void (*)(GLbitfield)>("glClear");
    static bool shifted = false;
    static const useconds_t delayUs = [] {
        const char* text = std::getenv("DOZAR_GL_FAULT_DELAY_US");
        return useconds_t(text != nullptr ? std::atoi(text) : 2000);
    }();
    if (activeFault() == Fault::kSlow) usleep(delayUs);
    if (activeFault() == Fault::kShift1 && !shifted) {
        shifted = true;
        static const auto getIntegerv = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
        static const auto viewport = next<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
        GLint v[4] = {};
        getIntegerv(GL_VIEWPORT, v);
        viewport(v[0] + 1, v[1], v[2], v[3]);
    }
    real(mask);
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) {
    static const auto real = next<void (*)(GLenum, GLenum, GLfloat)>("glTexParameterf");
    if (activeFault() == Fault::kNearest && name == GL_TEXTURE_MAG_FILTER) value = GL_NEAREST;
    real(target, name, value);
}

}  // extern "C"
