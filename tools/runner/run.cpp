#include "run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "contract/film_length.h"
#include "contract/frame_log_file.h"
#include "contract/frame_stats.h"
#include "contract/program_options.h"
#include "contract/runner_contract.h"
#include "contract/score_record.h"
#include "core/progress_text.h"
#include "core/resolutions.h"
#include "failure.h"
#include "machine.h"
#include "program.h"
#include "ui/menu_layout.h"
#include "window.h"

namespace fs = std::filesystem;

namespace {

// A window pixel of the 512 x 384 menu window: the centre of one of the program's own hit
// rectangles.
struct Spot {
    int x, y;
};
constexpr Spot centreOf(const PixelRect& area) { return {(area.left + area.right) / 2, (area.top + area.bottom) / 2}; }
constexpr Spot kBenchmarkSpot = centreOf(kBenchmarkButton);
constexpr Spot kDemoSpot = centreOf(kDemoButton);
constexpr Spot kSettingsSpot = centreOf(kSettingsButton);
constexpr Spot kBackSpot = centreOf(kBackButton);
constexpr int kMenuWidth = kMenuWindowWidth, kMenuHeight = kMenuWindowHeight;

// Long enough for a 5 ms tick to see the press even between slow frames.
constexpr int kHoldMs = 100;
// For the next frame to show the screen a click opened.
constexpr int kSettleMs = 250;
constexpr int kWindowTimeoutMs = 30000;
constexpr int kStartTimeoutMs = 10000;

std::string sizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

std::string withStderr(const std::string& message, const ProgramProcess& program) {
    std::string tail = program.standardErrorTail();
    while (!tail.empty() && (tail.back() == '\n' || tail.front() == '\n'))
        tail = tail.back() == '\n' ? tail.substr(0, tail.size() - 1) : tail.substr(1);
    return tail.empty() ? message : message + "; its standard error said:\n" + tail;
}

// What the runner reads of a file the program wrote: a record is some 100 bytes, a frame log
// some megabytes; past this a file is not what it should be.
constexpr size_t kMostBytesRead = 64 << 20;

// At most kMostBytesRead bytes from offset on; "" when the file is missing. Anything but a
// regular file (a device, a FIFO, a directory) is never read: notRegular tells.
std::string readFrom(const std::string& path, std::streamoff offset, bool* notRegular = nullptr) {
    if (notRegular != nullptr) *notRegular = false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "";
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (notRegular != nullptr) *notRegular = true;
        close(fd);
        return "";
    }
    std::string text;
    if (info.st_size > offset) {
        text.resize(std::min(size_t(info.st_size - offset), kMostBytesRead));
        const ssize_t got = pread(fd, text.data(), text.size(), offset);
        text.resize(got > 0 ? size_t(got) : 0);
    }
    close(fd);
    return text;
}

// Pixels that differ between two pictures of one size; all of them when the sizes differ.
size_t changedPixels(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return size_t(std::max(a.width * a.height, b.width * b.height));
    size_t changed = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++changed;
    return changed;
}

// Another screen rather than the main menu's turning dial hands: a fifth of the window.
size_t screenChange(const Picture& picture) { return size_t(picture.width * picture.height / 5); }
// The check mark moving from one box to another.
constexpr size_t kCheckMarkChange = 50;
constexpr int kClickTries = 3;
constexpr int kClickEffectMs = 2500;

// The program's own line when it could not write its record.
std::string recordFailureMessage(const std::string& standardError) {
    for (const char* start : {kScoreOpenError, kScoreWriteError}) {
        const size_t at = standardError.find(start);
        if (at == std::string::npos) continue;
        const size_t end = standardError.find('\n', at);
        return standardError.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return "";
}

// A fresh directory under $TMPDIR or /tmp, removed when the run ends.
class TempDir {
public:
    TempDir() : path_(makeTempDir()) { trackTempDir(path_); }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
        forgetTempDir(path_);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A descriptor closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    void reset(int fd) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

class Run {
public:
    Run(const RunnerOptions& options, const std::string& program, int runNumber)
        : options_(options), programPath_(program), runNumber_(runNumber) {}

    RunResult execute();
    int stress(const std::vector<std::string>& args, const std::function<void(ProgramProcess&)>& meanwhile);

private:
    void prepareWorkDir();
    void launch();
    void refuseMissingPictures();
    void chooseResolutionAndStart();
    void waitForStart();
    void benchmark(RunResult& result);
    void demo();
    void offscreenBenchmark(RunResult& result);
    void takeDueScreenshots(long now);
    void save(const Picture& picture, const std::string& name);
    void shoot(const std::string& name);
    void quitProgram();
    void readFrameLog(RunResult& result);
    void showProgress(long now, long totalMs = long(kFilmLengthMs));
    void lockWorkDir();
    bool menuDrawn();
    void clickUntilChanged(Spot spot, const std::string& what, size_t (*enough)(const Picture&));
    void watchWindow(long now, RunResult& result);
    void shootMenusAfterTheRun();
    void checkAlive(const std::string& during);
    void checkDeadline(const std::string& waitingFor);
    std::string pictureName(const std::string& base) const {
        return options_.repeat > 1 ? "run-" + std::to_string(runNumber_) + "-" + base : base;
    }

    const RunnerOptions& options_;
    std::string programPath_;
    int runNumber_;
    TempDir temp_;
    std::string workDir_;
    std::string scorePath_;
    std::streamoff scoreOffset_ = 0;
    std::unique_ptr<ProgramProcess> program_;
    std::unique_ptr<ProgramWindow> window_;
    long deadline_ = 0;
    long clickTime_ = 0;
    size_t nextShot_ = 0;
    int wantWidth_ = 0, wantHeight_ = 0;
    // Pictures missing and the run allowed: the menus are blank, so clicks cannot be seen.
    bool blindMenus_ = false;
    std::string frameLogPath_;
    long lastProgress_ = 0;
    long lastWatch_ = 0;
    FileDescriptor workDirLock_;
    std::vector<std::string> programArgs_;
};

void Run::prepareWorkDir() {
    workDir_ = options_.workDir.empty() ? temp_.path() + "/work" : options_.workDir;
    std::error_code error;
    fs::create_directories(workDir_, error);
    if (!fs::is_directory(workDir_)) throw RunFailure("cannot make the working directory " + workDir_);
    lockWorkDir();
    // The program reads textures/ relative to its working directory.
    const fs::path textures = fs::absolute(fs::path(programPath_)).parent_path() / "textures";
    const fs::path link = fs::path(workDir_) / "textures";
    // Without them there, the program looks beside itself and in its installed data, and says
    // when it finds none (see launch).
    if (!fs::exists(link) && fs::is_directory(textures)) fs::create_directory_symlink(textures, link, error);
    scorePath_ = workDir_ + "/" + kScoreFileName;
    struct stat info {};
    scoreOffset_ = stat(scorePath_.c_str(), &info) == 0 ? std::streamoff(info.st_size) : 0;
}

// Two runners in one directory would each take the other's record for their own.
void Run::lockWorkDir() {
    workDirLock_.reset(open(workDir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (workDirLock_.get() < 0)
        throw RunFailure("cannot open the working directory " + workDir_ + ": " + std::strerror(errno));
    if (flock(workDirLock_.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw RunFailure("another dozar-run is using the working directory " + workDir_ +
                             "; give each runner a directory of its own");
        throw RunFailure("cannot lock the working directory " + workDir_ + ": " + std::strerror(errno));
    }
}

void Run::checkAlive(const std::string& during) {
    if (!program_->running())
        throw RunFailure(withStderr("the program " + program_->howItEnded() + " " + during, *program_));
}

void Run::checkDeadline(const std::string& waitingFor) {
    if (monotonicMs() > deadline_) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", effectiveTimeout(options_));
        throw RunFailure("timed out after " + std::string(seconds) + " s " + waitingFor);
    }
}

void Run::launch() {
    deadline_ = monotonicMs() + long(effectiveTimeout(options_) * 1000.0);
    // Every run the runner starts keeps its frame log, outside the working directory.
    frameLogPath_ = temp_.path() + "/frames.log";
    setenv(kFrameLogVariable, frameLogPath_.c_str(), 1);
    program_ = std::make_unique<ProgramProcess>(programPath_, workDir_, temp_.path() + "/stderr.txt", programArgs_);
    window_ = std::make_unique<ProgramWindow>();
    const long windowDeadline = monotonicMs() + kWindowTimeoutMs;
    while (!window_->find(program_->pid())) {
        checkAlive("before opening its window");
        checkDeadline("waiting for the program's window");
        if (monotonicMs() > windowDeadline)
            throw RunFailure(withStderr("the program opened no window within " +
                                            std::to_string(kWindowTimeoutMs / 1000) + " s",
                                        *program_));
        waitMs(50);
    }
    refuseMissingPictures();
    // The menu window is held at 512 x 384 from the first tick on.
    int x = 0, y = 0, w = 0, h = 0;
    while (window_->geometry(x, y, w, h), w != kMenuWidth || h != kMenuHeight) {
        checkAlive("while opening its menu");
        checkDeadline("waiting for the 512 x 384 menu window");
        waitMs(20);
    }
    // A slow first frame (a cold shader cache, a loaded machine) must not eat the first click.
    const long menuDeadline = monotonicMs() + kWindowTimeoutMs;
    while (!blindMenus_ && !menuDrawn()) {
        checkAlive("before drawing its menu");
        checkDeadline("waiting for the menu to be drawn");
        if (monotonicMs() > menuDeadline)
            throw RunFailure(withStderr("the program drew no menu within " + std::to_string(kWindowTimeoutMs / 1000) +
                                            " s of opening its window",
                                        *program_));
        waitMs(50);
    }
    waitMs(kSettleMs);
}

// Drawn once the window holds more than one colour: an undrawn window is all one.
bool Run::menuDrawn() {
    Picture picture;
    if (!window_->capture(picture) || picture.rgb.size() < 3) return false;
    size_t other = 0;
    for (size_t i = 3; i + 2 < picture.rgb.size(); i += 3)
        if (picture.rgb[i] != picture.rgb[0] || picture.rgb[i + 1] != picture.rgb[1] ||
            picture.rgb[i + 2] != picture.rgb[2])
            ++other;
    return other >= 100;
}

// Clicks until the window shows the click's effect, a few times before giving up.
void Run::clickUntilChanged(Spot spot, const std::string& what, size_t (*enough)(const Picture&)) {
    if (blindMenus_) {
        window_->click(spot.x, spot.y, kHoldMs);
        waitMs(kSettleMs);
        checkAlive("on the menus");
        return;
    }
    for (int attempt = 1; attempt <= kClickTries; ++attempt) {
        Picture before;
        window_->capture(before);
        window_->click(spot.x, spot.y, kHoldMs);
        const long end = monotonicMs() + kClickEffectMs;
        while (monotonicMs() < end) {
            waitMs(50);
            checkAlive("on the menus");
            Picture after;
            if (window_->capture(after) && changedPixels(before, after) >= enough(before)) return;
        }
        if (attempt < kClickTries) say("the click on the %s showed nothing; clicking again\n", what.c_str());
    }
    throw RunFailure(withStderr("the click on the " + what + " had no effect in " + std::to_string(kClickTries) +
                                    " tries",
                                *program_));
}

// The program reports missing pictures on standard error before it opens its window; such a
// run draws white surfaces and its score means nothing.
void Run::refuseMissingPictures() {
    const std::string said = program_->standardErrorTail();
    const size_t at = said.find(kMissingPicturesPrefix);
    if (at == std::string::npos) return;
    if (options_.allowMissingPictures) {
        say("warning: the program is missing pictures; its blank menus are clicked without checking\n");
        blindMenus_ = true;
        return;
    }
    const size_t end = said.find('\n', at);
    throw RunFailure("the program is missing pictures, so its score would mean nothing (--allow-missing-pictures "
                     "scores it anyway); it said:\n" +
                     said.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

void Run::chooseResolutionAndStart() {
    clickUntilChanged(kSettingsSpot, "settings button", screenChange);
    const Spot box = centreOf(kResolutionBoxes[options_.resolutionIndex]);
    if (options_.resolutionIndex == kStartResolutionIndex) {
        window_->click(box.x, box.y, kHoldMs);
        waitMs(kSettleMs);
    } else {
        clickUntilChanged(box, "resolution box", [](const Picture&) { return kCheckMarkChange; });
    }
    clickUntilChanged(kBackSpot, "back button", screenChange);
    waitMs(kSettleMs);
    checkAlive("on the menus");
}

// Started once the window has the run's size or, at the menu's own size, shows no menu.
void Run::waitForStart() {
    if (options_.resolutionIndex == 7) {
        window_->screenSize(wantWidth_, wantHeight_);
    } else {
        wantWidth_ = options_.width;
        wantHeight_ = options_.height;
    }
    const Spot start = options_.demo ? kDemoSpot : kBenchmarkSpot;
    const std::string button = options_.demo ? "demo button" : "benchmark button";
    for (int attempt = 1; attempt <= kClickTries; ++attempt) {
        Picture menu;
        window_->capture(menu);
        clickTime_ = window_->click(start.x, start.y, kHoldMs);
        int x = 0, y = 0, w = 0, h = 0;
        while (monotonicMs() < clickTime_ + kStartTimeoutMs / kClickTries) {
            checkAlive("after the click that starts the run");
            checkDeadline("waiting for the run to start");
            window_->geometry(x, y, w, h);
            if (w == wantWidth_ && h == wantHeight_ && (w != kMenuWidth || h != kMenuHeight)) return;
            Picture now;
            if (w == kMenuWidth && h == kMenuHeight && window_->capture(now) &&
                changedPixels(menu, now) >= screenChange(menu))
                return;
            waitMs(20);
        }
        if (w != kMenuWidth || h != kMenuHeight) {
            // Neither the menu nor the run's size: something else resized the window.
            throw RunFailure("the run did not start: after the click on the " + button + " the window is " +
                             sizeText(w, h) + ", not " + sizeText(wantWidth_, wantHeight_));
        }
        if (attempt < kClickTries) say("the click on the %s started nothing; clicking again\n", button.c_str());
    }
    throw RunFailure(withStderr("the run did not start: " + std::to_string(kClickTries) + " clicks on the " + button +
                                    " left the menu showing",
                                *program_));
}

void Run::save(const Picture& picture, const std::string& name) {
    const std::string path = options_.screenshotDir + "/" + pictureName(name);
    errno = 0;
    if (!savePicture(picture, path))
        throw RunFailure("cannot write the picture " + path + ": " + std::strerror(errno != 0 ? errno : EIO));
}

void Run::shoot(const std::string& name) {
    Picture picture;
    if (!window_->capture(picture))
        throw RunFailure("cannot read the window's pixels for " + pictureName(name) +
                         " (is the window partly off the screen?)");
    save(picture, name);
}

void Run::takeDueScreenshots(long now) {
    while (nextShot_ < options_.screenshotTimes.size() && now >= clickTime_ + options_.screenshotTimes[nextShot_]) {
        shoot("at-" + std::to_string(options_.screenshotTimes[nextShot_]) + "ms.png");
        ++nextShot_;
    }
}

// One line on a terminal, rewritten in place; nothing when standard error is not one. An
// off-screen run is timed from its launch, so its scene may show a moment early.
void Run::showProgress(long now, long totalMs) {
    if (!isatty(STDERR_FILENO) || now - lastProgress_ < 200) return;
    lastProgress_ = now;
    const long runMs = std::max(0L, now - clickTime_);
    char times[kElapsedAndLeftSize];
    formatElapsedAndLeft(times, sizeof times, runMs, totalMs);
    const std::string run = runNumber_ == 0 ? std::string("warm-up")
                                            : "run " + std::to_string(runNumber_) + " of " + std::to_string(options_.repeat);
    // A demo run plays the film over and over.
    ::showProgress("  " + run + ": scene " + std::to_string(sceneAt(runMs % long(kFilmLengthMs))) + ", " + times + " ");
}

void Run::benchmark(RunResult& result) {
    bool recorded = false;
    bool notRegular = false;
    while (!recorded || nextShot_ < options_.screenshotTimes.size()) {
        const long now = monotonicMs();
        takeDueScreenshots(now);
        if (!recorded) {
            showProgress(now);
            watchWindow(now, result);
            const std::string text = readFrom(scorePath_, scoreOffset_, &notRegular);
            const RecordState state = parseScoreRecord(text, result.record);
            if (state == RecordState::Malformed)
                throw RunFailure("score.txt holds something that is not a record:\n" + text);
            if (state == RecordState::Complete) {
                recorded = true;
                clearProgress();
                result.seconds = double(now - clickTime_) / 1000.0;
                // The film ends no sooner than its length after the click that started it.
                if (now - clickTime_ < long(kFilmLengthMs))
                    throw RunFailure("score.txt got a record " + std::to_string(result.seconds) +
                                     " s after the click, before this run's film could end: another program wrote "
                                     "it:\n" + result.record.text);
            }
            const std::string said = recordFailureMessage(program_->standardErrorTail());
            if (!recorded && !said.empty())
                throw RunFailure("the program could not write its record; it said: " + said);
        }
        checkAlive(recorded ? "before the last screenshot" : "before writing its record to score.txt");
        checkDeadline(recorded ? "before the last screenshot"
                               : notRegular ? "waiting for the record in score.txt, which is not a regular file"
                                            : "waiting for the record in score.txt (the run never finished)");
        long wait = 20;
        if (nextShot_ < options_.screenshotTimes.size())
            wait = std::min(wait, clickTime_ + options_.screenshotTimes[nextShot_] - monotonicMs());
        waitMs(int(std::max(0L, wait)));
    }
    if (result.record.width != wantWidth_ || result.record.height != wantHeight_)
        throw RunFailure("the record is of a run drawn at " + sizeText(result.record.width, result.record.height) +
                         ", not at this run's " + sizeText(wantWidth_, wantHeight_));
}

// Twice a second, at the cost of two small X requests: a window that is hidden or not wholly
// on the screen stops being drawn, and its score means nothing.
void Run::watchWindow(long now, RunResult& result) {
    if (now - lastWatch_ < 500 || !result.invalidReason.empty()) return;
    lastWatch_ = now;
    int x = 0, y = 0, w = 0, h = 0, screenW = 0, screenH = 0;
    window_->geometry(x, y, w, h);
    window_->screenSize(screenW, screenH);
    const double at = double(now - clickTime_) / 1000.0;
    char when[64];
    std::snprintf(when, sizeof when, " %.1f s into the run", at);
    if (!window_->viewable())
        result.invalidReason = std::string("the window was hidden") + when;
    else if (x < 0 || y < 0 || x + w > screenW || y + h > screenH)
        result.invalidReason = "the window was not wholly on the screen (" + sizeText(w, h) + " at " +
                               std::to_string(x) + ", " + std::to_string(y) + ")" + when;
}

void Run::demo() {
    const long end = clickTime_ + (options_.screenshotTimes.empty() ? long(kFilmLengthMs) : options_.screenshotTimes.back());
    while (nextShot_ < options_.screenshotTimes.size() || monotonicMs() < end) {
        showProgress(monotonicMs(), end - clickTime_);
        takeDueScreenshots(monotonicMs());
        checkAlive("during the demo run");
        checkDeadline("during the demo run");
        long wait = std::min(20L, end - monotonicMs());
        if (nextShot_ < options_.screenshotTimes.size())
            wait = std::min(wait, clickTime_ + options_.screenshotTimes[nextShot_] - monotonicMs());
        waitMs(int(std::max(0L, wait)));
    }
    clearProgress();
    // A demo run plays on until it is stopped and never writes a record.
    if (!readFrom(scorePath_, scoreOffset_).empty()) throw RunFailure("the demo run wrote a record to score.txt");
    int x = 0, y = 0, w = 0, h = 0;
    window_->geometry(x, y, w, h);
    if (options_.resolutionIndex != kMenuResolutionIndex && w == kMenuWidth && h == kMenuHeight)
        throw RunFailure("the demo run stopped by itself: the window is back at the menu's 512 x 384");
}

void Run::quitProgram() {
    // Escape leaves full screen, aborts a run and ends the program from the main menu.
    for (int attempt = 0; attempt < 4 && program_->running(); ++attempt) {
        window_->pressEscape();
        program_->waitForExit(kSettleMs * 2);
    }
    if (program_->running()) {
        say("warning: the program did not end on Escape; stopping it\n");
        program_->kill();
    } else if (program_->exitCode() != 0 || program_->howItEnded().find("signal") != std::string::npos) {
        say("warning: the program %s when it was asked to quit\n",
                     program_->howItEnded().c_str());
    }
}

// The main menu with the run's score and dial, then the settings screen with its choice.
void Run::shootMenusAfterTheRun() {
    if (options_.demo) {
        // Escape leaves full screen first, then aborts the demo to the main menu.
        for (int press = 0; press < (options_.resolutionIndex == 7 ? 2 : 1); ++press) {
            window_->pressEscape();
            waitMs(kSettleMs);
        }
    }
    int x = 0, y = 0, w = 0, h = 0;
    const long end = monotonicMs() + kStartTimeoutMs;
    while (window_->geometry(x, y, w, h), w != kMenuWidth || h != kMenuHeight) {
        checkAlive("before the menu pictures");
        if (monotonicMs() > end) throw RunFailure("the menu did not come back after the run for its pictures");
        waitMs(20);
    }
    waitMs(kSettleMs);
    shoot("menu-main.png");
    clickUntilChanged(kSettingsSpot, "settings button", screenChange);
    shoot("menu-settings.png");
    clickUntilChanged(kBackSpot, "back button", screenChange);
}

void Run::readFrameLog(RunResult& result) {
    const std::string text = readFrom(frameLogPath_, 0);
    if (text.empty()) return;  // the run's warnings say so
    std::string error;
    if (!parseFrameLog(text, result.frameLog, error)) {
        say("warning: %s\n", error.c_str());
        result.frameLog = FrameLogFile();
        return;
    }
    result.hasFrameLog = true;
    result.figures = summarizeFrames(result.frameLog.frames);
}

// The program plays one benchmark run by itself and ends once its record is written.
void Run::offscreenBenchmark(RunResult& result) {
    deadline_ = monotonicMs() + long(effectiveTimeout(options_) * 1000.0);
    clickTime_ = monotonicMs();
    result.startedAt = isoDateNow();
    frameLogPath_ = temp_.path() + "/frames.log";
    setenv(kFrameLogVariable, frameLogPath_.c_str(), 1);
    program_ = std::make_unique<ProgramProcess>(programPath_, workDir_, temp_.path() + "/stderr.txt",
                                                std::vector<std::string>{optionArgument(kOffscreenOption), optionArgument(kSizeOption),
                                                                         std::to_string(options_.width) + "x" +
                                                                             std::to_string(options_.height)});
    while (program_->running()) {
        showProgress(monotonicMs());
        checkDeadline("waiting for the off-screen run to end");
        waitMs(20);
    }
    clearProgress();
    result.seconds = double(monotonicMs() - clickTime_) / 1000.0;
    if (program_->exitCode() != 0 || program_->howItEnded().find("signal") != std::string::npos)
        throw RunFailure(withStderr("the off-screen program " + program_->howItEnded(), *program_));
    const std::string text = readFrom(scorePath_, scoreOffset_);
    if (parseScoreRecord(text, result.record) != RecordState::Complete)
        throw RunFailure("the off-screen program ended without a whole record in score.txt:\n" + text);
    if (result.record.width != options_.width || result.record.height != options_.height)
        throw RunFailure("the run was drawn at " + sizeText(result.record.width, result.record.height) +
                         ", not at the chosen " + sizeText(options_.width, options_.height));
    readFrameLog(result);
}

// More than a second without a frame: the window was covered, moved or starved, or an
// off-screen run was starved.
void markStall(RunResult& result) {
    if (result.invalidReason.empty() && result.hasFrameLog && result.figures.longestFrameMs > 1000.0) {
        char reason[96];
        std::snprintf(reason, sizeof reason, "no frame was drawn for %.1f s", result.figures.longestFrameMs / 1000.0);
        result.invalidReason = reason;
    }
}

RunResult Run::execute() {
    RunResult result;
    prepareWorkDir();
    if (options_.offscreen) {
        offscreenBenchmark(result);
        markStall(result);
        return result;
    }
    launch();
    chooseResolutionAndStart();
    result.startedAt = isoDateNow();
    waitForStart();
    if (options_.demo)
        demo();
    else
        benchmark(result);
    waitMs(kSettleMs);
    if (options_.menuShots) shootMenusAfterTheRun();
    quitProgram();
    if (!options_.demo) readFrameLog(result);
    markStall(result);
    return result;
}

// The program plays its passes by itself once the benchmark button started the first.
int Run::stress(const std::vector<std::string>& args, const std::function<void(ProgramProcess&)>& meanwhile) {
    programArgs_ = args;
    prepareWorkDir();
    launch();
    chooseResolutionAndStart();
    waitForStart();
    // Not waitMs: an interrupt is passed on to the program, which ends its pass and its log.
    return followProgram(*program_, meanwhile);
}

}  // namespace

int runWindowedStress(const RunnerOptions& options, const std::string& program, const std::vector<std::string>& args,
                      const std::function<void(ProgramProcess&)>& meanwhile) {
    if (!fs::exists(program)) throw RunFailure("the program " + program + " does not exist (build it first?)");
    Run run(options, program, 1);
    return run.stress(args, meanwhile);
}

std::string resolveProgram(const RunnerOptions& options) {
    // In full: the program starts in its working directory, not in this one.
    std::error_code error;
    if (!options.programPath.empty()) {
        const fs::path full = fs::absolute(options.programPath, error);
        return error ? options.programPath : full.lexically_normal().string();
    }
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::path("dozar") : self.parent_path() / "dozar").string();
}

RunResult runOnce(const RunnerOptions& options, const std::string& program, int runNumber) {
    if (!fs::exists(program)) throw RunFailure("the program " + program + " does not exist (build it first?)");
    Run run(options, program, runNumber);
    return run.execute();
}
