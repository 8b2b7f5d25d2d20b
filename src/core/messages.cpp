/*
 * Builds one line, the program name, the kind and the caller's format with a newline appended, and
 * passes it to vfprintf on standard error. printError uses an empty kind and printWarning uses
 * "warning: ".
 */
#include "core/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/identity.h"

namespace {

void print(const char* kind, const char* format, std::va_list arguments) {
    const std::string line = std::string(kProgramName) + ": " + kind + format + "\n";
    std::vfprintf(stderr, line.c_str(), arguments);
}

}  // namespace

void printError(const char* format, ...) {
    std::va_list arguments;
    // The va_list is started and ended here in the variadic caller; print only reads it.
    va_start(arguments, format);
    print("", format, arguments);
    va_end(arguments);
}

void printWarning(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    print("warning: ", format, arguments);
    va_end(arguments);
}
