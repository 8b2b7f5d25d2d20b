#include "platform/sensors.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kSensorNames[] = {"gpu-temperature", "gpu-power", "gpu-fan", "gpu-clock", "cpu-temperature",
                                    "core-clocks"};
static_assert(sizeof kSensorNames / sizeof *kSensorNames == int(Sensor::Count), "a name for each sensor");

// The file's first bytes into buf (at most size - 1, terminated); false when unreadable.
bool readSmall(const std::string& path, char* buf, size_t size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ssize_t n;
    do n = ::read(fd, buf, size - 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return false;
    buf[n] = '\0';
    return true;
}

bool exists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

std::string firstLine(const std::string& path) {
    char buf[256];
    if (!readSmall(path, buf, sizeof buf)) return "";
    buf[std::strcspn(buf, "\n")] = '\0';
    return buf;
}

// A file holding one integer, scaled; NaN when missing or not a number.
float readScaled(const std::string& path, double scale) {
    if (path.empty()) return NAN;
    char buf[64];
    if (!readSmall(path, buf, sizeof buf)) return NAN;
    char* end = nullptr;
    const double value = std::strtod(buf, &end);
    return end == buf ? NAN : float(value * scale);
}

// amdgpu's table of clock levels ("1: 800Mhz *"): the level marked current.
float readDpmTable(const std::string& path) {
    char buf[1024];
    if (!readSmall(path, buf, sizeof buf)) return NAN;
    for (char* line = buf; *line != '\0';) {
        char* next = line + std::strcspn(line, "\n");
        const bool last = *next == '\0';
        *next = '\0';
        const char* colon = std::strchr(line, ':');
        if (colon != nullptr && std::strchr(line, '*') != nullptr) {
            char* end = nullptr;
            const double mhz = std::strtod(colon + 1, &end);
            return end == colon + 1 ? NAN : float(mhz);
        }
        if (last) break;
        line = next + 1;
    }
    return NAN;
}

// Entries of dir whose names start with prefix, in natural number order (hwmon2 before hwmon10).
std::vector<std::string> entries(const std::string& dir, const char* prefix) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return names;
    const size_t length = std::strlen(prefix);
    while (const dirent* entry = readdir(d))
        if (std::strncmp(entry->d_name, prefix, length) == 0) names.push_back(entry->d_name);
    closedir(d);
    std::sort(names.begin(), names.end(), [length](const std::string& a, const std::string& b) {
        const long x = std::atol(a.c_str() + length), y = std::atol(b.c_str() + length);
        return x != y ? x < y : a < b;
    });
    return names;
}

bool digitsOnly(const std::string& text, size_t from) {
    return text.size() > from && std::all_of(text.begin() + long(from), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// temp<N>_input of the sensor whose temp<N>_label is label, "" when none.
std::string labelledTemperature(const std::string& hwmon, const char* label) {
    for (const std::string& name : entries(hwmon, "temp")) {
        const size_t suffix = name.find("_label");
        if (suffix == std::string::npos || suffix + 6 != name.size()) continue;
        if (firstLine(hwmon + "/" + name) != label) continue;
        const std::string input = hwmon + "/" + name.substr(0, suffix) + "_input";
        if (exists(input)) return input;
    }
    return "";
}

std::string firstExisting(const std::string& dir, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (exists(dir + "/" + name)) return dir + "/" + name;
    return "";
}

}  // namespace

const char* sensorName(Sensor sensor) { return kSensorNames[int(sensor)]; }

SensorReader::SensorReader(const std::string& rootPath) {
    const std::string root = rootPath.empty() || rootPath.back() != '/' ? rootPath + "/" : rootPath;

    // The first card (not its connectors, card0-DP-1) with a hwmon or a clock file.
    const std::string drm = root + "sys/class/drm";
    for (const std::string& card : entries(drm, "card")) {
        if (!digitsOnly(card, 4)) continue;
        const std::string cardDir = drm + "/" + card;
        const std::string device = cardDir + "/device";
        std::string hwmon;
        for (const std::string& h : entries(device + "/hwmon", "hwmon")) {
            hwmon = device + "/hwmon/" + h;
            break;
        }
        std::string clock = firstExisting(cardDir, {"gt_act_freq_mhz", "gt/gt0/rps_act_freq_mhz"});
        const std::string dpm = firstExisting(device, {"pp_dpm_sclk"});
        if (hwmon.empty() && clock.empty() && dpm.empty()) continue;
        gpuCard_ = card;
        if (!hwmon.empty()) {
            gpuDriver_ = firstLine(hwmon + "/name");
            gpuTemperature_ = firstExisting(hwmon, {"temp1_input"});
            gpuPower_ = firstExisting(hwmon, {"power1_average", "power1_input"});
            gpuFan_ = firstExisting(hwmon, {"fan1_input"});
        }
        clockIsDpmTable_ = clock.empty() && !dpm.empty();
        gpuClock_ = clockIsDpmTable_ ? dpm : clock;
        break;
    }

    // The CPU package: Intel's coretemp package sensor, AMD's k10temp control temperature.
    const struct {
        const char* driver;
        const char* label;
    } kCpuSensors[] = {{"coretemp", "Package id 0"}, {"k10temp", "Tctl"}};
    const std::string hwmons = root + "sys/class/hwmon";
    for (const std::string& h : entries(hwmons, "hwmon")) {
        const std::string dir = hwmons + "/" + h;
        const std::string driver = firstLine(dir + "/name");
        for (const auto& known : kCpuSensors) {
            if (driver != known.driver || !cpuTemperature_.empty()) continue;
            cpuTemperature_ = labelledTemperature(dir, known.label);
            if (!cpuTemperature_.empty()) cpuSource_ = driver + " " + known.label;
        }
    }

    const std::string cpus = root + "sys/devices/system/cpu";
    for (const std::string& cpu : entries(cpus, "cpu")) {
        const std::string path = cpus + "/" + cpu + "/cpufreq/scaling_cur_freq";
        if (digitsOnly(cpu, 3) && exists(path) && cores_.size() < size_t(kMaxSensorCores)) cores_.push_back(path);
    }
}

void SensorReader::read(SensorSample& sample) const {
    sample.gpuTemperatureC = readScaled(gpuTemperature_, 1e-3);  // millidegrees
    sample.gpuPowerW = readScaled(gpuPower_, 1e-6);              // microwatts
    sample.gpuFanRpm = readScaled(gpuFan_, 1.0);
    sample.gpuClockMhz = clockIsDpmTable_ ? readDpmTable(gpuClock_) : readScaled(gpuClock_, 1.0);
    sample.cpuTemperatureC = readScaled(cpuTemperature_, 1e-3);
    sample.coreCount = int(cores_.size());
    for (size_t i = 0; i < cores_.size(); ++i) sample.coreMhz[i] = readScaled(cores_[i], 1e-3);  // kHz
}

bool SensorReader::has(Sensor sensor) const {
    switch (sensor) {
        case Sensor::GpuTemperature: return !gpuTemperature_.empty();
        case Sensor::GpuPower: return !gpuPower_.empty();
        case Sensor::GpuFan: return !gpuFan_.empty();
        case Sensor::GpuClock: return !gpuClock_.empty();
        case Sensor::CpuTemperature: return !cpuTemperature_.empty();
        case Sensor::CoreClocks: return !cores_.empty();
        default: return false;
    }
}

std::string SensorReader::describe() const {
    std::string text = gpuCard_.empty() ? "no GPU sensors"
                                        : "GPU " + gpuCard_ + (gpuDriver_.empty() ? "" : " (" + gpuDriver_ + ")");
    text += cpuSource_.empty() ? ", no CPU temperature" : ", CPU " + cpuSource_;
    return text + ", " + std::to_string(cores_.size()) + " core clocks";
}

SensorSampler::SensorSampler(const SensorReader& reader, int intervalMs, long long (*nowUs)())
    : reader_(reader), intervalMs_(intervalMs), nowUs_(nowUs), ring_(kRingSize) {
    thread_ = std::thread([this] { loop(); });
}

SensorSampler::~SensorSampler() { stop(); }

void SensorSampler::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void SensorSampler::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        const unsigned long written = written_.load(std::memory_order_relaxed);
        if (written - read_.load(std::memory_order_acquire) >= unsigned(kRingSize)) {
            dropped_.fetch_add(1);
        } else {
            SensorSample& sample = ring_[written % kRingSize];
            sample.microseconds = nowUs_();
            reader_.read(sample);
            written_.store(written + 1, std::memory_order_release);
        }
        wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stopping_; });
    }
}
