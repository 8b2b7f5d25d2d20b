/*
 * Runs validation's reference side: this program is started again through /proc/self/exe with the
 * reference-side option, its standard output redirected into a pipe and its environment cleared of
 * driver settings and set to ask for llvmpipe. The parent reads the child's first line as its
 * renderer, then each moment's raw RGB frame in order, then waits for it and checks its exit
 * status. writeSoftwareMoments is the child's half and writes exactly that stream. ReferenceSide's
 * destructor calls finish, so the child is waited for when a read throws as well.
 */
#include "app/reference_side.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "contract/program_options.h"
#include "core/gl.h"
#include "core/identity.h"
#include "core/messages.h"
#include "platform/child_pipe.h"

// The process's environment, copied entry by entry and filtered for the child.
extern char** environ;

namespace {

// Settings that choose or change the driver, by name or by the start of the name.
const char* const kDriverVariables[] = {"LD_PRELOAD", "LD_LIBRARY_PATH", "LIBGL_DRIVERS_PATH",
                                        "__GLX_VENDOR_LIBRARY_NAME", "__EGL_VENDOR_LIBRARY_FILENAMES",
                                        "__EGL_VENDOR_LIBRARY_DIRS", "GALLIUM_DRIVER"};
const char* const kDriverPrefixes[] = {"LP_",  "MESA_", "GALLIUM_", "LIBGL_",  "__GL", "__EGL", "EGL_", "GBM_",
                                       "VK_",  "ZINK_", "SOFTPIPE_", "DRI_",   "NIR_", "GLSL_", "DOZAR_"};
// The vendor library that holds llvmpipe, where the EGL dispatch looks for it.
const char* const kMesaVendorFiles[] = {"/usr/share/glvnd/egl_vendor.d/50_mesa.json",
                                        "/usr/local/share/glvnd/egl_vendor.d/50_mesa.json",
                                        "/etc/glvnd/egl_vendor.d/50_mesa.json"};

// Compares only the part before '=' (the whole entry when there is none): 'MESA_DEBUG=1' matches
// the prefix 'MESA_' and 'LD_PRELOAD=x' the exact name, while 'LD_PRELOADX=x' matches neither.
bool selectsDriver(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('='));
    for (const char* variable : kDriverVariables)
        if (name == variable) return true;
    for (const char* prefix : kDriverPrefixes)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// The child's arguments, built before the fork: nothing but exec happens after it.
struct ReferenceCommand {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    // argv and envp point into the strings above, so those strings must not change once pointAt
    // has run.
    std::vector<char*> argv;
    std::vector<char*> envp;
};

// Pointers into each string's own buffer, ended by the null that execve needs; they stay valid
// only while the strings are neither changed nor moved.
void pointAt(std::vector<std::string>& strings, std::vector<char*>& pointers) {
    for (std::string& s : strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
}

// Starts this program as the reference side; its standard output is the returned pipe.
pid_t startReferenceSide(const OffscreenSettings& settings, const std::string& referencePictures, int& output) {
    ReferenceCommand command;
    command.arguments = {kProgramName,
                         optionArgument(kReferenceSideOption),
                         optionArgument(kSizeOption),
                         std::to_string(settings.width) + "x" + std::to_string(settings.height),
                         optionArgument(kMomentsPerSceneOption),
                         std::to_string(settings.momentsPerScene)};
    // An empty path passes no pictures option at all.
    if (!referencePictures.empty()) {
        command.arguments.push_back(optionArgument(kPicturesOption));
        command.arguments.push_back(referencePictures);
    }
    std::vector<std::string> current;
    for (char** entry = environ; *entry != nullptr; ++entry) current.push_back(*entry);
    command.environment = referenceEnvironment(current);
    pointAt(command.arguments, command.argv);
    pointAt(command.environment, command.envp);

    std::fflush(nullptr);  // nothing buffered is written twice
    ChildPipe child;
    // Runs in the child: the pipe's write end becomes its standard output, and the spare
    // descriptor is closed so only standard output holds it.
    const ChildStart started = startChildWithPipe(child, false, [&command](int writeEnd) {
        dup2(writeEnd, STDOUT_FILENO);
        close(writeEnd);
        // /proc/self/exe names this program's own binary, whatever argv[0] says.
        execve("/proc/self/exe", command.argv.data(), command.envp.data());
    });
    if (started != ChildStart::kStarted) return -1;
    output = child.readEnd;
    return child.pid;
}

// Loops until size bytes are in, retrying a read a signal interrupted; end of file or any other
// error first gives false, with part of the buffer possibly filled.
bool readAll(int fd, uint8_t* into, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

}  // namespace

ReferenceSide::ReferenceSide(const OffscreenSettings& settings, const std::string& referencePictures) {
    child_ = startReferenceSide(settings, referencePictures, output_);
    if (child_ < 0) throw std::runtime_error("cannot start the reference side");
}

// Reads one byte at a time so no byte of the first frame is taken; a line that ends early, never
// ends or passes 512 bytes throws.
std::string ReferenceSide::renderer() {
    std::string line;
    uint8_t c = 0;
    while (line.size() < 512 && readAll(output_, &c, 1) && c != '\n') line += char(c);
    if (c != '\n') throw std::runtime_error("the reference side could not draw (see its message above)");
    return line;
}

// frame must already have the full frame size; the child's frames carry no length of their own.
void ReferenceSide::read(Frame& frame) {
    if (!readAll(output_, frame.data(), frame.size()))
        throw std::runtime_error("the reference side stopped before the last moment");
}

// The pipe is closed before waiting, so a child still writing meets a closed pipe instead of
// waiting for a reader. child_ is set to -1 afterwards, so later calls, the destructor's among
// them, return the stored result.
bool ReferenceSide::finish() {
    if (child_ < 0) return ended_;
    close(output_);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    ended_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return ended_;
}

// Driver entries are dropped first, then llvmpipe is asked for; only the first readable Mesa
// vendor file is named.
std::vector<std::string> referenceEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> kept;
    for (const std::string& entry : environment)
        if (!selectsDriver(entry)) kept.push_back(entry);
    kept.push_back("LIBGL_ALWAYS_SOFTWARE=1");
    kept.push_back("GALLIUM_DRIVER=llvmpipe");
    for (const char* file : kMesaVendorFiles) {
        if (access(file, R_OK) == 0) {
            kept.push_back(std::string("__EGL_VENDOR_LIBRARY_FILENAMES=") + file);
            break;
        }
    }
    return kept;
}

// Every frame is allocated before reading, width*height*3 bytes each: 800x600 gives 1,440,000
// bytes a frame. momentCount must equal the number of moments the child draws for
// settings.momentsPerScene.
std::vector<Frame> referenceFrames(const OffscreenSettings& settings, const std::string& referencePictures,
                                   size_t momentCount, std::string& error) {
    try {
        ReferenceSide reference(settings, referencePictures);
        const std::string renderer = reference.renderer();
        // A renderer name without 'llvmpipe' means the environment did not reach the software
        // rasterizer, so its frames are refused as a reference.
        if (renderer.find("llvmpipe") == std::string::npos)
            throw std::runtime_error("the reference side drew with '" + renderer + "', not llvmpipe");
        std::vector<Frame> frames(momentCount, Frame(size_t(settings.width) * size_t(settings.height) * 3));
        for (Frame& frame : frames) reference.read(frame);
        if (!reference.finish()) throw std::runtime_error("the reference side ended with a failure");
        return frames;
    } catch (const std::exception& failure) {
        error = failure.what();
        return {};
    }
}

// Always draws on the surfaceless platform, whatever device the settings name.
int writeSoftwareMoments(const OffscreenSettings& settings) {
    try {
        OffscreenContext context(settings.width, settings.height, kSurfaceless);
        std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // written turns false at the first failed write or flush, and the && then skips every
        // later fwrite.
        bool written = std::fflush(stdout) == 0;
        renderFilmMoments(settings.width, settings.height, filmMoments(settings.momentsPerScene),
                          [&](const FilmMoment&, const Frame& frame) {
                              written = written && std::fwrite(frame.data(), 1, frame.size(), stdout) == frame.size();
                          });
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        printError("the reference side failed: %s", error.what());
        return 1;
    }
}
