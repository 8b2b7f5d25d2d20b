#pragma once
// Fresh directories and files of a test's own under TMPDIR (/tmp when it is unset), so that
// tests running at once never meet and nothing left from an earlier run is read.
#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

inline std::string tempPattern(const std::string& stem) {
    const char* base = std::getenv("TMPDIR");
    return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + stem + "-XXXXXX";
}

inline std::string makeTempDir(const std::string& stem) {
    std::string path = tempPattern(stem);
    if (mkdtemp(path.data()) == nullptr) throw std::runtime_error("cannot make a directory like " + path);
    return path;
}
