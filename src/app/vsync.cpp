/*
 * Turns off swap synchronisation for the current GLX context. It tries GLX_EXT_swap_control first
 * and GLX_MESA_swap_control second, each only when the extension string names it exactly and its
 * entry point resolves. hasExtension does that exact-name check on the space-separated list.
 */
#include "app/vsync.h"

#include <GL/glx.h>

#include <cstring>

namespace {

using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned int);

void* lookUp(const char* name) {
    return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

bool hasExtension(const char* extensionList, const char* name) {
    if (extensionList == nullptr || name == nullptr || *name == '\0') return false;
    const size_t length = std::strlen(name);
    // strstr alone would also match a longer name that begins with the wanted one, so each hit
    // must start the list or follow a space, and end at a space or the terminator; the search then
    // resumes past the hit.
    for (const char* at = extensionList; (at = std::strstr(at, name)) != nullptr; at += length) {
        const bool startsToken = at == extensionList || at[-1] == ' ';
        const bool endsToken = at[length] == ' ' || at[length] == '\0';
        if (startsToken && endsToken) return true;
    }
    return false;
}

SwapControlReport disableVsync() {
    SwapControlReport report;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) return report;
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    // The SGI extension cannot set interval 0, so it is not used. The interval is not
    // queried back: on Mesa under Xvfb that query crashes.
    if (hasExtension(extensions, "GLX_EXT_swap_control")) {
        if (auto setInterval = reinterpret_cast<SwapIntervalExt>(lookUp("glXSwapIntervalEXT"))) {
            setInterval(display, drawable, 0);
            report.extension = "GLX_EXT_swap_control";
            report.intervalZeroSet = true;
            return report;
        }
    }
    if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        if (auto setInterval = reinterpret_cast<SwapIntervalMesa>(lookUp("glXSwapIntervalMESA"))) {
            report.extension = "GLX_MESA_swap_control";
            // The MESA call returns 0 when it accepts the interval, so its answer decides
            // intervalZeroSet.
            report.intervalZeroSet = setInterval(0) == 0;
        }
    }
    return report;
}
