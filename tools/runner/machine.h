#pragma once
// What a result was measured on, beside what the program's own log says.
#include <ctime>
#include <string>

struct MachineInfo {
    std::string cpuModel;  // "unknown" when /proc/cpuinfo does not say
    int cpuCores = 0;      // logical processors listed in /proc/cpuinfo
    std::string kernel;    // uname: system, release and machine
};

MachineInfo describeMachine();

// The model name and count of processors in the text of /proc/cpuinfo.
void parseCpuInfo(const std::string& text, std::string& model, int& cores);

// "2026-12-12T23:40:05+01:00" for a moment and its local time and offset east of UTC.
std::string isoDate(const std::tm& local, long offsetSeconds);
std::string isoDateNow();
