/*
 * Finds, once, the kernel files that hold the GPU's temperature, power, fan speed and clock, the
 * CPU package temperature and each core's clock. It then reads them into a sample as scaled
 * numbers and refuses values outside a plausible range. readCpuTimes and cpuShares turn the /proc
 * counters into load shares between two readings. SensorSampler runs a thread that takes a sample
 * each interval, writes its log lines, and publishes it into a one-writer, one-reader ring through
 * the written and read counters. stop wakes that thread through the condition variable and waits a
 * bounded time for it to end.
 */
#include "platform/sensors.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kSensorNames[] = {"gpu-temperature", "gpu-power", "gpu-fan", "gpu-clock", "cpu-temperature",
                                    "core-clocks"};
// sensorName indexes this table by the enum's value, so the names must stay in enum order.
static_assert(sizeof kSensorNames / sizeof *kSensorNames == int(Sensor::Count), "a name for each sensor");

// What each quantity's hardware can give; outside it a value is refused, in the sample's unit.
const struct {
    float low, high;
} kPlausible[] = {
    {-100, 250},    // GPU C
    {0, 5000},      // GPU W
    {0, 50000},     // fan rpm
    {0, 20000},     // GPU MHz
    {-100, 250},    // CPU C
    {0, 20000},     // core MHz
};
static_assert(sizeof kPlausible / sizeof *kPlausible == int(Sensor::Count), "a range for each sensor");

// A value of sensor, or NaN (with the sensor's bit and the value in the sample) outside its range.
float plausible(SensorSample& sample, Sensor sensor, float value) {
    const auto& range = kPlausible[int(sensor)];
    // NaN passes without a refusal, so a missing or unreadable file is not counted as refused. A
    // GPU temperature of 300 sets bit 0 and records 300.
    if (std::isnan(value) || (value >= range.low && value <= range.high)) return value;
    sample.refused |= 1u << int(sensor);
    sample.refusedValue[int(sensor)] = value;
    return NAN;
}

// The file's first bytes into buf (at most size - 1, terminated); false when unreadable. The
// files are the kernel's, but the tree is outside input: a FIFO, a device or a directory in
// it is not read, and opening never waits.
bool readSmall(const char* path, char* buf, size_t size) {
    // O_NONBLOCK keeps the open from waiting on a FIFO. The fstat check below then passes over
    // anything that is not a regular file.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    ssize_t n = -1;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Makes one read, retried only when a signal interrupts it. size - 1 leaves room for the
        // terminator, so a longer file is cut.
        do n = ::read(fd, buf, size - 1);
        while (n < 0 && errno == EINTR);
    }
    close(fd);
    // An empty file counts as unreadable, the same as an error.
    if (n <= 0) return false;
    buf[n] = '\0';
    return true;
}

bool readSmall(const std::string& path, char* buf, size_t size) { return readSmall(path.c_str(), buf, size); }

// A regular file that can be read (what sysfs shows its attributes as).
bool exists(const std::string& path) {
    struct stat info {};
    // stat alone would accept a file without read permission, such as a write-only sysfs
    // attribute; access rejects it.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string firstLine(const std::string& path) {
    char buf[256];
    if (!readSmall(path, buf, sizeof buf)) return "";
    // Cuts the text at the first newline; a file without one is kept whole.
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
    // strtod skips leading spaces and stops at the newline. No digits, or an infinite value, gives
    // NaN. For example, "45000\n" scaled by 1e-3 gives 45.
    return end == buf || !std::isfinite(value) ? NAN : float(value * scale);
}

// amdgpu's table of clock levels ("1: 800Mhz *"): the level marked current.
float readDpmTable(const std::string& path) {
    char buf[1024];
    if (!readSmall(path, buf, sizeof buf)) return NAN;
    // Walks the lines by cutting each one at its newline. The first line with both a colon and a
    // '*' decides the result.
    for (char* line = buf; *line != '\0';) {
        char* next = line + std::strcspn(line, "\n");
        const bool last = *next == '\0';
        *next = '\0';
        const char* colon = std::strchr(line, ':');
        if (colon != nullptr && std::strchr(line, '*') != nullptr) {
            char* end = nullptr;
            const double mhz = std::strtod(colon + 1, &end);
            // strtod stops at "Mhz", so "1: 800Mhz *" gives 800. A line with no number after its
            // colon gives NaN, and later lines are not tried.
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
    // atol reads the digits after the prefix, so hwmon2 (2) sorts before hwmon10 (10) although
    // string order would put it after. Equal numbers, or none (atol gives 0), fall back to string
    // order, so temp1_input comes before temp1_label.
    std::sort(names.begin(), names.end(), [length](const std::string& a, const std::string& b) {
        const long x = std::atol(a.c_str() + length), y = std::atol(b.c_str() + length);
        return x != y ? x < y : a < b;
    });
    return names;
}

bool digitsOnly(const std::string& text, size_t from) {
    // At least one character must follow from, and all of them must be digits. card0 passes from 4
    // while card0-DP-1 fails; cpu12 passes from 3 while cpufreq and cpuidle fail.
    return text.size() > from && std::all_of(text.begin() + long(from), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// temp<N>_input of the sensor whose temp<N>_label is label, "" when none.
std::string labelledTemperature(const std::string& hwmon, const char* label) {
    for (const std::string& name : entries(hwmon, "temp")) {
        const size_t suffix = name.find("_label");
        // Keeps only names that end exactly in "_label", which is 6 characters long.
        if (suffix == std::string::npos || suffix + 6 != name.size()) continue;
        if (firstLine(hwmon + "/" + name) != label) continue;
        // temp2_label leads to temp2_input, which is used only when it exists and can be read.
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
    // Adds a slash when one is missing, so later paths are plain concatenations: "tree" becomes
    // "tree/" and "" becomes "/".
    const std::string root = rootPath.empty() || rootPath.back() != '/' ? rootPath + "/" : rootPath;

    // The first card (not its connectors, card0-DP-1) with a hwmon or a clock file.
    const std::string drm = root + "sys/class/drm";
    for (const std::string& card : entries(drm, "card")) {
        if (!digitsOnly(card, 4)) continue;
        const std::string cardDir = drm + "/" + card;
        const std::string device = cardDir + "/device";
        std::string hwmon;
        // Only the first hwmon in number order is used.
        for (const std::string& h : entries(device + "/hwmon", "hwmon")) {
            hwmon = device + "/hwmon/" + h;
            break;
        }
        // gt_act_freq_mhz is preferred; gt/gt0/rps_act_freq_mhz is tried only when it is missing.
        std::string clock = firstExisting(cardDir, {"gt_act_freq_mhz", "gt/gt0/rps_act_freq_mhz"});
        const std::string dpm = firstExisting(device, {"pp_dpm_sclk"});
        // A card with no hwmon, no clock file and no pp_dpm_sclk is passed over for the next one.
        if (hwmon.empty() && clock.empty() && dpm.empty()) continue;
        gpuCard_ = card;
        if (!hwmon.empty()) {
            gpuDriver_ = firstLine(hwmon + "/name");
            gpuTemperature_ = firstExisting(hwmon, {"temp1_input"});
            gpuPower_ = firstExisting(hwmon, {"power1_average", "power1_input"});
            gpuFan_ = firstExisting(hwmon, {"fan1_input"});
        }
        // The pp_dpm_sclk table is used only when neither plain clock file exists. read then
        // parses it with readDpmTable instead of readScaled.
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
            // The first match wins. Once a CPU temperature path is set, later drivers and hwmons
            // are passed over, though each hwmon's name is still read.
            if (driver != known.driver || !cpuTemperature_.empty()) continue;
            cpuTemperature_ = labelledTemperature(dir, known.label);
            // Gives, for example, "k10temp Tctl".
            if (!cpuTemperature_.empty()) cpuSource_ = driver + " " + known.label;
        }
    }

    const std::string cpus = root + "sys/devices/system/cpu";
    for (const std::string& cpu : entries(cpus, "cpu")) {
        const std::string path = cpus + "/" + cpu + "/cpufreq/scaling_cur_freq";
        // The cap keeps coreMhz's fixed array from overflowing. Cores without a cpufreq file are
        // skipped, so coreMhz[i] is the i-th core that has a file, not cpu i.
        if (digitsOnly(cpu, 3) && exists(path) && cores_.size() < size_t(kMaxSensorCores)) cores_.push_back(path);
    }
}

void SensorReader::read(SensorSample& sample) const {
    // Only refused is cleared here. refusedValue keeps older entries, so an entry means something
    // only while its bit is set.
    sample.refused = 0;
    // An empty path, meaning no file was found, reads as NaN through readScaled without a refusal.
    // A temperature of 45000 gives 45 °C, and a power of 15000000 gives 15 W.
    sample.gpuTemperatureC = plausible(sample, Sensor::GpuTemperature, readScaled(gpuTemperature_, 1e-3));  // m°C
    sample.gpuPowerW = plausible(sample, Sensor::GpuPower, readScaled(gpuPower_, 1e-6));  // microwatts
    sample.gpuFanRpm = plausible(sample, Sensor::GpuFan, readScaled(gpuFan_, 1.0));
    sample.gpuClockMhz =
        plausible(sample, Sensor::GpuClock, clockIsDpmTable_ ? readDpmTable(gpuClock_) : readScaled(gpuClock_, 1.0));
    sample.cpuTemperatureC = plausible(sample, Sensor::CpuTemperature, readScaled(cpuTemperature_, 1e-3));
    sample.coreCount = int(cores_.size());
    for (size_t i = 0; i < cores_.size(); ++i)
        sample.coreMhz[i] = plausible(sample, Sensor::CoreClocks, readScaled(cores_[i], 1e-3));  // kHz
}

// Reports whether a file was found at construction, not whether its last read gave a value.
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

CpuTimes readCpuTimes() {
    CpuTimes times;
    char buf[512];
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice"; guest time is
    // inside user time already.
    unsigned long long v[8] = {};
    // Fewer than four numbers gives no idle count, and the result stays unread. Fields absent
    // after the fourth stay 0.
    if (!readSmall("/proc/stat", buf, sizeof buf) ||
        std::sscanf(buf, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                    &v[6], &v[7]) < 4)
        return times;
    for (unsigned long long value : v) times.total += value;
    // Busy time leaves out idle and iowait.
    times.busy = times.total - v[3] - v[4];
    // utime and stime, the 14th and 15th fields, after the name in parentheses (which may hold any byte).
    char stat[1024];
    if (!readSmall("/proc/self/stat", stat, sizeof stat)) return times;
    // The last ')' is used because the process name may itself contain ')'.
    const char* at = std::strrchr(stat, ')');
    unsigned long long user = 0, system = 0;
    // After the name come the state (%c) and ten more fields, which are skipped; the next two are
    // utime and stime.
    if (at == nullptr ||
        std::sscanf(at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system) != 2)
        return times;
    times.own = user + system;
    times.read = true;
    return times;
}

void cpuShares(const CpuTimes& before, const CpuTimes& after, float& othersPercent, float& ownPercent) {
    othersPercent = ownPercent = NAN;
    // A total that did not advance would divide by zero. That case and a failed reading both leave
    // the shares NaN.
    if (!before.read || !after.read || after.total <= before.total) return;
    const double total = double(after.total - before.total);
    // Working in double makes a counter that went backwards give a negative difference, which is
    // clamped to 0, instead of wrapping. For example, with total +400, busy +200 and own +50, own
    // is 12.5% and others are 37.5%.
    const double busy = double(after.busy) - double(before.busy), own = double(after.own) - double(before.own);
    // The two files are read a moment apart: a share is kept within 0..100.
    ownPercent = float(std::clamp(100.0 * own / total, 0.0, 100.0));
    othersPercent = float(std::clamp(100.0 * (busy - own) / total, 0.0, 100.0));
}

SensorSampler::SensorSampler(const SensorReader& reader, int intervalMs, long long (*nowUs)(),
                             std::shared_ptr<StressLogFile> log)
    : state_(std::make_shared<State>(reader, intervalMs, nowUs, std::move(log))) {
    // The thread holds its own copy of the shared pointer, so State outlives the sampler if the
    // thread is detached.
    thread_ = std::thread(loop, state_);
}

SensorSampler::~SensorSampler() { stop(); }

bool SensorSampler::stop() {
    // A thread already joined or detached by an earlier stop makes this return true at once, as
    // the destructor's call does.
    if (!thread_.joinable()) return true;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
    const bool ended =
        state_->wake.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return state_->ended; });
    lock.unlock();
    // A detached thread keeps State alive through its own pointer until it returns.
    if (ended) thread_.join();
    else thread_.detach();
    return ended;
}

void SensorSampler::loop(std::shared_ptr<State> state) {
    State& s = *state;
    StressSample& line = s.line;
    std::vector<char>& text = s.text;
    SensorSample& sample = s.sample;
    // Records the sensors whose refused line has already been written, so each sensor's refusal is
    // logged once per sampler.
    unsigned refusedSaid = 0;
    // Read before the loop, so the first sample's shares cover the time since the thread started.
    CpuTimes last = readCpuTimes();
    std::unique_lock<std::mutex> lock(s.mutex);
    while (!s.stopping) {
        // No lock across the reads and the writes: stop never waits on a file.
        lock.unlock();
        sample.microseconds = s.nowUs();
        s.reader.read(sample);
        const CpuTimes now = readCpuTimes();
        cpuShares(last, now, sample.othersPercent, sample.ownPercent);
        last = now;
        if (s.log) {
            copyToStressSample(sample, line);
            const size_t length = formatStressSampleLine(line, text.data(), text.size());
            // A length of 0 writes nothing for that sample.
            if (length > 0) s.log->write(text.data(), length);
            int n = std::snprintf(text.data(), text.size(), "load %lld %.6g %.6g\n", sample.microseconds,
                                  double(sample.othersPercent), double(sample.ownPercent));
            s.log->write(text.data(), size_t(n));
            for (int sensor = 0; sensor < int(Sensor::Count); ++sensor) {
                const unsigned bit = 1u << sensor;
                if ((sample.refused & bit) == 0 || (refusedSaid & bit) != 0) continue;
                refusedSaid |= bit;
                n = std::snprintf(text.data(), text.size(), "refused %lld %s %.6g\n", sample.microseconds,
                                  sensorName(Sensor(sensor)), double(sample.refusedValue[sensor]));
                s.log->write(text.data(), size_t(n));
            }
        }
        // Relaxed is enough here because only this thread stores written.
        const unsigned long written = s.written.load(std::memory_order_relaxed);
        // Unsigned subtraction gives the count of samples not yet taken, even after the counters
        // wrap. At 1024 the ring is full, and the new sample is dropped instead of overwriting one
        // the reader has not taken. The acquire pairs with take's release on read.
        if (written - s.read.load(std::memory_order_acquire) >= unsigned(kRingSize)) {
            s.dropped.fetch_add(1);
        } else {
            // The slot is filled before written is stored with release, so take, loading written
            // with acquire, sees the whole sample.
            s.ring[written % kRingSize] = sample;
            s.written.store(written + 1, std::memory_order_release);
        }
        lock.lock();
        // Waiting on the condition variable instead of sleeping lets stop cut the interval short.
        // stopping is checked under the lock.
        s.wake.wait_for(lock, std::chrono::milliseconds(s.intervalMs), [&s] { return s.stopping; });
    }
    // Still under the lock re-taken above, which stop's wait_for relies on.
    s.ended = true;
    s.wake.notify_all();
}

void copyToStressSample(const SensorSample& from, StressSample& to) {
    to.us = from.microseconds;
    to.gpuTemperatureC = from.gpuTemperatureC;
    to.gpuPowerW = from.gpuPowerW;
    to.gpuFanRpm = from.gpuFanRpm;
    to.gpuClockMhz = from.gpuClockMhz;
    to.cpuTemperatureC = from.cpuTemperatureC;
    // Copies only coreCount values. assign reuses the capacity reserved in State when the count
    // fits.
    to.coreMhz.assign(from.coreMhz, from.coreMhz + from.coreCount);
}
