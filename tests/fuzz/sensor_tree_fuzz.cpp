// The sensor reader on trees made from the input: any of the files it looks for, and some it
// does not, as a regular file of any bytes, a directory, a FIFO, a link to an endless device
// or a link to itself. It finds and reads without waiting or crashing, and every value it
// gives is one hardware can give.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sensors.h"

namespace fs = std::filesystem;

namespace {

const char* const kPaths[] = {
    "sys/class/drm/card0/device/hwmon/hwmon1/name",
    "sys/class/drm/card0/device/hwmon/hwmon1/temp1_input",
    "sys/class/drm/card0/device/hwmon/hwmon1/power1_average",
    "sys/class/drm/card0/device/hwmon/hwmon1/power1_input",
    "sys/class/drm/card0/device/hwmon/hwmon1/fan1_input",
    "sys/class/drm/card0/device/pp_dpm_sclk",
    "sys/class/drm/card0/gt_act_freq_mhz",
    "sys/class/drm/card1/gt/gt0/rps_act_freq_mhz",
    "sys/class/drm/card0-DP-1/status",
    "sys/class/hwmon/hwmon0/name",
    "sys/class/hwmon/hwmon0/temp1_label",
    "sys/class/hwmon/hwmon0/temp1_input",
    "sys/class/hwmon/hwmon7/name",
    "sys/class/hwmon/hwmon7/temp3_label",
    "sys/class/hwmon/hwmon7/temp3_input",
    "sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq",
    "sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq",
    "sys/devices/system/cpu/cpu12/cpufreq/scaling_cur_freq",
};
constexpr size_t kPathCount = sizeof kPaths / sizeof *kPaths;

const std::string& root() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp != nullptr ? tmp : "/tmp") + "/sensor-tree-fuzz-" + std::to_string(getpid());
    }();
    return path;
}

// Each entry: a kind byte (its path and what it is), a length byte, then that many bytes.
void makeTree(const uint8_t* data, std::size_t size) {
    std::error_code ignored;
    fs::remove_all(root(), ignored);
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::string path = root() + "/" + kPaths[data[at] % kPathCount];
        const int kind = (data[at] / kPathCount) % 5;
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::string text(reinterpret_cast<const char*>(data + at + 2), length);
        at += 2 + length;
        fs::create_directories(fs::path(path).parent_path(), ignored);
        fs::remove_all(path, ignored);
        switch (kind) {
            case 0: std::ofstream(path, std::ios::binary) << text; break;
            case 1: fs::create_directories(path, ignored); break;
            case 2: mkfifo(path.c_str(), 0600); break;
            case 3: fs::create_symlink("/dev/zero", path, ignored); break;
            default: fs::create_symlink(path, path, ignored); break;
        }
    }
}

bool within(float value, float low, float high) { return std::isnan(value) || (value >= low && value <= high); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    makeTree(data, size);
    const SensorReader reader(root());
    SensorSample sample;
    reader.read(sample);
    if (reader.describe().empty()) __builtin_trap();
    if (!within(sample.gpuTemperatureC, -100, 250) || !within(sample.cpuTemperatureC, -100, 250) ||
        !within(sample.gpuPowerW, 0, 5000) || !within(sample.gpuFanRpm, 0, 50000) ||
        !within(sample.gpuClockMhz, 0, 20000))
        __builtin_trap();
    if (sample.coreCount < 0 || sample.coreCount > kMaxSensorCores) __builtin_trap();
    for (int i = 0; i < sample.coreCount; ++i)
        if (!within(sample.coreMhz[i], 0, 20000)) __builtin_trap();
    return 0;
}
