#pragma once
// A framebuffer object with colour and depth renderbuffers, on the current context: what an
// off-screen context draws into where it has no pbuffer, and where the windowed stress run
// draws its checks at the run's size whatever the window's size is then. Every GL entry
// point comes through the lookup given, as each context's platform hands them out.
#include <string>

// A GL entry point by name; nullptr where the context has none.
using GlFunction = void (*)();
using GlLookup = GlFunction (*)(const char* name);

class FramebufferObject {
public:
    // Makes and binds it, with the viewport at its size. Throws std::runtime_error naming
    // where when the context has no framebuffer objects or the object is incomplete.
    FramebufferObject(int width, int height, GlLookup lookup, const std::string& where);
    ~FramebufferObject();
    FramebufferObject(const FramebufferObject&) = delete;
    FramebufferObject& operator=(const FramebufferObject&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // Draws go here, with the viewport at its size.
    void bind();
    // Draws go to the context's own surface again.
    void unbind();

private:
    int width_;
    int height_;
    GlLookup lookup_;
    unsigned int fbo_ = 0;
    unsigned int renderbuffers_[2] = {0, 0};  // colour, depth
};
