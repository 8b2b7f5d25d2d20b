// Preloaded into the program by the end-to-end tests: its first frames take long, as on a
// machine with a cold shader cache, so that a click's press and release both fall between
// two of its ticks.
#include <dlfcn.h>
#include <unistd.h>

namespace {
constexpr int kSlowFrames = 12;
constexpr useconds_t kFrameDelayUs = 400000;
int framesShown = 0;
}  // namespace

extern "C" void glutSwapBuffers() {
    using Swap = void (*)();
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (framesShown++ < kSlowFrames) usleep(kFrameDelayUs);
    if (real != nullptr) real();
}
