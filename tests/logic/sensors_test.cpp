// The sensor reader on small trees that copy the files real drivers put under /sys: Intel's
// i915 with coretemp, AMD's amdgpu (older and newer power file) with k10temp, and none.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <iterator>
#include <memory>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sensors.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // path under the root, text

// Parts of the machines below.
const Files kIntelLaptop = {
    // The integrated GPU: a clock, no hwmon; its connector is a card* entry too.
    {"sys/class/drm/card0/gt_act_freq_mhz", "1150\n"},
    {"sys/class/drm/card0/gt_max_freq_mhz", "1300\n"},
    {"sys/class/drm/card0/device/vendor", "0x8086\n"},
    {"sys/class/drm/card0-eDP-1/status", "connected\n"},
    {"sys/class/drm/renderD128/dev", "226:128\n"},
    {"sys/class/hwmon/hwmon0/name", "acpitz\n"},
    {"sys/class/hwmon/hwmon0/temp1_input", "27800\n"},
    {"sys/class/hwmon/hwmon2/name", "coretemp\n"},
    {"sys/class/hwmon/hwmon2/temp2_label", "Core 0\n"},
    {"sys/class/hwmon/hwmon2/temp2_input", "61000\n"},
    {"sys/class/hwmon/hwmon2/temp1_label", "Package id 0\n"},
    {"sys/class/hwmon/hwmon2/temp1_input", "64000\n"},
    {"sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n"},
    {"sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq", "800000\n"},
    {"sys/devices/system/cpu/cpufreq/boost", "1\n"},
    {"sys/devices/system/cpu/cpuidle/current_driver", "intel_idle\n"},
};

// Values are in the kernel's units: millidegrees (75500 is 75.5 °C), microwatts (152000000 is 152
// W) and kHz for core clocks (4200000 is 4200 MHz). The starred line of pp_dpm_sclk marks the
// current level, 1900 MHz. The edge temperature is expected rather than junction, Tctl rather than
// Tccd1, and the nvme sensor is not used for the CPU. The core files are listed as cpu10, cpu2,
// cpu0, yet the expected order is cpu0, cpu2, cpu10 (550, 4200, 3000): numeric order, not string
// order.
const Files kAmdDesktop = {
    {"sys/class/drm/card1/device/vendor", "0x1002\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/name", "amdgpu\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/temp1_label", "edge\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/temp1_input", "71000\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/temp2_label", "junction\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/temp2_input", "83000\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/power1_average", "152000000\n"},
    {"sys/class/drm/card1/device/hwmon/hwmon4/fan1_input", "1650\n"},
    {"sys/class/drm/card1/device/pp_dpm_sclk", "0: 500Mhz \n1: 1900Mhz *\n2: 2500Mhz \n"},
    {"sys/class/drm/card1-DP-2/status", "connected\n"},
    {"sys/class/hwmon/hwmon10/name", "nvme\n"},
    {"sys/class/hwmon/hwmon10/temp1_label", "Composite\n"},
    {"sys/class/hwmon/hwmon10/temp1_input", "40850\n"},
    {"sys/class/hwmon/hwmon3/name", "k10temp\n"},
    {"sys/class/hwmon/hwmon3/temp3_label", "Tccd1\n"},
    {"sys/class/hwmon/hwmon3/temp3_input", "70250\n"},
    {"sys/class/hwmon/hwmon3/temp1_label", "Tctl\n"},
    {"sys/class/hwmon/hwmon3/temp1_input", "75500\n"},
    {"sys/devices/system/cpu/cpu10/cpufreq/scaling_cur_freq", "3000000\n"},
    {"sys/devices/system/cpu/cpu2/cpufreq/scaling_cur_freq", "4200000\n"},
    {"sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "550000\n"},
};

// Newer kernels give amdgpu's power as power1_input only; an idle GPU stops its fan.
const Files kAmdNewerKernel = {
    {"sys/class/drm/card0/device/hwmon/hwmon1/name", "amdgpu\n"},
    {"sys/class/drm/card0/device/hwmon/hwmon1/temp1_input", "45000\n"},
    {"sys/class/drm/card0/device/hwmon/hwmon1/power1_input", "31000000\n"},
    {"sys/class/drm/card0/device/hwmon/hwmon1/fan1_input", "0\n"},
    {"sys/class/drm/card0/device/pp_dpm_sclk", "0: 500Mhz *\n1: 2100Mhz \n"},
};

// One sensor tree together with everything the reader should get from it.
struct Machine {
    const char* name;
    // The file sets written together to build the tree; an empty list leaves the root with no
    // files.
    std::vector<const Files*> parts;
    // The units are °C, W, rpm and MHz. NaN means the reader must report the value as missing and,
    // for the sensors checked with has(), must not claim the sensor.
    float gpuTemperatureC, gpuPowerW, gpuFanRpm, gpuClockMhz, cpuTemperatureC;  // NaN: missing
    // The expected core clocks, in the order the sample reports them; their number is the expected
    // coreCount.
    std::vector<float> coreMhz;
    // The exact text describe() must return for this tree.
    const char* description;
};

// On the Intel machine the GPU clock comes from gt_act_freq_mhz (1150), not from the maximum of
// 1300. The CPU temperature comes from "Package id 0" (64), not from Core 0 or acpitz. Its
// description names card0 without a driver in parentheses.
const Machine kMachines[] = {
    {"i915 and coretemp", {&kIntelLaptop}, NAN, NAN, NAN, 1150, 64, {2400, 800},
     "GPU card0, CPU coretemp Package id 0, 2 core clocks"},
    {"amdgpu and k10temp", {&kAmdDesktop}, 71, 152, 1650, 1900, 75.5f, {550, 4200, 3000},
     "GPU card1 (amdgpu), CPU k10temp Tctl, 3 core clocks"},
    {"amdgpu with power1_input, no CPU files", {&kAmdNewerKernel}, 45, 31, 0, 500, NAN, {},
     "GPU card0 (amdgpu), no CPU temperature, 0 core clocks"},
    {"nothing at all", {}, NAN, NAN, NAN, NAN, NAN, {}, "no GPU sensors, no CPU temperature, 0 core clocks"},
};

class SensorTree : public ::testing::Test {
protected:
    // Each test starts from a fresh, empty directory that the reader is given as its root, so no
    // test reads the real /sys.
    void SetUp() override {
        root = makeTempDir("dozar-sensors");
    }
    void TearDown() override { finishTempDir(root); }

    // Paths are relative to root, and missing parent directories are created first. Each temporary
    // ofstream is flushed and closed at the end of its statement, so every file is complete before
    // a reader is built.
    void write(const Files& files) {
        for (const auto& [path, text] : files) {
            fs::create_directories(fs::path(root + "/" + path).parent_path());
            std::ofstream(root + "/" + path) << text;
        }
    }

    // The temporary directory made in SetUp; TearDown hands it to finishTempDir.
    std::string root;
};

// NaN compares unequal to everything, so an expected NaN is checked with isnan instead of
// EXPECT_FLOAT_EQ.
void expectValue(float expected, float actual, const char* what) {
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << " should be missing, read " << actual;
    else
        EXPECT_FLOAT_EQ(expected, actual) << what;
}

}  // namespace

TEST_F(SensorTree, ReadsEachDriversLayout) {
    for (const Machine& machine : kMachines) {
        SCOPED_TRACE(machine.name);
        // The tree is cleared and made again for each machine, so one machine's files cannot leak
        // into the next.
        fs::remove_all(root);
        fs::create_directories(root);
        for (const Files* part : machine.parts) write(*part);
        // The reader is built only after the tree is complete, because it finds its files when it
        // is constructed, as the next test shows.
        const SensorReader reader(root);
        SensorSample sample;
        reader.read(sample);
        expectValue(machine.gpuTemperatureC, sample.gpuTemperatureC, "GPU temperature");
        expectValue(machine.gpuPowerW, sample.gpuPowerW, "GPU power");
        expectValue(machine.gpuFanRpm, sample.gpuFanRpm, "GPU fan");
        expectValue(machine.gpuClockMhz, sample.gpuClockMhz, "GPU clock");
        expectValue(machine.cpuTemperatureC, sample.cpuTemperatureC, "CPU temperature");
        EXPECT_EQ(reader.has(Sensor::GpuTemperature), !std::isnan(machine.gpuTemperatureC));
        EXPECT_EQ(reader.has(Sensor::GpuClock), !std::isnan(machine.gpuClockMhz));
        EXPECT_EQ(reader.has(Sensor::CpuTemperature), !std::isnan(machine.cpuTemperatureC));
        EXPECT_EQ(reader.has(Sensor::CoreClocks), !machine.coreMhz.empty());
        // The count is asserted first, so the loop below never indexes past the clocks the sample
        // reports.
        ASSERT_EQ(sample.coreCount, int(machine.coreMhz.size()));
        for (size_t i = 0; i < machine.coreMhz.size(); ++i) EXPECT_FLOAT_EQ(sample.coreMhz[i], machine.coreMhz[i]) << i;
        EXPECT_EQ(reader.describe(), machine.description);
    }
}

// Files found at the start can go away (a GPU reset, a core taken offline) or hold no number.
TEST_F(SensorTree, AFileThatVanishesOrHoldsNoNumberReadsAsMissing) {
    write(kAmdDesktop);
    // The reader is built on the full tree, and the files are changed afterwards. What it found at
    // construction is read again on each read().
    const SensorReader reader(root);
    fs::remove(root + "/sys/class/drm/card1/device/hwmon/hwmon4/fan1_input");
    fs::remove(root + "/sys/devices/system/cpu/cpu2/cpufreq/scaling_cur_freq");
    // Without a line marked with * there is no current level, so the GPU clock must read as
    // missing.
    std::ofstream(root + "/sys/class/drm/card1/device/pp_dpm_sclk") << "0: 500Mhz \n1: 1900Mhz \n";
    std::ofstream(root + "/sys/class/hwmon/hwmon3/temp1_input") << "";
    SensorSample sample;
    reader.read(sample);
    EXPECT_TRUE(std::isnan(sample.gpuFanRpm));
    EXPECT_TRUE(std::isnan(sample.gpuClockMhz)) << "no level marked current";
    EXPECT_TRUE(std::isnan(sample.cpuTemperatureC));
    // A vanished core keeps its slot, so the count stays at 3 and the other cores keep their
    // places. The missing cpu2 sits at index 1 and cpu10 still reads 3000 at index 2.
    ASSERT_EQ(sample.coreCount, 3);
    EXPECT_TRUE(std::isnan(sample.coreMhz[1]));
    EXPECT_FLOAT_EQ(sample.coreMhz[2], 3000);
    EXPECT_FLOAT_EQ(sample.gpuTemperatureC, 71);
}

namespace {
// The counter is atomic because the sampler's thread calls this function. Each call adds 1000, so
// timestamps strictly increase whatever the real time. The static value persists across tests and
// keeps rising.
long long fakeMicroseconds() {
    static std::atomic<long long> now{0};
    return now += 1000;
}
}  // namespace

TEST_F(SensorTree, SamplerHandsOverEachSampleOnceInOrder) {
    write(kAmdNewerKernel);
    const SensorReader reader(root);
    // 5 is passed as the sampler's period, and the fake clock replaces real time for the samples'
    // timestamps.
    SensorSampler sampler(reader, 5, fakeMicroseconds);
    std::vector<SensorSample> taken;
    // The test polls every 5 ms until three samples are taken, giving up after 400 tries (about
    // two seconds), so a sampler that never delivers fails instead of hanging.
    for (int tries = 0; taken.size() < 3 && tries < 400; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sampler.take([&](const SensorSample& s) { taken.push_back(s); });
    }
    // After stop, one more take collects whatever the thread produced before it ended.
    sampler.stop();
    sampler.take([&](const SensorSample& s) { taken.push_back(s); });
    ASSERT_GE(taken.size(), 3u);
    for (size_t i = 1; i < taken.size(); ++i) EXPECT_GT(taken[i].microseconds, taken[i - 1].microseconds);
    EXPECT_FLOAT_EQ(taken.back().gpuTemperatureC, 45);
    // A final take after all samples are collected must deliver nothing, which shows that each
    // sample is handed over only once. dropped() must also stay at zero.
    size_t more = 0;
    sampler.take([&](const SensorSample&) { ++more; });
    EXPECT_EQ(more, 0u);
    EXPECT_EQ(sampler.dropped(), 0u);
}

// A tree is outside input: what sits where a sensor's file should be (a FIFO that nobody
// writes, a directory, a device that never ends, a file swapped for one of those after the
// start) reads as missing without waiting; values no hardware gives read as refused.
TEST_F(SensorTree, HostileFilesReadAsMissingAndImpossibleValuesAsRefused) {
    // The values are in kernel units: -273150 millidegrees is -273.15 °C, below absolute zero. The
    // power line is an absurd number of microwatts, and the fan speed is negative.
    const std::string hwmon = "sys/class/drm/card0/device/hwmon/hwmon1";
    write({{hwmon + "/name", "amdgpu\n"},
           {hwmon + "/temp1_input", "-273150\n"},
           {hwmon + "/power1_input", "5000000000000000000000\n"},
           {hwmon + "/fan1_input", "-1200\n"},
           {"sys/class/drm/card0/gt_act_freq_mhz", "1150\n"},
           {"sys/class/hwmon/hwmon0/name", "k10temp\n"},
           {"sys/class/hwmon/hwmon0/temp1_label", "Tctl\n"},
           {"sys/class/hwmon/hwmon0/temp1_input", "55000\n"},
           {"sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n"}});
    // Present at the start, not regular: never taken for a sensor's file.
    fs::create_directories(root + "/sys/devices/system/cpu/cpu1/cpufreq/scaling_cur_freq");
    // A FIFO in cpu2 and, in cpu3, a symlink to the character device /dev/zero. Neither is a
    // regular file, so only cpu0 is counted, as the description's "1 core clocks" shows.
    fs::create_directories(root + "/sys/devices/system/cpu/cpu2/cpufreq");
    ASSERT_EQ(mkfifo((root + "/sys/devices/system/cpu/cpu2/cpufreq/scaling_cur_freq").c_str(), 0600), 0);
    fs::create_directories(root + "/sys/devices/system/cpu/cpu3/cpufreq");
    fs::create_symlink("/dev/zero", root + "/sys/devices/system/cpu/cpu3/cpufreq/scaling_cur_freq");
    const SensorReader reader(root);
    EXPECT_EQ(reader.describe(), "GPU card0 (amdgpu), CPU k10temp Tctl, 1 core clocks");

    // Swapped after the start: a FIFO, a directory, an endless device.
    const std::string cpuTemperature = root + "/sys/class/hwmon/hwmon0/temp1_input";
    // These files existed as regular files when the reader was built and are swapped afterwards.
    // Reading them must neither block on the FIFO nor run without end on /dev/zero.
    fs::remove(cpuTemperature);
    ASSERT_EQ(mkfifo(cpuTemperature.c_str(), 0600), 0);
    const std::string clock = root + "/sys/class/drm/card0/gt_act_freq_mhz";
    fs::remove(clock);
    fs::create_directory(clock);
    const std::string core = root + "/sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq";
    fs::remove(core);
    fs::create_symlink("/dev/zero", core);

    SensorSample sample;
    reader.read(sample);
    EXPECT_TRUE(std::isnan(sample.cpuTemperatureC));
    EXPECT_TRUE(std::isnan(sample.gpuClockMhz));
    // cpu0 keeps its slot after being swapped for /dev/zero and reads as missing.
    ASSERT_EQ(sample.coreCount, 1);
    EXPECT_TRUE(std::isnan(sample.coreMhz[0]));
    // Below absolute zero, an absurd power, a negative fan speed: refused, with the value.
    EXPECT_TRUE(std::isnan(sample.gpuTemperatureC));
    EXPECT_TRUE(std::isnan(sample.gpuPowerW));
    EXPECT_TRUE(std::isnan(sample.gpuFanRpm));
    // Each refused sensor sets the bit at its Sensor index. refusedValue at that index holds the
    // value as read, converted to the sample's units.
    const unsigned refused = (1u << int(Sensor::GpuTemperature)) | (1u << int(Sensor::GpuPower)) |
                             (1u << int(Sensor::GpuFan));
    EXPECT_EQ(sample.refused, refused);
    EXPECT_NEAR(sample.refusedValue[int(Sensor::GpuTemperature)], -273.15f, 0.01f);
    EXPECT_FLOAT_EQ(sample.refusedValue[int(Sensor::GpuFan)], -1200);
}

// The sampling thread writes each sample's line and its load line as it goes, a refused
// value's line once, and ends when asked.
TEST_F(SensorTree, SamplerWritesItsLinesToTheLogAsItGoes) {
    // -300000 millidegrees is -300 °C, which is refused, while the fan at 900 rpm is kept.
    write({{"sys/class/drm/card0/device/hwmon/hwmon1/name", "amdgpu\n"},
           {"sys/class/drm/card0/device/hwmon/hwmon1/temp1_input", "-300000\n"},
           {"sys/class/drm/card0/device/hwmon/hwmon1/fan1_input", "900\n"}});
    const SensorReader reader(root);
    std::string error;
    // No failure callback is given here (nullptr); any error text comes back in error.
    const std::shared_ptr<StressLogFile> log = StressLogFile::create(root + "/log.txt", nullptr, error);
    ASSERT_TRUE(log) << error;
    // create refuses a path that already exists, so an existing log is never appended to or
    // overwritten.
    EXPECT_FALSE(StressLogFile::create(root + "/log.txt", nullptr, error)) << "an existing log was opened again";
    SensorSampler sampler(reader, 5, fakeMicroseconds, log);
    StressLog read;
    for (int tries = 0; read.samples.size() < 3 && tries < 400; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(root + "/log.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The file has no header line, so the test adds one before parsing. Whatever the sampler
        // has written at each moment the test looks must parse, or the assertion stops the test.
        ASSERT_TRUE(parseStressLog("dozar-stress-log 2\n" + text, read, error)) << error << text;
    }
    // stop must report success once the thread has ended.
    EXPECT_TRUE(sampler.stop());
    ASSERT_GE(read.samples.size(), 3u);
    EXPECT_FLOAT_EQ(read.samples[0].gpuFanRpm, 900);
    EXPECT_TRUE(std::isnan(read.samples[0].gpuTemperatureC));
    // The load line for the newest sample may not be written yet when the test last reads, so
    // loads may trail samples by one.
    EXPECT_GE(read.loads.size(), read.samples.size() - 1);
    // Every sample refuses the GPU temperature, yet its line must appear once, with the value
    // converted to °C.
    ASSERT_EQ(read.refused.size(), 1u) << "a refused value's line more than once";
    EXPECT_EQ(read.refused[0].first, "gpu-temperature");
    EXPECT_DOUBLE_EQ(read.refused[0].second, -300);
}

namespace {
// These are globals because the callback is a plain function. They change only in the forked
// child, which reports them through its exit code.
int failures = 0, failedWith = 0;
// Counts each call and keeps the error number of the last one.
void countFailure(const std::string&, int error) { ++failures, failedWith = error; }
}  // namespace

// Under a file-size limit (a full disk answers the same way), the log keeps whole lines
// only, says the reason once and writes nothing more. In a child: the limit is the process's.
TEST_F(SensorTree, ALogThatCannotGrowKeepsWholeLinesAndFailsOnce) {
    const std::string path = root + "/log.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the
        // process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const std::shared_ptr<StressLogFile> log = StressLogFile::create(path, countFailure, error);
        // Three lines take 93 bytes and fit under the limit of 100; a fourth would reach 124.
        // Seven of its bytes would fit, and those must not remain in the file.
        const std::string line = "sample 1 nan nan nan nan nan 0\n";  // 31 bytes
        int written = 0;
        // Adds up write's results; the check expects 3 from the three lines that fit.
        for (int i = 0; i < 10; ++i) written += log->write(line);
        // The child exits with 0 only if three lines were written, the callback ran once with
        // EFBIG and failed() holds. Otherwise it exits with 10 plus the count written.
        _exit(written == 3 && failures == 1 && failedWith == EFBIG && log->failed() ? 0 : 10 + written);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "lines written + 10, or 10 with the wrong failures";
    // The limit belonged only to the child, so the parent can check that the file is exactly 93
    // bytes.
    EXPECT_EQ(fs::file_size(path), 93u) << "a cut line was left in the log";
}
