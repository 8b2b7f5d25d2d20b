#pragma once
// The machine's temperatures, power and clocks from the kernel's files: the GPU's hwmon under
// its DRM device, its current clock (i915 gt_act_freq_mhz, amdgpu pp_dpm_sclk), the CPU
// package temperature (coretemp "Package id 0", k10temp "Tctl") and each core's cpufreq.
// Everything is read through a root path, so that tests can point it at a hand-made tree.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contract/stress_log.h"
#include "platform/stress_log_file.h"

constexpr int kMaxSensorCores = 256;

// The quantities of a sample, for messages and column names.
enum class Sensor { GpuTemperature, GpuPower, GpuFan, GpuClock, CpuTemperature, CoreClocks, Count };
const char* sensorName(Sensor sensor);  // "gpu-temperature", ...

// A value that could not be read is NaN; so is one that no hardware gives (below absolute
// zero, a negative speed or power, an absurd size), which also sets its sensor's bit in refused.
struct SensorSample {
    long long microseconds = 0;  // on the caller's clock
    float gpuTemperatureC = 0;
    float gpuPowerW = 0;
    float gpuFanRpm = 0;
    float gpuClockMhz = 0;
    float cpuTemperatureC = 0;
    int coreCount = 0;                    // cores with a cpufreq file, in number order
    float coreMhz[kMaxSensorCores] = {};  // NaN for a core whose file could not be read
    unsigned refused = 0;                 // bit 1 << Sensor for each value refused
    float refusedValue[int(Sensor::Count)] = {};  // the value refused, in the sample's unit
    // Share of the machine's CPU time since the last sample: other processes', this one's, %.
    float othersPercent = NAN, ownPercent = NAN;
};

// The sample as a stress-log line holds it; coreMhz keeps its reserved room when it fits.
void copyToStressSample(const SensorSample& from, StressSample& to);

// The machine's CPU time counters (clock ticks): all of it, the busy part, this process's.
struct CpuTimes {
    unsigned long long total = 0, busy = 0, own = 0;
    bool read = false;
};
// From /proc/stat and /proc/self/stat; allocates nothing.
CpuTimes readCpuTimes();
// Others' and own share of the CPU time between two readings, %; NaN when either was not read.
void cpuShares(const CpuTimes& before, const CpuTimes& after, float& othersPercent, float& ownPercent);

class SensorReader {
public:
    // Finds the files once; root "/" reads this machine.
    explicit SensorReader(const std::string& root = "/");

    // Reads every file found into sample (not its time, nor the CPU shares). Allocates nothing;
    // only regular files are read, without blocking, a few hundred bytes at most.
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

// Reads the sensors and the CPU time every intervalMs on a thread of its own, writes each
// sample's line (and its load line, and a refused value's line the first time) to the log
// from memory reserved at the start, and keeps the samples in a ring, so that the thread that
// draws does no I/O for them. One reader takes the samples out (take), between passes;
// samples the ring had no room for are counted and dropped from it (their lines are written).
class SensorSampler {
public:
    static constexpr int kRingSize = 1024;  // samples: over 17 minutes at one a second
    static constexpr int kStopWaitMs = 1000;

    // nowUs gives each sample's time; it is called on the sampling thread. log may be null.
    SensorSampler(const SensorReader& reader, int intervalMs, long long (*nowUs)(),
                  std::shared_ptr<StressLogFile> log = nullptr);
    ~SensorSampler();
    SensorSampler(const SensorSampler&) = delete;
    SensorSampler& operator=(const SensorSampler&) = delete;

    // Hands each sample taken since the last call to use, oldest first.
    template <typename Use>
    void take(Use use) {
        State& s = *state_;
        const unsigned long written = s.written.load(std::memory_order_acquire);
        for (; s.read.load(std::memory_order_relaxed) < written; s.read.fetch_add(1, std::memory_order_release))
            use(s.ring[s.read.load(std::memory_order_relaxed) % kRingSize]);
    }
    unsigned long dropped() const { return state_->dropped.load(); }

    // Ends the thread within kStopWaitMs even when a read hangs (the thread is then left to
    // end by itself, with what it uses); take still gives what is left. True when it ended.
    bool stop();

private:
    // Everything the thread uses, shared with it so that a thread left behind stays sound.
    struct State {
        State(const SensorReader& r, int interval, long long (*now)(), std::shared_ptr<StressLogFile> file)
            : reader(r), intervalMs(interval), nowUs(now), log(std::move(file)), ring(kRingSize),
              text(64 + 16 * (6 + kMaxSensorCores)) {
            line.coreMhz.reserve(kMaxSensorCores);
        }
        const SensorReader reader;
        const int intervalMs;
        long long (*const nowUs)();
        const std::shared_ptr<StressLogFile> log;
        std::vector<SensorSample> ring;
        // The thread's own, reserved by the caller before the passes: a line is made without allocating.
        SensorSample sample;
        StressSample line;
        std::vector<char> text;
        std::atomic<unsigned long> written{0}, read{0}, dropped{0};
        std::mutex mutex;
        std::condition_variable wake;
        bool stopping = false, ended = false;
    };
    static void loop(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};
