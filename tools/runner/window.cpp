/*
 * Drives the program's window on an X display through Xlib and the XTest extension. The
 * constructor opens the display and installs an error handler that ignores X errors, so each call
 * checks its own result instead. find must succeed before the other methods can act, since they
 * all work on the window it stores in window_. geometry gives the drawing area's screen origin,
 * which click and pressKey add to window-relative coordinates before faking input. capture reads
 * the same area back and turns each pixel into 8-bit RGB using the image's channel masks.
 */
#include "window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstring>

#include "core/identity.h"
#include "failure.h"
#include "platform/png_file.h"

namespace {

Display* asDisplay(void* d) { return static_cast<Display*>(d); }

// A window that vanishes between two requests must not end the runner: errors are ignored
// and the request's result is checked instead.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Counts the zero bits below the mask's lowest set bit, so 0xFF00 gives 8; a zero mask gives 0.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel to 0..255. For a green mask of 0x07E0 the shift is 5 and top is 63, so a value
// of 63 gives 255 and a value of 32 gives 32*255/63 = 129 after integer division. A zero mask
// yields 0 instead of dividing by zero.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long top = mask >> shiftOf(mask);
    return top == 0 ? 0 : uint8_t(value * 255 / top);
}

}  // namespace

// XOpenDisplay(nullptr) takes the display from $DISPLAY. The error handler applies to every
// connection in the process.
ProgramWindow::ProgramWindow() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) throw RunFailure("cannot open the X display");
    XSetErrorHandler(ignoreError);
    int event = 0, error = 0, major = 0, minor = 0;
    // click and pressKey cannot work without XTest, so a missing extension fails here rather than
    // later.
    if (!XTestQueryExtension(asDisplay(display_), &event, &error, &major, &minor))
        throw RunFailure("the X server has no XTest extension, so the runner cannot click");
}

ProgramWindow::~ProgramWindow() {
    if (display_ != nullptr) XCloseDisplay(asDisplay(display_));
}

// Walks the window tree depth first, at most three levels below parent. A child matches when its
// title equals kWindowTitle and it is viewable. When it also carries _NET_WM_PID as a single
// 32-bit item, that value must equal pid; a window without the property matches on its title
// alone. The first match stops the loop, and 0 means none was found or a query failed.
unsigned long ProgramWindow::search(unsigned long parent, pid_t pid, int depth) {
    Display* d = asDisplay(display_);
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
    unsigned long found = 0;
    const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
            bool ours = std::strcmp(name, kWindowTitle) == 0;
            XFree(name);
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (ours && XGetWindowProperty(d, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                           &after, &data) == Success &&
                data != nullptr) {
                // With format 32, Xlib hands each item back as a C long, hence the read through
                // unsigned long.
                if (format == 32 && items == 1) ours = pid_t(*reinterpret_cast<unsigned long*>(data)) == pid;
                XFree(data);
            }
            XWindowAttributes attributes;
            if (ours && XGetWindowAttributes(d, children[i], &attributes) && attributes.map_state == IsViewable)
                found = children[i];
        }
        // A window manager puts the program's window inside a frame of its own.
        if (found == 0 && depth < 3) found = search(children[i], pid, depth + 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool ProgramWindow::find(pid_t pid) {
    window_ = search(DefaultRootWindow(asDisplay(display_)), pid, 0);
    return window_ != 0;
}

// All four outputs stay zero when there is no window or its attributes cannot be read.
// XTranslateCoordinates gives the position relative to the root, whereas attributes.x and y would
// be relative to the parent, which may be a frame.
void ProgramWindow::geometry(int& x, int& y, int& width, int& height) {
    Display* d = asDisplay(display_);
    XWindowAttributes attributes;
    x = y = width = height = 0;
    if (window_ == 0 || !XGetWindowAttributes(d, window_, &attributes)) return;
    Window child = 0;
    XTranslateCoordinates(d, window_, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    width = attributes.width;
    height = attributes.height;
}

// Climbs parents until the one whose parent is the root, at most eight steps. That window's
// attributes give its position on the root. A failed query leaves the result at 0,0.
void ProgramWindow::outerOrigin(int& x, int& y) {
    Display* d = asDisplay(display_);
    x = y = 0;
    Window top = window_;
    for (int depth = 0; top != 0 && depth < 8; ++depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, top, &root, &parent, &children, &count)) return;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) break;
        top = parent;
    }
    XWindowAttributes attributes;
    if (top != 0 && XGetWindowAttributes(d, top, &attributes)) {
        x = attributes.x;
        y = attributes.y;
    }
}

bool ProgramWindow::viewable() {
    XWindowAttributes attributes;
    return window_ != 0 && XGetWindowAttributes(asDisplay(display_), window_, &attributes) &&
           attributes.map_state == IsViewable;
}

void ProgramWindow::screenSize(int& width, int& height) {
    Display* d = asDisplay(display_);
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
}

// x and y are relative to the drawing area. Without a window, geometry returns zeros, so they act
// as screen coordinates. The 40 ms wait lets the motion arrive before the press, and the timestamp
// is taken right after the press is flushed.
long ProgramWindow::click(int x, int y, int holdMs) {
    Display* d = asDisplay(display_);
    int wx = 0, wy = 0, w = 0, h = 0;
    geometry(wx, wy, w, h);
    XTestFakeMotionEvent(d, DefaultScreen(d), wx + x, wy + y, CurrentTime);
    XFlush(d);
    waitMs(40);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    const long pressed = monotonicMs();
    waitMs(holdMs);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    return pressed;
}

void ProgramWindow::pressEscape() { pressKey(XK_Escape); }

void ProgramWindow::pressKey(unsigned long keysym) {
    Display* d = asDisplay(display_);
    int wx = 0, wy = 0, w = 0, h = 0;
    geometry(wx, wy, w, h);
    // Without a window manager, keys go to the focus window or the one under the pointer.
    XTestFakeMotionEvent(d, DefaultScreen(d), wx + w / 2, wy + h / 2, CurrentTime);
    // Focus is set explicitly so the key reaches this window even when another window has focus.
    XSetInputFocus(d, window_, RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(d, keysym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XFlush(d);
    waitMs(40);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

// Sends a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW; the program decides how to
// respond. Without a found window, nothing is sent.
void ProgramWindow::closeWindow() {
    Display* d = asDisplay(display_);
    if (window_ == 0) return;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window_, False, NoEventMask, &event);
    XFlush(d);
}

std::string ProgramWindow::title() {
    char* name = nullptr;
    std::string text;
    if (window_ != 0 && XFetchName(asDisplay(display_), window_, &name) && name != nullptr) {
        text = name;
        XFree(name);
    }
    return text;
}

std::string ProgramWindow::windowClass() {
    XClassHint hint{nullptr, nullptr};
    std::string text;
    if (window_ != 0 && XGetClassHint(asDisplay(display_), window_, &hint)) {
        // Missing parts become empty, so a hint with only a name gives "name.".
        text = std::string(hint.res_name ? hint.res_name : "") + "." + (hint.res_class ? hint.res_class : "");
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    return text;
}

bool ProgramWindow::capture(Picture& picture) {
    Display* d = asDisplay(display_);
    int x = 0, y = 0, w = 0, h = 0;
    geometry(x, y, w, h);
    if (w <= 0 || h <= 0) return false;
    // A null result, for instance when part of the window lies off the screen, makes capture
    // return false and leaves the picture unchanged.
    XImage* image = XGetImage(d, window_, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (image == nullptr) return false;
    picture.width = w;
    picture.height = h;
    picture.rgb.clear();
    // Three bytes per pixel, rows stored top first in the order they are read.
    picture.rgb.reserve(size_t(w) * size_t(h) * 3);
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            picture.rgb.push_back(channel(pixel, image->red_mask));
            picture.rgb.push_back(channel(pixel, image->green_mask));
            picture.rgb.push_back(channel(pixel, image->blue_mask));
        }
    }
    XDestroyImage(image);
    return true;
}

bool savePicture(const Picture& picture, const std::string& path) {
    return writeCompressedPng(path, picture.width, picture.height, picture.rgb);
}
