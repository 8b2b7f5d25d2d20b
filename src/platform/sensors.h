#pragma once
// The machine's temperatures, power and clocks from the kernel's files: the GPU's hwmon under
// its DRM device, its current clock (i915 gt_act_freq_mhz, amdgpu pp_dpm_sclk), the CPU
// package temperature (coretemp "Package id 0", k10temp "Tctl") and each core's cpufreq.
// Everything is read through a root path, so that tests can point it at a hand-made tree.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

constexpr int kMaxSensorCores = 256;

// A value that could not be read is NaN.
struct SensorSample {
    long long microseconds = 0;  // on the caller's clock
    float gpuTemperatureC = 0;
    float gpuPowerW = 0;
    float gpuFanRpm = 0;
    float gpuClockMhz = 0;
    float cpuTemperatureC = 0;
    int coreCount = 0;                    // cores with a cpufreq file, in number order
    float coreMhz[kMaxSensorCores] = {};  // NaN for a core whose file could not be read
};

// The quantities of a sample, for messages and column names.
enum class Sensor { GpuTemperature, GpuPower, GpuFan, GpuClock, CpuTemperature, CoreClocks, Count };
const char* sensorName(Sensor sensor);  // "gpu-temperature", ...

class SensorReader {
public:
    // Finds the files once; root "/" reads this machine.
    explicit SensorReader(const std::string& root = "/");

    // Reads every file found into sample (not its time). Allocates nothing.
    void read(SensorSample& sample) const;

    bool has(Sensor sensor) const;
    // Where the GPU and CPU values come from, one line, e.g. "GPU card0 (amdgpu), CPU k10temp Tctl, 16 cores".
    std::string describe() const;

private:
    std::string gpuCard_, gpuDriver_, cpuSource_;
    std::string gpuTemperature_, gpuPower_, gpuFan_, gpuClock_, cpuTemperature_;
    bool clockIsDpmTable_ = false;  // pp_dpm_sclk: the line marked '*'
    std::vector<std::string> cores_;
};

// Reads the sensors every intervalMs on a thread of its own into a ring reserved at the
// start, so that the thread that draws does no I/O for them. One reader takes the samples
// out (take), between passes; samples the ring had no room for are counted and dropped.
class SensorSampler {
public:
    static constexpr int kRingSize = 1024;  // samples: over 17 minutes at one a second

    // nowUs gives each sample's time; it is called on the sampling thread.
    SensorSampler(const SensorReader& reader, int intervalMs, long long (*nowUs)());
    ~SensorSampler();
    SensorSampler(const SensorSampler&) = delete;
    SensorSampler& operator=(const SensorSampler&) = delete;

    // Hands each sample taken since the last call to use, oldest first.
    template <typename Use>
    void take(Use use) {
        const unsigned long written = written_.load(std::memory_order_acquire);
        for (; read_.load(std::memory_order_relaxed) < written; read_.fetch_add(1, std::memory_order_release))
            use(ring_[read_.load(std::memory_order_relaxed) % kRingSize]);
    }
    unsigned long dropped() const { return dropped_.load(); }

    // Ends the thread; take still gives what is left.
    void stop();

private:
    void loop();

    const SensorReader& reader_;
    const int intervalMs_;
    long long (*nowUs_)();
    std::vector<SensorSample> ring_;
    std::atomic<unsigned long> written_{0}, read_{0}, dropped_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
