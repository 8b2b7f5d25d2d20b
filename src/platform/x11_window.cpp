// Window placement below the toolkit, for an X server without a window manager.
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/x11_window.h"

bool placeUnframedWindow(bool fullScreen, int x, int y, int width, int height) {
    // The toolkit draws into its window directly, so the current drawable is that window.
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (display == nullptr || window == 0) return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return true;
    if (children != nullptr) XFree(children);
    // A window manager reparents the window into its frame and places it itself.
    if (parent != root) return true;
    if (fullScreen) {
        const int screen = DefaultScreen(display);
        x = y = 0;
        width = DisplayWidth(display, screen);
        height = DisplayHeight(display, screen);
    }
    if (width <= 0 || height <= 0) return true;
    int atX = 0, atY = 0;
    unsigned int atWidth = 0, atHeight = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &atX, &atY, &atWidth, &atHeight, &border, &depth)) return true;
    if (atX == x && atY == y && atWidth == unsigned(width) && atHeight == unsigned(height)) return true;
    XMoveResizeWindow(display, window, x, y, unsigned(width), unsigned(height));
    XFlush(display);
    return false;
}
