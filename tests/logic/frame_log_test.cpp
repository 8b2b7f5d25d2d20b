// The frame log against the real frame and timeline code, played on the fake clock.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "core/frame_log.h"
#include "logic_fixture.h"
#include "score_dir.h"

namespace {

// Every tick and frame time in play is offset from this, so run time t ms is toolkit time
// kClickTime + t. The click itself lands on the tick at kClickTime - 5.
constexpr int kClickTime = 10000;  // ms since the toolkit started

// One stamp as read back: the microsecond field, then the scene number, in that order on each
// line.
struct LoggedFrame {
    long microseconds;
    int scene;
};

struct ParsedLog {
    std::vector<std::string> header;  // the ten lines before the frames
    std::vector<LoggedFrame> frames;
};

// The first ten lines are read as the header, then number pairs until extraction fails. A missing
// file gives an empty header and no frames, and so does a header shorter than ten lines.
ParsedLog readLog(const std::string& path) {
    ParsedLog log;
    std::ifstream file(path);
    std::string line;
    while (log.header.size() < 10 && std::getline(file, line)) log.header.push_back(line);
    LoggedFrame frame{};
    while (file >> frame.microseconds >> frame.scene) log.frames.push_back(frame);
    return log;
}

// Returns -1 when the record has no "Score <digits>" line. A frame count is never negative, so a
// missing score can never equal one.
long scoreIn(const std::string& scoreText) {
    std::smatch m;
    static const std::regex score("Score (\\d+)\n");
    return std::regex_search(scoreText, m, score) ? std::stol(m[1].str()) : -1;
}

class FrameLogTest : public LogicTest {
protected:
    // Passes a null path to openFrameLog before the fixture's own tear-down, so a log opened in
    // one test is not left in place for the next.
    void TearDown() override {
        openFrameLog(nullptr);
        LogicTest::TearDown();
    }

    // Clicks the benchmark button, then ticks every 5 ms and draws a frame every
    // framePeriod ms, the clock's microseconds moving on between the two, until stopAt ms
    // of run time or the run's end.
    void play(int framePeriod, int stopAt) {
        // The click's tick comes one 5 ms step before run time 0. Scene 1 is then entered with
        // argument 0, the benchmark run.
        tickAt(kClickTime - 5);
        enterScene1(0);
        // Index 4 is the 800 x 600 entry in the start-button cases.
        resolutionIndex = 4;
        for (int t = 0; t <= stopAt; t += 5) {
            tickAt(kClickTime + t);
            // sceneNumber 0 means the run has ended or been aborted back to the menu, so no
            // further ticks are played.
            if (sceneNumber == 0) return;
            // Only multiples of 5 ms fall on a tick. For example, framePeriod 40 draws at t = 0,
            // 40, 80 and so on.
            if (t % framePeriod == 0) {
                // While the frame is drawn the clock reads 1.7 ms past its tick: t = 40 gives 1000
                // * 10040 + 1700 = 10041700 us. The hook is cleared afterwards.
                fakeGlut().clockUs = [t] { return 1000LL * (kClickTime + t) + 1700; };
                displayFrame();
                fakeGlut().clockUs = nullptr;
            }
        }
    }
};

TEST_F(FrameLogTest, AWholeRunLogsOneStampPerCountedFrameInTimeAndSceneOrder) {
    ScoreDir dir;
    const std::string path = dir.path() + "/frames.log";
    openFrameLog(path.c_str());
    frameLogSetRenderer("Vendor Co", "Fast GPU (x)", "1.4 Test");
    frameLogSetSwapControl("GLX_MESA_swap_control", true);
    fakeGlut().windowWidth = 800;
    fakeGlut().windowHeight = 600;
    // The stop time is far past the run's end, so the loop ends on sceneNumber 0 rather than on
    // stopAt.
    play(40, 200000);
    ASSERT_EQ(sceneNumber, 0) << "the run did not end";

    const ParsedLog log = readLog(path);
    // The frames line is built from the count actually read. It therefore checks that the header
    // agrees with the stamps, not a fixed number.
    const std::vector<std::string> header = {
        "dozar-frame-log 1", "vendor Vendor Co", "renderer Fast GPU (x)", "version 1.4 Test", "window 800 600",
        "swap-control GLX_MESA_swap_control", "swap-interval-0 yes", "length 107505000", "status complete",
        "frames " + std::to_string(log.frames.size())};
    EXPECT_EQ(log.header, header);

    // The score written to the record must equal the number of stamps, so the score is the frame
    // count.
    EXPECT_EQ(long(log.frames.size()), scoreIn(dir.read()));
    ASSERT_FALSE(log.frames.empty());
    // The clock started at scene 1's set-up, on the click's tick; frames land 1.7 ms after
    // their tick.
    EXPECT_EQ(log.frames.front().microseconds, 1700);
    EXPECT_EQ(log.frames.front().scene, 1);
    EXPECT_EQ(log.frames.back().scene, 9);
    // Indexed by scene number 0 to 9; entry 0 is never checked.
    std::vector<bool> seen(10, false);
    for (size_t i = 0; i < log.frames.size(); ++i) {
        seen[size_t(log.frames[i].scene)] = true;
        if (i == 0) continue;
        // Stamps must rise strictly, while scenes may repeat but never go back.
        EXPECT_GT(log.frames[i].microseconds, log.frames[i - 1].microseconds) << "frame " << i;
        EXPECT_GE(log.frames[i].scene, log.frames[i - 1].scene) << "frame " << i;
    }
    for (int scene = 1; scene <= 9; ++scene) EXPECT_TRUE(seen[size_t(scene)]) << "scene " << scene;
    // The last frame falls in the film's last frame period.
    EXPECT_GT(log.frames.back().microseconds, 107500000 - 40000);
}

TEST_F(FrameLogTest, AnAbortedRunWritesWhatItHadMarkedAborted) {
    ScoreDir dir;
    const std::string path = dir.path() + "/frames.log";
    openFrameLog(path.c_str());
    // Frames every 20 ms from t = 0 to t = 30000 give 30000 / 20 + 1 = 1501 stamps before Escape.
    play(20, 30000);
    const int sceneAtAbort = sceneNumber;
    keyboardHandler(27, 0, 0);
    ASSERT_EQ(sceneNumber, 0);

    const ParsedLog log = readLog(path);
    ASSERT_EQ(log.header.size(), 10u);
    // No renderer or swap control was set in this test, so these header lines show the defaults.
    EXPECT_EQ(log.header[1], "vendor unknown");
    EXPECT_EQ(log.header[5], "swap-control none");
    EXPECT_EQ(log.header[6], "swap-interval-0 no");
    // The length is the run time reached, 30000 ms written as 30000000 us.
    EXPECT_EQ(log.header[7], "length 30000000");
    EXPECT_EQ(log.header[8], "status aborted");
    EXPECT_EQ(log.frames.size(), 30000u / 20 + 1);
    EXPECT_EQ(log.frames.back().scene, sceneAtAbort);
    EXPECT_FALSE(dir.exists()) << "an aborted run wrote a record";
}

TEST_F(FrameLogTest, ASecondRunStartsItsOwnLogAfresh) {
    ScoreDir dir;
    const std::string path = dir.path() + "/frames.log";
    // One openFrameLog call covers both runs. Yet the file read afterwards is complete, matches
    // the second score and starts again at 1700.
    openFrameLog(path.c_str());
    play(20, 5000);
    keyboardHandler(27, 0, 0);
    play(100, 200000);
    const ParsedLog log = readLog(path);
    ASSERT_EQ(log.header.size(), 10u);
    EXPECT_EQ(log.header[8], "status complete");
    EXPECT_EQ(long(log.frames.size()), scoreIn(dir.read()));
    EXPECT_EQ(log.frames.front().microseconds, 1700);
}

TEST_F(FrameLogTest, UnsetTheProgramWritesNothingAndDoesTheSame) {
    struct Outcome {
        std::vector<std::string> calls;
        std::string record;
        std::vector<std::string> files;
    };
    // Each run resets both the program and the fake toolkit so the two start alike. Logging is
    // chosen only through the environment variable.
    auto playOnce = [this](const char* logPath) {
        resetDozarState();
        resetFakeGlut();
        ScoreDir dir;
        if (logPath != nullptr) {
            setenv("DOZAR_FRAME_LOG", logPath, 1);
        } else {
            unsetenv("DOZAR_FRAME_LOG");
        }
        openFrameLogFromEnvironment();
        play(40, 200000);
        Outcome outcome{fakeGlut().calls, dir.read(), {}};
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            outcome.files.push_back(entry.path().filename().string());
        // The date line differs between the two runs.
        outcome.record = outcome.record.substr(outcome.record.find('\n'));
        return outcome;
    };
    ScoreDir logDir;
    const std::string logPath = logDir.path() + "/frames.log";
    const Outcome withLog = playOnce(logPath.c_str());
    // The logged run must really have written stamps, so the comparison is not between two silent
    // runs.
    ASSERT_GT(readLog(logPath).frames.size(), 0u);
    const Outcome without = playOnce(nullptr);
    EXPECT_EQ(without.files, std::vector<std::string>{"score.txt"});
    // Equal toolkit calls and equal records show that logging changes neither the drawing nor the
    // score.
    EXPECT_EQ(without.calls, withLog.calls);
    EXPECT_EQ(without.record, withLog.record);
    EXPECT_FALSE(frameLogOn());
}

}  // namespace
