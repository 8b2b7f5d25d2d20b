// The runner's side of stress runs: its options, the result files and plot made from a stress
// log, --compare refusing them, and one short off-screen stress run through dozar-run.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "options.h"
#include "run_runner.h"
#include "stress_results.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kBuildDir = DOZAR_BUILD_DIR;

// A warm-up, two judged passes and a cut one; the GPU gives a temperature, no clock; one
// moment changed; other processes took 2 % of the CPU time.
StressLog sampleLog() {
    StressLog log;
    log.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    log.width = 320;
    log.height = 240;
    log.durationMs = 250000;
    log.missing = {"gpu-clock"};
    for (int n = 1; n <= 4; ++n) {
        StressPass p;
        p.number = n;
        p.startUs = (n - 1) * 110000000LL;
        p.endUs = n < 4 ? p.startUs + 107510000 : 350000000;
        p.complete = n < 4;
        p.averageFps = n == 3 ? 57 : 60;
        p.frames = long(p.averageFps * 107.5);
        for (double& fps : p.sceneFps) fps = p.averageFps;
        for (int w = 0; w < 107; ++w) p.rate.push_back(p.averageFps + (w % 9) - 4);
        log.passes.push_back(p);
    }
    for (int s = 0; s < 250; ++s) {
        StressSample m;
        m.us = s * 1000000LL;
        // One sample a second for 250 s: the last sample, s = 249, gives the 74.9 °C maximum.
        m.gpuTemperatureC = 50 + s / 10.0;
        // The second core's clock is NaN, and the JSON must write it as null.
        m.coreMhz = {2400, NAN};
        log.samples.push_back(m);
        log.loads.push_back({m.us, 2, 45});
    }
    log.checks = {{1, 108000000, 18, 0, 0}, {2, 218000000, 18, 1, 0}, {3, 328000000, 18, 0, 0}};
    // The third field is the scene, read back as artifacts[0].scene == 4.
    log.artifacts = {{2, 218000000, 4, 49500, "first-pass", 38.5, 0.004}};
    log.memory = {{0, 90000}, {350000000, 90100}};
    log.endUs = 350000000;
    log.endReason = "time-up";
    return log;
}

class StressFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-stress-results");
    }
    void TearDown() override {
        finishTempDir(dir);
    }
    std::string dir;
};

}  // namespace

// Each case is parsed as a command line: accepted ones must store 30m as 1800000 ms, and refused
// ones must name the option that cannot go with --stress.
TEST(StressOptions, ADurationAndNothingThatIsNotAPass) {
    const struct {
        std::vector<const char*> args;
        const char* error;  // nullptr: accepted
    } kCases[] = {
        {{"dozar-run", "--offscreen", "--stress", "30m", "--json", "s.json"}, nullptr},
        {{"dozar-run", "--stress", "30m", "--resolution", "640x480"}, nullptr},
        {{"dozar-run", "--offscreen", "--stress", "half an hour"}, "--stress half an hour: give a duration"},
        {{"dozar-run", "--offscreen", "--stress", "30m", "--repeat", "3"}, "leave out --repeat"},
        {{"dozar-run", "--stress", "30m", "--demo"}, "leave out --demo"},
        {{"dozar-run", "--stress", "30m", "--menu-shots"}, "takes no screenshots"},
    };
    for (const auto& c : kCases) {
        RunnerOptions options;
        std::string error;
        const bool parsed = parseOptions(int(c.args.size()), c.args.data(), options, error);
        // c.args[2] labels the failing case in the message.
        EXPECT_EQ(parsed, c.error == nullptr) << c.args[2] << ": " << error;
        if (c.error != nullptr) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(options.stressMs, 1800000);
        }
    }
}

TEST(StressResultFiles, JsonHasEveryPassSampleAndTheSummary) {
    const std::string text = formatStressJson(sampleLog(), MachineInfo{"Test CPU", 2, "Linux 6.1"});
    const json j = json::parse(text);
    // The same text must also be recognised as a stress result, unlike the two texts checked at
    // the end.
    EXPECT_TRUE(isStressResults(text));
    EXPECT_EQ(j["kind"], "stress");
    ASSERT_EQ(j["passes"].size(), 4u);
    EXPECT_EQ(j["passes"][3]["complete"], false);
    // Pass 1 is the warm-up, so passes 2 and 3 are the two judged ones.
    EXPECT_EQ(j["passes"][0]["warm_up"], true);
    EXPECT_EQ(j["passes"][1]["warm_up"], false);
    EXPECT_DOUBLE_EQ(j["passes"][1]["others_cpu_percent"].get<double>(), 2.0);
    EXPECT_EQ(j["passes"][0]["frame_rate"].size(), 107u);
    ASSERT_EQ(j["samples"].size(), 250u);
    // The clock was listed as missing, so each sample carries null for it.
    EXPECT_TRUE(j["samples"][0]["gpu_clock_mhz"].is_null()) << "a value not read is null, not a number";
    EXPECT_TRUE(j["samples"][0]["core_mhz"][1].is_null());
    const json& s = j["summary"];
    EXPECT_EQ(s["complete_passes"], 3);
    EXPECT_EQ(s["judged_passes"], 2);
    EXPECT_EQ(s["warm_up_pass"], 1);
    EXPECT_DOUBLE_EQ(s["stability_percent"].get<double>(), 95.0);
    EXPECT_EQ(s["stable"], false);
    EXPECT_EQ(s["worst_pass"], 3);
    EXPECT_EQ(s["scene_stability_percent"].size(), 9u);
    EXPECT_DOUBLE_EQ(s["trend_percent"].get<double>(), -5.0);
    EXPECT_EQ(s["artifacts"], 1);
    // The JSON's verdict is the summary's: an artifact and a stability under the mark.
    EXPECT_EQ(s["result"], "fail");
    EXPECT_NE(s["reason"].get<std::string>().find("1 artifact in 3 checks; stability 95.0 %"), std::string::npos)
        << s["reason"];
    EXPECT_TRUE(s["busy_passes"].empty());
    EXPECT_DOUBLE_EQ(s["gpu_temperature_c"]["max"].get<double>(), 74.9);
    EXPECT_TRUE(s["gpu_clock_mhz"]["min"].is_null());
    EXPECT_EQ(j["machine"]["missing_sensors"], json::array({"gpu-clock"}));
    EXPECT_EQ(j["artifacts"][0]["scene"], 4);

    EXPECT_FALSE(isStressResults("{\"schema_version\": 2, \"runs\": []}"));
    EXPECT_FALSE(isStressResults("not json"));
}

TEST(StressResultFiles, CsvHasARowPerPassAndSample) {
    const std::string csv = formatStressCsv(sampleLog());
    std::istringstream lines(csv);
    std::string line, header;
    std::getline(lines, header);
    // The header's comma count is the width every pass and sample row must match.
    const auto columns = std::count(header.begin(), header.end(), ',');
    int passes = 0, samples = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
        // Rows are counted by their first column: one for each of the 4 passes and one for each of
        // the 250 samples.
        passes += line.rfind("pass,", 0) == 0;
        samples += line.rfind("sample,", 0) == 0;
    }
    EXPECT_EQ(passes, 4);
    EXPECT_EQ(samples, 250);
}

TEST_F(StressFiles, PlotIsWrittenAtItsSizeWithOrWithoutSensors) {
    StressLog bare = sampleLog();
    bare.samples.clear();
    // The plot is drawn with and without sensor samples; each PNG is read back through cairo to
    // check its size.
    for (const StressLog& log : {sampleLog(), bare}) {
        const std::string path = dir + "/stress.png";
        std::string error;
        ASSERT_TRUE(writeStressPlot(path, log, {900, 600}, error)) << error;
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_image_surface_get_width(png), 900);
        EXPECT_EQ(cairo_image_surface_get_height(png), 600);
        cairo_surface_destroy(png);
    }
    std::string error;
    // A .jpg name is refused, as is a directory that does not exist.
    EXPECT_FALSE(writeStressPlot(dir + "/stress.jpg", sampleLog(), {900, 600}, error));
    EXPECT_FALSE(writeStressPlot(dir + "/no-such-dir/stress.png", sampleLog(), {900, 600}, error));
}

TEST_F(StressFiles, CompareRefusesStressResults) {
    std::ofstream(dir + "/stress.json") << formatStressJson(sampleLog(), MachineInfo{});
    const RunnerOutcome run = runRunner(kBuildDir, dir, {"--compare", dir + "/stress.json", dir + "/stress.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("holds a stress run"), std::string::npos) << run.err;
}

// A stress run far shorter than a pass: the runner follows it, then writes every file.
TEST_F(StressFiles, ShortOffscreenStressRunWritesItsFiles) {
    // A small sysfs tree under --sensor-root gives the GPU clock the value 1150, which the run
    // reports as both its lowest and highest.
    fs::create_directories(dir + "/root/sys/class/drm/card0");
    std::ofstream(dir + "/root/sys/class/drm/card0/gt_act_freq_mhz") << "1150\n";
    const RunnerOutcome run = runRunner(
        kBuildDir, dir,
        {"--offscreen", "--stress", "3s", "--resolution", "320x240", "--screenshot-dir", dir + "/out", "--sensor-root",
         dir + "/root", "--json", dir + "/s.json", "--csv", dir + "/s.csv", "--plot", dir + "/s.svg"},
        true);
    // The 3 s run is shorter than one pass: pass 1 is cut and no pass is complete, yet the status
    // is 0.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Pass 1 cut short"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stress run: 0 complete passes"), std::string::npos) << run.out;
    // The renderer named as a benchmark run names it; no progress line into a file.
    EXPECT_NE(run.out.find("Renderer: llvmpipe"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("is a software rasterizer"), std::string::npos) << run.err;
    // With standard error going to a file, no carriage-return progress line is written there.
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("GPU clock: 1150.0 to 1150.0 MHz"), std::string::npos) << run.out;
    std::ifstream in(dir + "/s.json");
    const json j = json::parse(in);
    EXPECT_EQ(j["passes"].size(), 1u);
    EXPECT_EQ(j["summary"]["ended"], "time-up");
    // At least two samples were taken during the 3 s.
    EXPECT_GE(j["samples"].size(), 2u);
    EXPECT_TRUE(fs::exists(dir + "/s.csv"));
    EXPECT_TRUE(fs::exists(dir + "/s.svg"));
    EXPECT_TRUE(fs::exists(dir + "/out/stress-log.txt"));
}

// What the machine says is outside input: a driver's name that is not UTF-8 goes into the
// JSON as U+FFFD; a sensor panel of huge values still gets its bounded ticks and is drawn.
TEST_F(StressFiles, OddTextAndHugeValuesStillMakeEveryFile) {
    StressLog log = sampleLog();
    log.sensors = "GPU card0 (\xff\xfe" "amdgpu\xc3), CPU k10temp Tctl";
    log.renderer = "llvmpipe \xe2\x82";
    // Temperatures of 5e15 and clocks of 1e300 in every sample; both the PNG and the SVG must
    // still be written and not be empty.
    for (StressSample& m : log.samples) m.gpuTemperatureC = 5e15, m.coreMhz = {1e300, 1e300};
    const json j = json::parse(formatStressJson(log, MachineInfo{}));
    EXPECT_EQ(j["machine"]["sensors"], "GPU card0 (\xef\xbf\xbd\xef\xbf\xbd" "amdgpu\xef\xbf\xbd), CPU k10temp Tctl");
    std::string error;
    for (const char* name : {"/huge.png", "/huge.svg"}) {
        EXPECT_TRUE(writeStressPlot(dir + name, log, {600, 400}, error)) << error;
        EXPECT_GT(fs::file_size(dir + name), 0u);
    }
}

TEST_F(StressFiles, CompareRefusesAnEmptySide) {
    const std::string empty = dir + "/empty.json";
    std::ofstream(empty) << "{\"schema_version\": 3, \"resolution\": \"800x600\", \"runs\": []}";
    const RunnerOutcome run = runRunner(kBuildDir, dir, {"--compare", empty, empty});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("its list of runs is empty"), std::string::npos) << run.err;
}

// Result files are whole or absent: under a file-size limit the JSON and the plot do not fit
// and are not left behind cut (nor their temporary names), the small CSV is written whole.
TEST_F(StressFiles, ResultFilesAreWrittenWholeOrNotAtAll) {
    // prlimit caps each file dozar-run writes at 2500 bytes.
    const RunnerOutcome run = runCommand(
        "/usr/bin/prlimit", dir,
        {"--fsize=2500", kBuildDir + "/dozar-run", "--offscreen", "--stress", "2s", "--resolution", "320x240",
         "--screenshot-dir", dir + "/out", "--json", dir + "/s.json", "--csv", dir + "/s.csv", "--plot", dir + "/s.png"},
        true);
    // The run ends with status 1 and one error for each result file that would not fit.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("cannot write " + dir + "/s.json: File too large"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("cannot write the plot " + dir + "/s.png"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir + "/s.json"));
    EXPECT_FALSE(fs::exists(dir + "/s.png"));
    ASSERT_TRUE(fs::exists(dir + "/s.csv"));
    const std::string csv = readWholeFile(dir + "/s.csv");
    // The CSV is short enough to fit, and it is written whole, up to its final newline.
    EXPECT_EQ(csv.back(), '\n');
    // No temporary ".part-" file is left in the test directory.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
}
