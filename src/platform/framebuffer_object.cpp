/*
 * Builds an off-screen render target: a framebuffer object with an RGBA8 colour renderbuffer and a
 * 24-bit depth renderbuffer, reaching every GL call through the lookup it is given.
 * framebufferCalls resolves the entry points, core names first and the EXT names as a fallback.
 * The destructor, bind and unbind call it again from the stored lookup; the resolved pointers are
 * not kept. The constructor leaves the object bound with the viewport at its size, and bind and
 * unbind then move draws between it and the context's own surface.
 */
#include "platform/framebuffer_object.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <stdexcept>

namespace {

template <typename Function>
Function find(GlLookup lookup, const char* name) {
    return reinterpret_cast<Function>(lookup(name));
}

// The entry points, core (3.0) or, where only those exist, the extension's with the same
// signatures.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    void (*viewport)(GLint, GLint, GLsizei, GLsizei);
};

template <typename Function>
Function coreOrExt(GlLookup lookup, const char* core) {
    // For example, glGenFramebuffers is tried first and glGenFramebuffersEXT only when that is
    // nullptr.
    Function function = find<Function>(lookup, core);
    return function != nullptr ? function : find<Function>(lookup, (std::string(core) + "EXT").c_str());
}

// genFramebuffers is nullptr unless every entry point is there.
FramebufferCalls framebufferCalls(GlLookup lookup) {
    FramebufferCalls calls{
        coreOrExt<PFNGLGENFRAMEBUFFERSPROC>(lookup, "glGenFramebuffers"),
        coreOrExt<PFNGLDELETEFRAMEBUFFERSPROC>(lookup, "glDeleteFramebuffers"),
        coreOrExt<PFNGLBINDFRAMEBUFFERPROC>(lookup, "glBindFramebuffer"),
        coreOrExt<PFNGLGENRENDERBUFFERSPROC>(lookup, "glGenRenderbuffers"),
        coreOrExt<PFNGLDELETERENDERBUFFERSPROC>(lookup, "glDeleteRenderbuffers"),
        coreOrExt<PFNGLBINDRENDERBUFFERPROC>(lookup, "glBindRenderbuffer"),
        coreOrExt<PFNGLRENDERBUFFERSTORAGEPROC>(lookup, "glRenderbufferStorage"),
        coreOrExt<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(lookup, "glFramebufferRenderbuffer"),
        coreOrExt<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(lookup, "glCheckFramebufferStatus"),
        find<void (*)(GLint, GLint, GLsizei, GLsizei)>(lookup, "glViewport"),
    };
    // genFramebuffers is not in this check because it serves as the flag: when it is missing it is
    // already nullptr.
    const bool whole = calls.deleteFramebuffers && calls.bindFramebuffer && calls.genRenderbuffers &&
                       calls.deleteRenderbuffers && calls.bindRenderbuffer && calls.renderbufferStorage &&
                       calls.framebufferRenderbuffer && calls.checkFramebufferStatus && calls.viewport;
    if (!whole) calls.genFramebuffers = nullptr;
    return calls;
}

}  // namespace

FramebufferObject::FramebufferObject(int width, int height, GlLookup lookup, const std::string& where)
    : width_(width), height_(height), lookup_(lookup) {
    const FramebufferCalls gl = framebufferCalls(lookup);
    // The check comes before any GL call, so nothing is created when an entry point is missing.
    if (gl.genFramebuffers == nullptr) throw std::runtime_error("no framebuffer objects on " + where);
    // Index 0 is colour and index 1 is depth, matching formats and the two attachments below.
    gl.genRenderbuffers(2, renderbuffers_);
    const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT24};
    for (int i = 0; i < 2; ++i) {
        gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[i]);
        gl.renderbufferStorage(GL_RENDERBUFFER, formats[i], width_, height_);
    }
    gl.genFramebuffers(1, &fbo_);
    // The object is bound before the attachment calls because they act on the bound framebuffer.
    gl.bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    // Mesa rasterizes window-system surfaces upside down in memory, so their edges round
    // a little differently; where it can, the object is laid out the same way.
    auto getStringi = find<const GLubyte* (*)(GLenum, GLuint)>(lookup, "glGetStringi");
    auto getIntegerv = find<void (*)(GLenum, GLint*)>(lookup, "glGetIntegerv");
    auto framebufferParameteri = find<void (*)(GLenum, GLenum, GLint)>(lookup, "glFramebufferParameteri");
    bool flipY = false;
    // Without glGetStringi or glGetIntegerv the extension search is skipped and flipY stays false.
    if (getStringi != nullptr && getIntegerv != nullptr) {
        GLint extensions = 0;
        getIntegerv(GL_NUM_EXTENSIONS, &extensions);
        for (GLint i = 0; i < extensions && !flipY; ++i) {
            const GLubyte* name = getStringi(GL_EXTENSIONS, GLuint(i));
            flipY = name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), "GL_MESA_framebuffer_flip_y") == 0;
        }
    }
    if (flipY && framebufferParameteri != nullptr) framebufferParameteri(GL_FRAMEBUFFER, GL_FRAMEBUFFER_FLIP_Y_MESA, GL_TRUE);
    // When the object is incomplete, binding 0 first sends draws back to the context's own
    // surface, and every name made above is deleted before the throw.
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.deleteFramebuffers(1, &fbo_);
        gl.deleteRenderbuffers(2, renderbuffers_);
        throw std::runtime_error("the framebuffer object is incomplete on " + where);
    }
    // A context made current without a surface starts with an empty viewport.
    gl.viewport(0, 0, width_, height_);
}

// The context must still be current here; OffscreenContext resets its framebuffer before it
// releases the context.
FramebufferObject::~FramebufferObject() {
    const FramebufferCalls gl = framebufferCalls(lookup_);
    gl.deleteFramebuffers(1, &fbo_);
    gl.deleteRenderbuffers(2, renderbuffers_);
}

// Sets the viewport again on each bind, since drawing to the context's own surface may have
// changed it.
void FramebufferObject::bind() {
    const FramebufferCalls gl = framebufferCalls(lookup_);
    gl.bindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.viewport(0, 0, width_, height_);
}

void FramebufferObject::unbind() { framebufferCalls(lookup_).bindFramebuffer(GL_FRAMEBUFFER, 0); }
