/*
 * Describes the machine a result comes from: the processor model and count from the text of
 * /proc/cpuinfo, the uname system fields, and the local time as an ISO 8601 string with its offset
 * from UTC.
 */
#include "machine.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "input_file.h"

void parseCpuInfo(const std::string& text, std::string& model, int& cores) {
    std::istringstream in(text);
    std::string line;
    model.clear();
    cores = 0;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // Each "processor" line counts one logical processor. Only the first model line found is
        // kept.
        if (key == "processor") ++cores;
        // x86 says "model name"; some ARM kernels only "Hardware" or "Model".
        if (model.empty() && (key == "model name" || key == "Hardware" || key == "Model")) model = value;
    }
    if (model.empty()) model = "unknown";
}

MachineInfo describeMachine() {
    MachineInfo machine;
    parseCpuInfo(readWholeText("/proc/cpuinfo"), machine.cpuModel, machine.cpuCores);
    utsname names{};
    machine.kernel = uname(&names) == 0
                         ? std::string(names.sysname) + " " + names.release + " " + names.machine
                         : "unknown";
    return machine;
}

std::string isoDate(const std::tm& local, long offsetSeconds) {
    const char sign = offsetSeconds < 0 ? '-' : '+';
    // Seconds become whole minutes, wrapped within a day. 3600 gives 60, printed as +01:00; -19800
    // gives 330, printed as -05:30.
    const long offset = std::labs(offsetSeconds) / 60 % (24 * 60);  // minutes
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, sign, offset / 60,
                  offset % 60);
    return text;
}

std::string isoDateNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff holds this moment's offset east of UTC in seconds, daylight saving included.
    return isoDate(local, local.tm_gmtoff);
}
