#pragma once
// Which renderers draw on the CPU: their frame rates say nothing about a graphics driver.
// Shared by the program and the runner.
#include <string>

inline bool isSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "lavapipe"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}
