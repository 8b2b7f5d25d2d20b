// The menus driven by mouse clicks in the real program: starting runs at the chosen size,
// the settings screen, and the main menu after an aborted run.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "program_test.h"

namespace {

// Long enough for several 5 ms ticks.
constexpr int kSettleMs = 150;

// Points inside the buttons' hit rectangles, window pixels.
constexpr int kBenchmark[2] = {100, 300};
constexpr int kSettings[2] = {100, 350};
constexpr int kQuit[2] = {420, 355};
constexpr int kChoice320[2] = {31, 50};
// Also inside the main menu's settings button: a press that acted twice would come back.
constexpr int kBack[2] = {230, 355};

class MenuEndToEnd : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        waitForMenuWindow();
    }

    void click(const int (&at)[2]) { ProgramTest::click(at, kSettleMs); }

    Screenshot shoot(const char* name) {
        const Screenshot shot = program->screenshot();
        if (std::getenv("DOZAR_SAVE_FRAMES") != nullptr) shot.savePng(std::string(name) + ".png");
        return shot;
    }

    bool scoreFileWritten() const { return access((workDir + "/score.txt").c_str(), F_OK) == 0; }
};

// ---- Reading the score row of a main-menu screenshot ----

// Alpha of the digit atlas as displayed, 64 x 64, top row first; empty without the file.
std::vector<double> atlasAlpha() {
    std::ifstream in(std::string(DOZAR_BUILD_DIR) + "/textures/menu/digits.bmp", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kHeader = 138;
    std::vector<double> alpha;
    if (file.size() < kHeader + 64 * 64 * 4) return alpha;
    alpha.resize(64 * 64);
    for (int row = 0; row < 64; ++row)
        for (int x = 0; x < 64; ++x)
            alpha[std::size_t(63 - row) * 64 + x] = (unsigned char)file[kHeader + (row * 64 + x) * 4 + 3] / 255.0;
    return alpha;
}

// Correlation of the luminance over score slot `slot` (x 5 - slot to 6 - slot, y -2 to -1
// at z -12: about 27.7 px per unit) with the alpha of digit d's atlas cell.
double slotLooksLike(const Screenshot& shot, const std::vector<double>& atlas, int slot, int d) {
    const double scale = 192.0 / (12.0 * std::tan(M_PI / 6.0));
    const double x0 = 256.0 + (5.0 - slot) * scale, y0 = 192.0 + 1.0 * scale;
    std::vector<double> seen, shape;
    for (int py = int(y0) + 2; py < int(y0 + scale) - 1; ++py)
        for (int px = int(x0) + 2; px < int(x0 + scale) - 1; ++px) {
            const int tx = (d % 4) * 16 + std::min(15, int((px + 0.5 - x0) / scale * 16.0));
            const int ty = (d / 4) * 16 + std::min(15, int((py + 0.5 - y0) / scale * 16.0));
            shape.push_back(atlas[std::size_t(ty) * 64 + tx]);
            int r = 0, g = 0, b = 0;
            shot.colourAt(px, py, r, g, b);
            seen.push_back(0.299 * r + 0.587 * g + 0.114 * b);
        }
    double ms = 0, mt = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) ms += seen[i], mt += shape[i];
    ms /= double(seen.size());
    mt /= double(seen.size());
    double ss = 0, st = 0, cross = 0;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        cross += (seen[i] - ms) * (shape[i] - mt);
        ss += (seen[i] - ms) * (seen[i] - ms);
        st += (shape[i] - mt) * (shape[i] - mt);
    }
    return ss < 1e-9 || st < 1e-9 ? 0.0 : std::fabs(cross) / std::sqrt(ss * st);
}

// The digit that slot shows best, or -1 when none matches.
int digitIn(const Screenshot& shot, const std::vector<double>& atlas, int slot) {
    int best = -1;
    double bestMatch = 0.6;
    for (int d = 0; d <= 9; ++d) {
        const double match = slotLooksLike(shot, atlas, slot, d);
        if (match > bestMatch) bestMatch = match, best = d;
    }
    return best;
}

TEST_F(MenuEndToEnd, BenchmarkButtonStartsARunAtTheDefaultSize) {
    click(kBenchmark);
    EXPECT_TRUE(program->waitForSize(800, 600, kResizeTimeoutMs))
        << program->geometry().width << " x " << program->geometry().height;
}

TEST_F(MenuEndToEnd, QuitButtonEndsWithStatusZero) {
    click(kQuit);
    int status = -1;
    ASSERT_TRUE(program->waitForExit(kResizeTimeoutMs, status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program->standardError(), "");
}

TEST_F(MenuEndToEnd, ChosenSizeIsUsedByTheNextRunAndEscapeShowsZero) {
    const Screenshot before = shoot("menu_main");
    click(kSettings);
    shoot("menu_settings");
    click(kChoice320);
    // Choosing does not resize the menu window.
    sleepMs(200);
    EXPECT_EQ(program->geometry().width, 512);
    EXPECT_EQ(program->geometry().height, 384);
    shoot("menu_settings_320");
    click(kBack);
    click(kBenchmark);
    ASSERT_TRUE(program->waitForSize(320, 240, kResizeTimeoutMs))
        << program->geometry().width << " x " << program->geometry().height;

    sleepMs(500);
    program->pressKey(XK_Escape);
    ASSERT_TRUE(program->waitForSize(512, 384, kResizeTimeoutMs));
    sleepMs(300);
    const Screenshot after = shoot("menu_after_abort");
    EXPECT_FALSE(scoreFileWritten());
    EXPECT_TRUE(program->running());

    const std::vector<double> atlas = atlasAlpha();
    if (atlas.empty()) GTEST_SKIP() << "no digit picture to read the score with";
    for (const Screenshot* shot : {&before, &after}) {
        EXPECT_EQ(digitIn(*shot, atlas, 0), 0);
        for (int slot = 1; slot < 8; ++slot) EXPECT_EQ(digitIn(*shot, atlas, slot), -1) << "slot " << slot;
    }
}

}  // namespace
