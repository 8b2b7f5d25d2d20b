// Whole runs of the real program through dozar-run, checked against what a user sees: the
// record in score.txt, the main menu afterwards (score digits and dial hands) and the run's
// length; and a demo run that plays past the film's end and starts over. Both play on the
// real clock unless DOZAR_CLOCK_SCALE asks for a faster one.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fast_clock.h"
#include "run_runner.h"
#include "score_reader.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Outcome = RunnerOutcome;

std::string slurp(const std::string& path) { return readWholeFile(path); }

Outcome runRunner(const std::string& dir, std::vector<std::string> args) {
    return ::runRunner(DOZAR_BUILD_DIR, dir, std::move(args));
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // top row first
    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    double luminance(int x, int y) const {
        const uint8_t* p = at(x, y);
        return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
    }
};

uint32_t be32(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

// The runner's pictures: 8-bit RGB PNG, not interlaced.
bool readRunnerPng(const std::string& path, Image& image, std::string& why) {
    const std::string file = slurp(path);
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return why = "not a PNG: " + path, false;
    std::string packed;
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t length = be32(file, at);
        const std::string type = file.substr(at + 4, 4);
        if (type == "IHDR") {
            image.width = int(be32(file, at + 8));
            image.height = int(be32(file, at + 12));
            if (file[at + 16] != 8 || file[at + 17] != 2 || file[at + 20] != 0) return why = "not 8-bit RGB", false;
        } else if (type == "IDAT") {
            packed += file.substr(at + 8, length);
        }
        at += 12 + length;
    }
    const size_t stride = size_t(image.width) * 3;
    std::vector<uint8_t> raw((stride + 1) * size_t(image.height));
    uLongf size = uLongf(raw.size());
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size())) != Z_OK ||
        size != raw.size())
        return why = "bad image data in " + path, false;
    image.rgb.assign(stride * size_t(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* in = &raw[y * (stride + 1) + 1];
        uint8_t* out = &image.rgb[y * stride];
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = up && i >= 3 ? up[i - 3] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: return why = "unknown scanline filter", false;
            }
            out[i] = uint8_t(in[i] + predicted);
        }
    }
    return true;
}

// The score row of a main-menu picture; '.' where a slot shows no digit.
std::string scoreShown(const Image& shot, const std::vector<double>& atlas) {
    return readScoreSlots(shot.width, shot.height, shot.rgb, atlas);
}

// The share of samples along a ray from a pivot, moved sideways by side pixels, that are
// within tolerance of a colour.
double rayMatch(const Image& shot, double px, double py, double degrees, int from, int to, const uint8_t* colour,
                int side = 0) {
    const double a = degrees * M_PI / 180.0;
    // Angle 0 points down the window; growing angles turn clockwise.
    const double dx = -std::sin(a), dy = std::cos(a);
    int match = 0, count = 0;
    for (int r = from; r <= to; ++r, ++count) {
        const uint8_t* p = shot.at(int(std::lround(px + r * dx - side * dy)), int(std::lround(py + r * dy + side * dx)));
        bool near = true;
        for (int c = 0; c < 3; ++c) near = near && std::abs(int(p[c]) - int(colour[c])) <= 24;
        match += near;
    }
    return double(match) / count;
}

struct Hand {
    const char* name;
    double z;      // eye depth of its quad
    double angle;  // degrees
    int from, to;  // pixels from the pivot that the hand covers alone
    int side;      // pixels either side of its axis that it covers from 'from' to from + 3
};

// The hand's own colour, taken along its expected direction, lies along that direction and
// not along directions away from both hands and from the dial's scale marks.
void expectHand(const Image& shot, const Hand& hand, uint8_t colour[3]) {
    SCOPED_TRACE(hand.name);
    double px, py;
    menuEyeToPixel(6.0, -17.0, hand.z, px, py);
    const double a = hand.angle * M_PI / 180.0;
    const uint8_t* middle =
        shot.at(int(std::lround(px - std::sin(a) * (hand.from + hand.to) / 2)), int(std::lround(py + std::cos(a) * (hand.from + hand.to) / 2)));
    std::copy(middle, middle + 3, colour);
    // White light on white and grey quads: a neutral colour.
    EXPECT_LE(std::abs(int(colour[0]) - int(colour[1])) + std::abs(int(colour[1]) - int(colour[2])), 24);
    EXPECT_GE(rayMatch(shot, px, py, hand.angle, hand.from, hand.to, colour), 0.85);
    // Its width tells the tapered white hand from the grey diamond, which the light may
    // saturate to the same colour.
    for (int side : {-hand.side, hand.side})
        EXPECT_GE(rayMatch(shot, px, py, hand.angle, hand.from, hand.from + 3, colour, side), 0.75) << "side " << side;
    for (double away : {20.0, 260.0, 290.0, 325.0})
        EXPECT_LE(rayMatch(shot, px, py, away, hand.from, hand.to, colour), 0.5) << "also along " << away << " degrees";
}

class Acceptance : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir("dozar-acceptance");
        work = dir + "/work";
        ASSERT_TRUE(fs::exists(std::string(DOZAR_BUILD_DIR) + "/dozar-run")) << "build dozar-run first";
    }
    void TearDown() override {
        finishTempDir(dir);
    }

    Image picture(const std::string& name) {
        Image image;
        std::string why;
        EXPECT_TRUE(readRunnerPng(dir + "/" + name, image, why)) << name << ": " << why;
        return image;
    }

    std::string dir, work;
};

TEST_F(Acceptance, BenchmarkRunAtTheDefaultResolution) {
    const FastClock clock(askedClockScale());
    const std::time_t before = std::time(nullptr);
    const auto wallBefore = std::chrono::system_clock::now();
    const auto steadyBefore = std::chrono::steady_clock::now();
    const Outcome o = runRunner(dir, {"--workdir", work, "--screenshot-dir", dir, "--csv", dir + "/runs.csv",
                                      "--menu-shots", "--screenshot-at", "110000"});
    const std::time_t after = std::time(nullptr);
    // The toolkit's elapsed time follows the wall clock: a step of the system clock during
    // the run (seconds, forward positive) shortens the film by as much.
    const double clockStep = (std::chrono::duration<double>(std::chrono::system_clock::now() - wallBefore).count() -
                              std::chrono::duration<double>(std::chrono::steady_clock::now() - steadyBefore).count()) *
                             clock.scale();
    ASSERT_EQ(o.status, 0) << o.err;

    // The record: one of four lines and an empty line.
    const std::string file = slurp(work + "/score.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(file, m,
                                 std::regex("((Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|"
                                            "Nov|Dec) \\d\\d \\d\\d:\\d\\d:\\d\\d \\d{4})\n"
                                            "Resolution 800 x 600\nAverage FPS (\\d+\\.\\d)\nScore (\\d+)\n\n")))
        << file;
    std::tm written{};
    ASSERT_NE(strptime(m[1].str().c_str(), "%a %b %d %H:%M:%S %Y", &written), nullptr);
    written.tm_isdst = -1;
    const std::time_t when = std::mktime(&written);
    // The date is on the real clock, which a fast clock leaves alone.
    EXPECT_GE(when, before + 100 / clock.scale()) << "the record is dated before the run's end";
    EXPECT_LE(when, after) << "the record is dated after the run";
    const long score = std::stol(m[5].str());
    EXPECT_GT(score, 0);
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f", double(score) / 107.5);
    EXPECT_EQ(m[4].str(), fps);
    EXPECT_NE(o.out.find(file), std::string::npos) << "the runner prints the record\n" << o.out;
    EXPECT_NE(o.out.find("\nScore: " + m[5].str() + "\n"), std::string::npos) << o.out;
    // The program's frame log, read by the runner (which refuses one whose times or scenes go
    // back): one stamp per counted frame, every scene played, the renderer named.
    EXPECT_NE(o.out.find("\nWhole run: " + m[5].str() + " frames, average "), std::string::npos) << o.out;
    for (int scene = 1; scene <= 9; ++scene)
        EXPECT_TRUE(std::regex_search(o.out, std::regex("\n    " + std::to_string(scene) + " +[1-9][0-9]* ")))
            << "scene " << scene << " has frames\n" << o.out;
    // The run ends at the first tick after the film's 107.5 s.
    std::smatch length;
    ASSERT_TRUE(std::regex_search(o.out, length, std::regex("\nMeasured run length (\\d+\\.\\d+) s: "))) << o.out;
    EXPECT_GE(std::stod(length[1].str()), 107.5);
    EXPECT_LE(std::stod(length[1].str()), 109.0);
    EXPECT_NE(o.out.find("\nRenderer: "), std::string::npos) << o.out;
    EXPECT_EQ(o.err.find("frame log"), std::string::npos) << o.err;

    // The click to the record: the film's 107.5 s plus a few ticks and the runner's polling.
    std::smatch row;
    const std::string csv = slurp(dir + "/runs.csv");
    ASSERT_TRUE(std::regex_search(csv, row, std::regex("\n1,[^,]+,800,600,[0-9.]+," + m[5].str() + ",([0-9.]+),"))) << csv;
    const double seconds = std::stod(row[1].str());
    EXPECT_GE(seconds, 107.45 - clockStep) << "system clock stepped by " << clockStep << " s";
    EXPECT_LE(seconds, 109.0 - clockStep) << "system clock stepped by " << clockStep << " s";

    // The main menu afterwards: the score in its digits, the hands at 800 x 600.
    const Image menu = picture("at-110000ms.png");
    ASSERT_EQ(menu.width, 512);
    ASSERT_EQ(menu.height, 384);
    std::string why;
    const std::vector<double> atlas = digitAtlasInk(DOZAR_BUILD_DIR, why);
    ASSERT_FALSE(atlas.empty()) << why;
    std::string expected = m[5].str();
    if (expected.size() > 8) expected = expected.substr(expected.size() - 8);
    expected = std::string(8 - expected.size(), '.') + expected;
    EXPECT_EQ(scoreShown(menu, atlas), expected);
    // The menu pictures are taken after the run: the main menu holds its score.
    EXPECT_EQ(scoreShown(picture("menu-main.png"), atlas), expected);

    // The white hand is 3.5 units long (28 pixels here) and tapers from 4 pixels either side to 1;
    // the grey diamond is 3 units long and 8 pixels either side at the pivot.
    uint8_t white[3], grey[3];
    expectHand(menu, {"white hand, width 800", -41.0, 180.0, 10, 26, 1}, white);
    expectHand(menu, {"grey hand, height 600", -40.5, 118.0, 4, 17, 5}, grey);
    double px, py;
    menuEyeToPixel(6.0, -17.0, -41.0, px, py);
    EXPECT_LT(rayMatch(menu, px, py, 180.0, 10, 13, white, 5), 0.5) << "the width hand is the narrow one";
}

double meanDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

// On the real clock unless asked: the take-off roll moves by each tick's measured step, so
// a faster clock, like a slower machine, lengthens the steps and moves the picture.
TEST_F(Acceptance, DemoRunPlaysPastTheEndAndStartsOver) {
    const FastClock clock(askedClockScale());
    const Outcome o =
        runRunner(dir, {"--demo", "--workdir", work, "--screenshot-dir", dir, "--screenshot-at", "4500", "100000", "112000"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.find("Score:"), std::string::npos) << o.out;
    EXPECT_FALSE(fs::exists(work + "/score.txt")) << "a demo run writes no record";

    // 4.5 s past the film's end the window still shows a run, not the menu...
    const Image early = picture("at-4500ms.png"), late = picture("at-100000ms.png"), again = picture("at-112000ms.png");
    ASSERT_EQ(again.width, 800);
    ASSERT_EQ(again.height, 600);
    ASSERT_EQ(early.width, 800);
    ASSERT_EQ(late.width, 800);
    // ...and it is the first scene again, as 4.5 s into the first pass, not the last scene.
    EXPECT_LT(meanDifference(early, again), meanDifference(late, again) / 2)
        << "4.5 s vs 112 s: " << meanDifference(early, again) << ", 100 s vs 112 s: " << meanDifference(late, again);
}

}  // namespace
