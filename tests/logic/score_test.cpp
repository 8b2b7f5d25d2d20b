// Frame-rate digits, score digits and the score file.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/score.h"
#include "logic_fixture.h"
#include "score_dir.h"

namespace {

// Copies the first count slots of a digit array into a vector, so one EXPECT_EQ compares every
// slot and prints all of them on a mismatch.
std::vector<int> digits(const int* slots, int count) { return std::vector<int>(slots, slots + count); }

// One input count, checked against both digit arrays; the expected vectors have 5 and 8 entries,
// the sizes the slot constants must match for the comparisons to pass.
struct DigitCase {
    int count;
    std::vector<int> fps;    // expected fpsDigits
    std::vector<int> score;  // expected scoreDigits
};

// Digits are stored least significant first, and 10 fills each slot past the highest digit: 12345
// gives 5,4,3,2,1. A count of 0 leaves the frame-rate array with no digit at all, but the score
// still shows a single 0. 100000 has six digits, so the five frame-rate slots keep only the low
// zeros while the score holds 0,0,0,0,0,1.
const DigitCase digitCases[] = {
    {0, {10, 10, 10, 10, 10}, {0, 10, 10, 10, 10, 10, 10, 10}},
    {7, {7, 10, 10, 10, 10}, {7, 10, 10, 10, 10, 10, 10, 10}},
    {12345, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1, 10, 10, 10}},
    {99999, {9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 10, 10, 10}},
    // More digits than slots: the lowest ones are kept, nothing outside is written.
    {100000, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 10, 10}},
    {123456789, {9, 8, 7, 6, 5}, {9, 8, 7, 6, 5, 4, 3, 2}},
};

class DigitsTest : public LogicTest, public ::testing::WithParamInterface<DigitCase> {};

// Both producers consume their counter: once the digits are written, the counter is back at zero
// for the next second or the next run.
TEST_P(DigitsTest, BothArraysHoldTheCountLeastSignificantFirst) {
    const DigitCase& c = GetParam();
    framesThisSecond = c.count;
    // The timer callback's argument is not used for the count; 0 is passed as the toolkit would
    // pass its timer value.
    fpsTimerTick(0);
    EXPECT_EQ(digits(fpsDigits, kFpsDigitSlots), c.fps);
    EXPECT_EQ(framesThisSecond, 0);

    dozarFrameCount = c.count;
    computeScoreDigits();
    EXPECT_EQ(digits(scoreDigits, kScoreDigitSlots), c.score);
    EXPECT_EQ(dozarFrameCount, 0);
}

// One test instance runs for each entry of digitCases.
INSTANTIATE_TEST_SUITE_P(Counts, DigitsTest, ::testing::ValuesIn(digitCases));

using FrameRateTimerTest = LogicTest;

// The hook runs while the fake records each call. Seeing framesThisSecond still at 3 when "timer
// 1000" is recorded proves that the next tick is scheduled before the count is turned into digits
// and cleared.
TEST_F(FrameRateTimerTest, RearmsItselfForOneSecondBeforeItsWork) {
    framesThisSecond = 3;
    fakeGlut().onCall = [](const std::string& call) {
        if (call == "timer 1000") {
            EXPECT_EQ(framesThisSecond, 3);
        }
    };
    fpsTimerTick(0);
    // Exactly one timer is armed, for 1000 ms, and it calls fpsTimerTick again, so the frame rate
    // is refreshed once a second.
    ASSERT_EQ(fakeGlut().timers.size(), 1u);
    EXPECT_EQ(fakeGlut().timers[0].delayMs, 1000u);
    EXPECT_EQ(fakeGlut().timers[0].callback, &fpsTimerTick);
}

// Each test gets its own ScoreDir; score.txt is written in dir.path(), as the failure tests show
// by placing things at that path.
class ScoreFileTest : public LogicTest {
protected:
    ScoreDir dir;
};

TEST_F(ScoreFileTest, RecordOfARunAt800x600) {
    windowWidth = 800;
    windowHeight = 600;
    dozarFrameCount = 12345;
    writeScoreFile();
    const std::string text = dir.read();
    // The date line has the form "Www Mmm dd hh:mm:ss yyyy", followed by the resolution, the
    // average frame rate with one decimal, the score and a blank line that ends the record.
    const std::regex record(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n"
        "Resolution 800 x 600\nAverage FPS 114\\.8\nScore 12345\n\n");
    EXPECT_TRUE(std::regex_match(text, record)) << text;
}

// A run with no frames must still print an average of 0.0. A second call appends a new record
// after the first rather than replacing it.
TEST_F(ScoreFileTest, RunWithoutFramesAndTwoRecordsInOrder) {
    windowWidth = 320;
    windowHeight = 240;
    dozarFrameCount = 0;
    writeScoreFile();
    dozarFrameCount = 5;
    writeScoreFile();
    const std::string text = dir.read();
    const size_t first = text.find("Average FPS 0.0\nScore 0\n\n");
    const size_t second = text.find("Average FPS 0.0\nScore 5\n\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // The sample date only supplies the length of one date line (24 characters plus a newline), so
    // the size check proves that the file holds these two records and nothing else.
    EXPECT_EQ(text.size(), 2 * std::string("Sat Dec 12 17:30:05 2026\nResolution 320 x 240\n").size() +
                               std::string("Average FPS 0.0\nScore 0\n\n").size() +
                               std::string("Average FPS 0.0\nScore 5\n\n").size());
}

// The weekday comes from tm_wday as set, not from the date itself. The day is padded to two digits
// ("04"), and the line is 24 characters plus a newline.
TEST(ScoreDateTest, EnglishNamesZeroPaddedDayTwentyFourCharacters) {
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 4;
    when.tm_wday = 0;
    when.tm_hour = 7;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(formatScoreDate(when), "Sun Jan 04 07:05:09 2026\n");
    // Only the month, day, weekday and hour change; the minute and second carry over from the
    // first case.
    when.tm_mon = 11;
    when.tm_mday = 31;
    when.tm_wday = 4;
    when.tm_hour = 23;
    EXPECT_EQ(formatScoreDate(when), "Thu Dec 31 23:05:09 2026\n");
}

// The run still ends normally and its score is shown, with one message on standard error.
void expectFailedRecordReported(const std::string& message) {
    // The score of 42 must still turn into the digits 2 and 4 after writeScoreFile has failed, so
    // a failed record does not disturb the score.
    windowWidth = 800;
    windowHeight = 600;
    dozarFrameCount = 42;
    ::testing::internal::CaptureStderr();
    writeScoreFile();
    computeScoreDigits();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message);
    EXPECT_EQ(scoreDigits[0], 2);
    EXPECT_EQ(scoreDigits[1], 4);
}

// The same message is expected from every failure to open, whatever its cause.
const char* const kOpenFailed = "\nThere was an error opening score.txt\n\n";

TEST_F(ScoreFileTest, UnwritableDirectoryIsReported) {
    if (geteuid() == 0) {
        // root opens files whatever the permissions: make score.txt a directory instead.
        ASSERT_EQ(mkdir((dir.path() + "/score.txt").c_str(), 0755), 0);
    } else {
        // Mode 0500 leaves the directory readable and searchable but not writable, so score.txt
        // cannot be created in it.
        ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
    }
    expectFailedRecordReported(kOpenFailed);
}

TEST_F(ScoreFileTest, FullDiskIsReportedAsAFailedWriteWithItsReason) {
    // Opening /dev/full succeeds but each write fails with ENOSPC; the message must carry the
    // system's text for that error after a colon.
    ASSERT_EQ(symlink("/dev/full", (dir.path() + "/score.txt").c_str()), 0);
    expectFailedRecordReported("\nThere was an error writing score.txt: No space left on device\n\n");
}

TEST_F(ScoreFileTest, AFifoWithoutAReaderIsAFailedOpenNotAHang) {
    // A plain open of a FIFO for writing waits until a reader appears. The test passes only if the
    // open returns an error instead of blocking.
    ASSERT_EQ(mkfifo((dir.path() + "/score.txt").c_str(), 0644), 0);
    expectFailedRecordReported(kOpenFailed);
}

// A child process writes records under a file-size limit that the next record crosses part
// way; what it printed and how it ended come back to the test.
struct LimitedWrite {
    // Everything the child wrote to standard error, read back from a file.
    std::string standardError;
    // The raw status from waitpid, to be examined with WIFEXITED and WTERMSIG.
    int status = 0;
};

LimitedWrite writeRecordUnderSizeLimit(const std::string& dir, off_t limit) {
    const std::string errPath = dir + "/stderr.txt";
    // Flushing before fork keeps any stderr text still buffered in the parent from being written a
    // second time by the child.
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        // Both the soft and the hard limit are set, so the child cannot raise the limit again.
        const rlimit size{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &size);
        // SIGXFSZ keeps its default action, which ends a process that does not guard its
        // write against it.
        writeScoreFile();
        std::fflush(stderr);
        // _exit ends the child without running the test framework's exit handlers and static
        // destructors, which belong to the parent.
        _exit(0);
    }
    LimitedWrite result;
    waitpid(child, &result.status, 0);
    std::ifstream file(errPath);
    std::stringstream text;
    text << file.rdbuf();
    result.standardError = text.str();
    return result;
}

// Two records are written without a limit first; their bytes are the baseline that the cut-short
// write must not change.
TEST_F(ScoreFileTest, AWriteCutShortByAFileSizeLimitLeavesTheEarlierRecordsByteForByte) {
    windowWidth = 640;
    windowHeight = 480;
    dozarFrameCount = 3000;
    writeScoreFile();
    dozarFrameCount = 3100;
    writeScoreFile();
    const std::string earlier = dir.read();
    ASSERT_FALSE(earlier.empty());

    dozarFrameCount = 3200;
    // Room for the date line of the next record but not for the rest.
    const LimitedWrite outcome = writeRecordUnderSizeLimit(dir.path(), off_t(earlier.size() + 30));
    // An exit by signal means SIGXFSZ ended the child in the middle of its write instead of the
    // write failing with an error.
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "ended by signal " << WTERMSIG(outcome.status);
    // The file must equal the baseline exactly, so no partial record may remain after the failure.
    // "File too large" is the system's text for EFBIG.
    EXPECT_EQ(dir.read(), earlier);
    EXPECT_EQ(outcome.standardError, "\nThere was an error writing score.txt: File too large\n\n");

    // The next record, with room again, follows the earlier ones directly.
    writeScoreFile();
    const std::string after = dir.read();
    EXPECT_EQ(after.substr(0, earlier.size()), earlier);
    EXPECT_NE(after.find("Score 3200\n\n", earlier.size()), std::string::npos) << after;
}

using FrameCountTest = LogicTest;

TEST_F(FrameCountTest, RunFramesCountOnlyDuringARunAllFramesCountEachSecond) {
    // Frames before the run starts count toward the frame rate but not toward the score.
    for (int i = 0; i < 3; ++i) displayFrame();
    EXPECT_EQ(dozarFrameCount, 0);
    EXPECT_EQ(framesThisSecond, 3);
    enterScene1(0);
    for (int i = 0; i < 4; ++i) displayFrame();
    EXPECT_EQ(dozarFrameCount, 4);
    EXPECT_EQ(framesThisSecond, 7);
    // Each of the 7 frames, whether inside a run or not, swaps buffers once and asks for one more
    // redisplay.
    EXPECT_EQ(fakeGlut().swaps, 7);
    EXPECT_EQ(fakeGlut().redisplays, 7);
}

TEST_F(FrameCountTest, BenchmarkRunWindowIsSetBackToItsSizeButNotInDemoOrFullScreen) {
    struct Case {
        int demo, index;
        const char* expectLastCall;
    };
    // Only the benchmark run at index 4 restores its window size, 800 x 600 here. The demo case
    // and index 7 must leave the reshape out.
    const Case cases[] = {{0, 4, "reshape 800 600"}, {1, 4, ""}, {0, 7, ""}};
    for (const Case& c : cases) {
        // The fake is cleared for each case, so calls left over from an earlier case cannot
        // satisfy the check.
        resetFakeGlut();
        enterScene1(c.demo);
        resolutionIndex = c.index;
        // A width other than 800 means the window differs from the chosen size, so a reshape is
        // due in the case that restores it.
        fakeGlut().windowWidth = 700;  // resized by the user
        displayFrame();
        const auto& calls = fakeGlut().calls;
        // An empty list of calls compares as the empty string, so the cases that expect no reshape
        // also pass when nothing was called at all.
        EXPECT_EQ(calls.empty() ? std::string() : calls.back(), std::string(c.expectLastCall))
            << "demo " << c.demo << " index " << c.index;
    }
}

}  // namespace
