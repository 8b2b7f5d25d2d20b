// Preloaded into the program to play a faulty driver: DOZAR_GL_FAULT names one changed GL
// behaviour, and only a process that has both the preload and the variable draws it. The
// validation's reference side gets neither. DOZAR_GL_FAULT_AFTER=SECONDS plays a driver that
// goes wrong only once it has run that long (as a GPU that fails when hot): the fault holds
// from then on, on the process's monotonic clock (a preloaded fast clock's, when there is
// one), counted from its first GL call here. Only the faults of calls made all along (blend,
// cull-front, drop-50, slow and the faults of one object) can begin late; the others act on
// start-up's calls. The faults of one object know it by its texture: textures are loaded in
// a fixed order at start-up, and the program binds each before it draws with it. The slow
// fault draws every picture right and takes DOZAR_GL_FAULT_DELAY_US (2000 by default)
// longer for each frame's clear, as a GPU that throttles when hot.
#include <GL/gl.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

enum class Fault {
    kNone, kBlend, kCullFront, kLight80, kLight95, kDrop50, kShift1, kNearest,
    kSwap128, kDiffuse95, kMinNearest, kBlendContrail, kDropStores, kShiftDraken, kSlow
};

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
    {"swap-128", Fault::kSwap128},     // red and blue swapped in the 128-pixel textures (sun, contrails, stores)
    {"diffuse-95", Fault::kDiffuse95}, // light 0's diffuse colour at 0.95, its ambient as set
    {"min-nearest", Fault::kMinNearest},        // minified textures unfiltered
    {"blend-contrail", Fault::kBlendContrail},  // the bomber's contrails blended additively
    {"drop-stores", Fault::kDropStores},        // the fighter's two stores (small meshes) left out
    {"shift-draken", Fault::kShiftDraken},      // the fighter's body one pixel to the right
    {"slow", Fault::kSlow},                     // each clear delayed, the pictures right
};

// Which texture each load made, in load order: the 5th texture loaded is the fighter's
// body, the 1st and 4th of 128 pixels its stores and the bomber's contrail.
constexpr int kDrakenBodyLoad = 5;
constexpr int kDrakenStores128 = 1;
constexpr int kTu95Contrail128 = 4;
struct LoadedTexture {
    int load = 0;        // 1 for the first texture loaded
    int load128 = 0;     // 1 for the first 128-pixel one, 0 for the others
};
std::vector<LoadedTexture> loaded;  // by texture name
GLuint bound = 0;                   // the 2D texture bound last
int loads = 0, loads128 = 0;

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

// The texture the next draw samples: none while texturing is off (a later untextured draw
// leaves the last object's texture bound).
const LoadedTexture& boundTexture() {
    static const LoadedTexture none;
    static const auto isEnabled = next<GLboolean (*)(GLenum)>("glIsEnabled");
    return bound < loaded.size() && isEnabled(GL_TEXTURE_2D) ? loaded[bound] : none;
}

float lightScale() {
    switch (activeFault()) {
        case Fault::kLight80: return 0.8f;
        case Fault::kLight95: return 0.95f;
        default: return 1.0f;
    }
}

// True for the draws the drop faults leave out.
bool dropped() {
    static int draws = 0;
    if (activeFault() == Fault::kDropStores) return boundTexture().load128 == kDrakenStores128;
    return activeFault() == Fault::kDrop50 && ++draws % 50 == 0;
}

// The blend function the program set last, and whether a draw of one object changed it.
GLenum programSource = GL_SRC_ALPHA, programDestination = GL_ONE_MINUS_SRC_ALPHA;
bool objectState = false;

// Before a draw: the state the faults of one object give it.
void beginObject() {
    const Fault fault = activeFault();
    if (fault == Fault::kBlendContrail && boundTexture().load128 == kTu95Contrail128) {
        static const auto blendFunc = next<void (*)(GLenum, GLenum)>("glBlendFunc");
        blendFunc(programSource, GL_ONE);
        objectState = true;
    } else if (fault == Fault::kShiftDraken && boundTexture().load == kDrakenBodyLoad) {
        static const auto getIntegerv = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
        static const auto viewport = next<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
        GLint v[4] = {};
        getIntegerv(GL_VIEWPORT, v);
        viewport(v[0] + 1, v[1], v[2], v[3]);
        objectState = true;
    }
}

// After it: the program's state back.
void endObject() {
    if (!objectState) return;
    objectState = false;
    if (activeFault() == Fault::kBlendContrail) {
        static const auto blendFunc = next<void (*)(GLenum, GLenum)>("glBlendFunc");
        blendFunc(programSource, programDestination);
    } else {
        static const auto getIntegerv = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
        static const auto viewport = next<void (*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
        GLint v[4] = {};
        getIntegerv(GL_VIEWPORT, v);
        viewport(v[0] - 1, v[1], v[2], v[3]);
    }
}

}  // namespace

extern "C" {

void glBlendFunc(GLenum source, GLenum destination) {
    static const auto real = next<void (*)(GLenum, GLenum)>("glBlendFunc");
    programSource = source;
    programDestination = destination;
    if (activeFault() == Fault::kBlend) destination = GL_ONE;
    real(source, destination);
}

void glBindTexture(GLenum target, GLuint name) {
    static const auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    if (target == GL_TEXTURE_2D) bound = name;
    real(target, name);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels) {
    static const auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    if (target == GL_TEXTURE_2D && level == 0) {
        if (loaded.size() <= bound) loaded.resize(bound + 1);
        loaded[bound] = {++loads, width == 128 ? ++loads128 : 0};
    }
    if (activeFault() != Fault::kSwap128 || width != 128 || pixels == nullptr || format != GL_RGBA ||
        type != GL_UNSIGNED_BYTE) {
        real(target, level, internalFormat, width, height, border, format, type, pixels);
        return;
    }
    std::vector<unsigned char> swapped(static_cast<const unsigned char*>(pixels),
                                       static_cast<const unsigned char*>(pixels) + size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i + 3 < swapped.size(); i += 4) std::swap(swapped[i], swapped[i + 2]);
    real(target, level, internalFormat, width, height, border, format, type, swapped.data());
}

void glCullFace(GLenum mode) {
    static const auto real = next<void (*)(GLenum)>("glCullFace");
    if (activeFault() == Fault::kCullFront && mode == GL_BACK) mode = GL_FRONT;
    real(mode);
}

// Start-up sets light 0's ambient colour; its diffuse colour stays GL's default of 1.
void glLightfv(GLenum light, GLenum name, const GLfloat* values) {
    static const auto real = next<void (*)(GLenum, GLenum, const GLfloat*)>("glLightfv");
    if (activeFault() == Fault::kDiffuse95 && name == GL_AMBIENT) {
        real(light, name, values);
        const GLfloat diffuse[4] = {0.95f, 0.95f, 0.95f, 1.0f};
        real(light, GL_DIFFUSE, diffuse);
        return;
    }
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
    beginObject();
    real(dropped() ? GLenum(GL_POINTS) : mode);
}

void glEnd() {
    static const auto real = next<void (*)()>("glEnd");
    real();
    endObject();
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    beginObject();
    if (!dropped()) real(mode, first, count);
    endObject();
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
    if (activeFault() == Fault::kMinNearest && name == GL_TEXTURE_MIN_FILTER) value = GL_NEAREST;
    real(target, name, value);
}

}  // extern "C"
