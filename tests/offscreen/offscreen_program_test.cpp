// The real program without a window system: DISPLAY unset, EGL on the surfaceless platform
// (or a GPU device where there is one), in a scratch directory that links the pictures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/difference_picture.h"
#include "app/offscreen.h"
#include "app/score.h"
#include "app/validation.h"
#include "platform/offscreen_context.h"
#include "run_runner.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The build directory is fixed at compile time; the program binary and its textures are taken from
// it.
const std::string kBuildDir = DOZAR_BUILD_DIR;

// Each test runs in a fresh scratch directory holding a link to the build's textures, so the
// program finds its pictures by relative path and its relative outputs (score.txt, frames.log,
// picture folders) land there.
class OffscreenProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-offscreen");
        fs::create_directory_symlink(kBuildDir + "/textures", dir + "/textures");
        previous = fs::current_path().string();
        fs::current_path(dir);
    }
    // The old working directory is restored before the scratch directory is finished, so the
    // process is not left inside the removed directory.
    void TearDown() override {
        fs::current_path(previous);
        finishTempDir(dir);
    }

    RunnerOutcome dozar(std::vector<std::string> args) {
        return runCommand(kBuildDir + "/dozar", dir, std::move(args), true);
    }

    // A trailing newline adds no entry, but an empty line inside the text does, which is how
    // score.txt yields its blank fifth line.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) all.push_back(line);
        return all;
    }

    // Returns bare file names as a set, so folders compare regardless of listing order; a missing
    // subfolder makes directory_iterator throw.
    std::set<std::string> filesIn(const std::string& sub) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir + "/" + sub)) names.insert(entry.path().filename().string());
        return names;
    }

    std::string dir, previous;
};

// Returns the first integer after the label and a space, or -1 when there is none; stoi on a
// matched digit run could only fail on overflow.
int numberAfter(const std::string& text, const std::string& label) {
    std::smatch match;
    if (!std::regex_search(text, match, std::regex(label + " (-?[0-9]+)"))) return -1;
    return std::stoi(match[1]);
}

}  // namespace

// One whole run (107.5 s) at a size outside the run resolutions, so the surface's size
// must be what the record names.
TEST_F(OffscreenProgram, BenchmarkWithoutDisplayWritesTheRecordAndPrintsTheScore) {
    // Set before the run so the child process inherits it, and unset afterwards so later runs
    // write no frame log.
    setenv("DOZAR_FRAME_LOG", "frames.log", 1);
    const RunnerOutcome run = dozar({"--offscreen", "--size", "300x200"});
    unsetenv("DOZAR_FRAME_LOG");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Renderer: "), std::string::npos) << run.out;
    const int score = numberAfter(run.out, "Score:");
    const int finished = numberAfter(run.out, "Frames finished:");
    ASSERT_GT(score, 0) << run.out;
    EXPECT_EQ(finished, score) << "frames the loop finished during the film against the program's counter";

    const std::vector<std::string> record = lines(readWholeFile(dir + "/score.txt"));
    ASSERT_EQ(record.size(), 5u) << readWholeFile(dir + "/score.txt");
    // A ctime-style stamp: weekday, month, two-digit day, clock time and four-digit year.
    EXPECT_TRUE(std::regex_match(record[0], std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4}")))
        << record[0];
    EXPECT_EQ(record[1], "Resolution 300 x 200");
    char average[64];
    // Built the same way the record is, with the score times kAverageFpsFactor printed to one
    // decimal, so the two strings match exactly.
    std::snprintf(average, sizeof average, "Average FPS %.1f", score * kAverageFpsFactor);
    EXPECT_EQ(record[2], average);
    EXPECT_EQ(record[3], "Score " + std::to_string(score));
    EXPECT_EQ(record[4], "");

    // The frame log stamps each counted frame on its own: as many stamps as the score.
    const std::vector<std::string> log = lines(readWholeFile(dir + "/frames.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "dozar-frame-log 1");
    EXPECT_NE(readWholeFile(dir + "/frames.log").find("\nwindow 300 200\n"), std::string::npos);
    EXPECT_EQ(numberAfter(readWholeFile(dir + "/frames.log"), "\nframes"), score);
    EXPECT_NE(readWholeFile(dir + "/frames.log").find("\nstatus complete\n"), std::string::npos);
    // A stamp line is a number, a space and a digit from 1 to 9; header lines such as "window 300
    // 200" start with a word and are not counted.
    const std::regex stamp("[0-9]+ [1-9]");
    const long stamps = std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return std::regex_match(line, stamp);
    });
    EXPECT_EQ(stamps, score);
}

TEST_F(OffscreenProgram, ValidationPassesForEveryMoment) {
    const RunnerOutcome run = dozar({"--validate", "check", "--size", "200x150"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    int passing = 0;
    for (const std::string& line : lines(run.out))
        passing += line.rfind("scene ", 0) == 0 && std::regex_search(line, std::regex(" pass$")) ? 1 : 0;
    EXPECT_EQ(passing, int(filmMoments().size())) << run.out;
    EXPECT_TRUE(std::regex_search(run.out, std::regex("\nRun bias R .* levels, balance .*  pass\n")))
        << run.out;
    EXPECT_EQ(run.out.find("FAIL"), std::string::npos) << run.out;
    // When every moment passes, nothing is written to the output folder.
    EXPECT_TRUE(filesIn("check").empty());
    // Here the tested renderer is the reference's own: the output says so.
    const std::vector<std::string> printed = lines(run.out);
    ASSERT_GE(printed.size(), 2u);
    // The test applies only when "llvmpipe" comes before " against " on the first line. If
    // "llvmpipe" is absent, find returns npos, which is never less, so the check is skipped.
    if (printed[0].find("llvmpipe") < printed[0].find(" against ")) {
        EXPECT_EQ(printed[1].rfind("Self-check only", 0), 0u) << run.out;
    }
}

// The reference side given a folder without pictures draws every surface untextured.
TEST_F(OffscreenProgram, ValidationFailsWithADifferencePictureWhenOneSideIsWrong) {
    // An empty folder, so the reference side draws every surface untextured and every moment must
    // fail; the exit status is 1.
    fs::create_directory(dir + "/no-pictures");
    const RunnerOutcome run = dozar({"--validate", "check", "--size", "200x150", "--reference-pictures",
                                     dir + "/no-pictures", "--junit", "report.xml"});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const std::set<std::string> written = filesIn("check");
    int failing = 0;
    for (const FilmMoment& moment : filmMoments()) {
        char stem[48];
        // For example, scene 3 at 45000 ms gives "scene3-045000ms".
        std::snprintf(stem, sizeof stem, "scene%d-%06dms", moment.scene, moment.runTimeMs);
        const std::regex failLine(" " + std::to_string(moment.runTimeMs) + " ms .*FAIL");
        // A moment counts as failing only if its output line says FAIL and its difference picture
        // was written.
        const bool failed = std::regex_search(run.out, failLine) && written.count(std::string(stem) + "-difference.png") == 1;
        if (!failed) continue;
        ++failing;
        for (const char* side : {"-tested.png", "-reference.png", "-difference.png"}) {
            const std::string png = readWholeFile(dir + "/check/" + stem + side);
            // These are the first four bytes of the PNG signature.
            EXPECT_EQ(png.substr(0, 4), "\x89PNG") << stem << side;
        }
        // The difference picture carries its scale in a strip under the frame.
        const std::string difference = readWholeFile(dir + "/check/" + stem + "-difference.png");
        ASSERT_GE(difference.size(), 24u);
        // Reads a big-endian 32-bit value. In a PNG, the header's width sits at byte 16 and its
        // height at byte 20; the height is the frame's 150 plus the scale strip.
        const auto bigEndian = [&](size_t at) {
            return int((unsigned char)difference[at]) << 24 | int((unsigned char)difference[at + 1]) << 16 |
                   int((unsigned char)difference[at + 2]) << 8 | int((unsigned char)difference[at + 3]);
        };
        EXPECT_EQ(bigEndian(16), 200);
        EXPECT_EQ(bigEndian(20), 150 + kDifferenceScaleHeight);
    }
    EXPECT_EQ(failing, int(filmMoments().size())) << run.out;

    // One test case a moment, each failing with its figures and the paths of its pictures.
    const std::string report = readWholeFile(dir + "/report.xml");
    // And one for the run's bias.
    const size_t moments = filmMoments().size();
    // The bias may pass or fail here, so the expected failure count adds one only when the output
    // says it failed.
    const bool biasFails = run.out.find("the run's bias fails") != std::string::npos;
    EXPECT_NE(report.find("tests=\"" + std::to_string(moments + 1) + "\" failures=\"" +
                          std::to_string(moments + (biasFails ? 1 : 0)) + "\""),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("name=\"bias\""), std::string::npos) << report;
    for (const FilmMoment& moment : filmMoments()) {
        char stem[48];
        std::snprintf(stem, sizeof stem, "scene%d-%06dms", moment.scene, moment.runTimeMs);
        // Each moment's test case must carry a failure message starting "PSNR" and text that names
        // its difference picture in the check folder.
        const std::regex testCase("<testcase [^>]*name=\"" + std::string(stem) +
                                  "\"[^>]*>\\s*<failure message=\"PSNR [^\"]*\">[^<]*check/" + stem + "-difference.png");
        EXPECT_TRUE(std::regex_search(report, testCase)) << stem << "\n" << report;
    }
}

TEST_F(OffscreenProgram, SteppedMomentsAreByteEqualOnTwoRuns) {
    // Two runs of three moments per scene must give the same file names and byte-identical
    // pictures.
    ASSERT_EQ(dozar({"--moments", "first", "--size", "160x120", "--moments-per-scene", "3"}).status, 0);
    ASSERT_EQ(dozar({"--moments", "second", "--size", "160x120", "--moments-per-scene", "3"}).status, 0);
    const std::set<std::string> first = filesIn("first");
    EXPECT_EQ(first.size(), filmMoments(3).size());
    EXPECT_EQ(filesIn("second"), first);
    for (const std::string& name : first)
        EXPECT_EQ(readWholeFile(dir + "/first/" + name), readWholeFile(dir + "/second/" + name)) << name;
}

// Laid out as the pbuffer is, a framebuffer object on the same renderer draws the same bytes.
TEST_F(OffscreenProgram, PbufferAndFramebufferObjectDrawByteEqualMoments) {
    ASSERT_EQ(dozar({"--moments", "pbuffer", "--size", "150x100", "--surface", "pbuffer"}).status, 0);
    const RunnerOutcome fbo = dozar({"--moments", "fbo", "--size", "150x100", "--surface", "fbo"});
    ASSERT_EQ(fbo.status, 0) << fbo.err;
    const std::set<std::string> names = filesIn("pbuffer");
    ASSERT_EQ(names.size(), filmMoments().size());
    EXPECT_EQ(filesIn("fbo"), names);
    for (const std::string& name : names)
        EXPECT_EQ(readWholeFile(dir + "/fbo/" + name), readWholeFile(dir + "/pbuffer/" + name)) << name;
    // Validation names the surface it drew into.
    const RunnerOutcome compared = dozar({"--validate", "compared", "--size", "150x100", "--surface", "fbo",
                                          "--moments-per-scene", "1"});
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
    // The first output line names the platform and surface, here "(surfaceless, FBO)".
    EXPECT_NE(lines(compared.out)[0].find("(surfaceless, FBO)"), std::string::npos) << compared.out;
}

TEST_F(OffscreenProgram, WrongOptionsAndDevicesEndWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Device indices run from 0, so the device count is one past the last index and names no
    // device. That makes a runtime error with status 1, while option errors give status 2.
    const std::string pastTheList = std::to_string(listEglDevices().size());
    const Case cases[] = {
        {{"--offscreen", "--size", "0x600"}, 2, "--size 0x600: give WxH"},
        {{"--offscreen", "--egl-device"}, 2, "--egl-device needs a value"},
        {{"--offscreen", "--egl-device", pastTheList}, 1, "no EGL device " + pastTheList},
        {{"--offscreen", "-display", ":0"}, 2, "unknown option -display"},
    };
    for (const Case& c : cases) {
        const RunnerOutcome run = dozar(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << " " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // None of these runs may leave a score record behind.
    EXPECT_FALSE(fs::exists(dir + "/score.txt"));
}

TEST_F(OffscreenProgram, ListsTheEglDevices) {
    const RunnerOutcome run = dozar({"--list-devices"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<EglDeviceInfo> devices = listEglDevices();
    const std::vector<std::string> listed = lines(run.out);
    // There is at least one line even with no devices. Each device's line, at its index, starts
    // with the index, two spaces, then "software" or "GPU".
    ASSERT_EQ(listed.size(), std::max<size_t>(devices.size(), 1));
    for (const EglDeviceInfo& device : devices)
        EXPECT_EQ(listed[size_t(device.index)].rfind(std::to_string(device.index) + "  " +
                                                     (device.software ? "software" : "GPU"), 0), 0u)
            << listed[size_t(device.index)];
}
