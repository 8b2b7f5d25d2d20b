#include "run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "failure.h"
#include "frame_log_file.h"
#include "frame_stats.h"
#include "machine.h"
#include "program.h"
#include "record.h"
#include "app/input.h"
#include "timeline/film_length.h"
#include "ui/menu_layout.h"
#include "scenery/pictures.h"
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

std::string readFrom(const std::string& path, std::streamoff offset) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "";
    file.seekg(offset);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh directory under /tmp, removed when the run ends.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/dozar-run-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw RunFailure("cannot make a temporary directory under /tmp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class Run {
public:
    Run(const RunnerOptions& options, const std::string& program, int runNumber)
        : options_(options), programPath_(program), runNumber_(runNumber) {}

    RunResult execute();

private:
    void prepareWorkDir();
    void launch();
    void refuseMissingPictures();
    void chooseResolutionAndStart();
    void waitForStart();
    void benchmark(RunResult& result);
    void demo();
    void takeDueScreenshots(long now);
    void save(const Picture& picture, const std::string& name);
    void shoot(const std::string& name);
    void quitProgram();
    void readFrameLog(RunResult& result);
    void showProgress(long now);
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
    std::string frameLogPath_;
    bool progressShown_ = false;
    long lastProgress_ = 0;
};

void Run::prepareWorkDir() {
    workDir_ = options_.workDir.empty() ? temp_.path() + "/work" : options_.workDir;
    std::error_code error;
    fs::create_directories(workDir_, error);
    if (!fs::is_directory(workDir_)) throw RunFailure("cannot make the working directory " + workDir_);
    // The program reads textures/ relative to its working directory.
    const fs::path textures = fs::absolute(fs::path(programPath_)).parent_path() / "textures";
    const fs::path link = fs::path(workDir_) / "textures";
    // Without them there, the program looks beside itself and in its installed data, and says
    // when it finds none (see launch).
    if (!fs::exists(link) && fs::is_directory(textures)) fs::create_directory_symlink(textures, link, error);
    scorePath_ = workDir_ + "/score.txt";
    struct stat info {};
    scoreOffset_ = stat(scorePath_.c_str(), &info) == 0 ? std::streamoff(info.st_size) : 0;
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
    setenv("DOZAR_FRAME_LOG", frameLogPath_.c_str(), 1);
    program_ = std::make_unique<ProgramProcess>(programPath_, workDir_, temp_.path() + "/stderr.txt");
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
    waitMs(kSettleMs);
}

// The program reports missing pictures on standard error before it opens its window; such a
// run draws white surfaces and its score means nothing.
void Run::refuseMissingPictures() {
    if (options_.allowMissingPictures) return;
    const std::string said = program_->standardErrorTail();
    const size_t at = said.find(kMissingPicturesPrefix);
    if (at == std::string::npos) return;
    const size_t end = said.find('\n', at);
    throw RunFailure("the program is missing pictures, so its score would mean nothing (--allow-missing-pictures "
                     "scores it anyway); it said:\n" +
                     said.substr(at, end == std::string::npos ? std::string::npos : end - at));
}

void Run::chooseResolutionAndStart() {
    if (options_.menuShots) shoot("menu-main.png");
    window_->click(kSettingsSpot.x, kSettingsSpot.y, kHoldMs);
    waitMs(kSettleMs);
    const Spot box = centreOf(kResolutionBoxes[options_.resolutionIndex]);
    window_->click(box.x, box.y, kHoldMs);
    waitMs(kSettleMs);
    if (options_.menuShots) shoot("menu-settings.png");
    window_->click(kBackSpot.x, kBackSpot.y, kHoldMs);
    waitMs(kSettleMs);
    checkAlive("on the menus");
    const Spot start = options_.demo ? kDemoSpot : kBenchmarkSpot;
    clickTime_ = window_->click(start.x, start.y, kHoldMs);
}

void Run::waitForStart() {
    if (options_.resolutionIndex == 7) {
        window_->screenSize(wantWidth_, wantHeight_);
    } else {
        wantWidth_ = options_.width;
        wantHeight_ = options_.height;
    }
    // The menu size is also a run size; then nothing shows the start but the run itself.
    if (wantWidth_ == kMenuWidth && wantHeight_ == kMenuHeight) return;
    int x = 0, y = 0, w = 0, h = 0;
    while (window_->geometry(x, y, w, h), w != wantWidth_ || h != wantHeight_) {
        checkAlive("after the click that starts the run");
        checkDeadline("waiting for the run to start");
        if (monotonicMs() > clickTime_ + kStartTimeoutMs)
            throw RunFailure("the run did not start: " + std::to_string(kStartTimeoutMs / 1000) +
                             " s after the click on the " + (options_.demo ? "demo" : "benchmark") +
                             " button the window is " + sizeText(w, h) + ", not " +
                             sizeText(wantWidth_, wantHeight_));
        takeDueScreenshots(monotonicMs());
        waitMs(20);
    }
}

void Run::save(const Picture& picture, const std::string& name) {
    const std::string path = options_.screenshotDir + "/" + pictureName(name);
    if (!savePicture(picture, path)) throw RunFailure("cannot write the picture " + path);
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

// One line on a terminal, rewritten in place; nothing when standard error is not one.
void Run::showProgress(long now) {
    if (!isatty(STDERR_FILENO) || now - lastProgress_ < 200) return;
    lastProgress_ = now;
    const long runMs = std::max(0L, now - clickTime_);
    std::fprintf(stderr, "\r  %5.1f s of %.1f s, scene %d ", double(std::min(runMs, long(kFilmLengthMs))) / 1000.0,
                 kFilmLengthMs / 1000.0, sceneAt(runMs));
    progressShown_ = true;
}

void Run::benchmark(RunResult& result) {
    bool recorded = false;
    while (!recorded || nextShot_ < options_.screenshotTimes.size()) {
        const long now = monotonicMs();
        takeDueScreenshots(now);
        if (!recorded) showProgress(now);
        if (!recorded) {
            const std::string text = readFrom(scorePath_, scoreOffset_);
            const RecordState state = parseScoreRecord(text, result.record);
            if (state == RecordState::Malformed)
                throw RunFailure("score.txt holds something that is not a record:\n" + text);
            if (state == RecordState::Complete) {
                recorded = true;
                if (progressShown_) std::fputs("\r\033[K", stderr);
                result.seconds = double(now - clickTime_) / 1000.0;
            }
        }
        checkAlive(recorded ? "before the last screenshot" : "before writing its record to score.txt");
        checkDeadline(recorded ? "before the last screenshot" : "waiting for the record in score.txt (the run never finished)");
        long wait = 20;
        if (nextShot_ < options_.screenshotTimes.size())
            wait = std::min(wait, clickTime_ + options_.screenshotTimes[nextShot_] - monotonicMs());
        waitMs(int(std::max(0L, wait)));
    }
    if (options_.resolutionIndex != 7 &&
        (result.record.width != options_.width || result.record.height != options_.height))
        throw RunFailure("the run was drawn at " + sizeText(result.record.width, result.record.height) +
                         ", not at the chosen " + sizeText(options_.width, options_.height));
}

void Run::demo() {
    const long end = clickTime_ + (options_.screenshotTimes.empty() ? long(kFilmLengthMs) : options_.screenshotTimes.back());
    while (nextShot_ < options_.screenshotTimes.size() || monotonicMs() < end) {
        takeDueScreenshots(monotonicMs());
        checkAlive("during the demo run");
        checkDeadline("during the demo run");
        long wait = std::min(20L, end - monotonicMs());
        if (nextShot_ < options_.screenshotTimes.size())
            wait = std::min(wait, clickTime_ + options_.screenshotTimes[nextShot_] - monotonicMs());
        waitMs(int(std::max(0L, wait)));
    }
    // A demo run plays on until it is stopped and never writes a record.
    if (!readFrom(scorePath_, scoreOffset_).empty()) throw RunFailure("the demo run wrote a record to score.txt");
    int x = 0, y = 0, w = 0, h = 0;
    window_->geometry(x, y, w, h);
    if (options_.resolutionIndex != 2 && w == kMenuWidth && h == kMenuHeight)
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

void Run::readFrameLog(RunResult& result) {
    const std::string text = readFrom(frameLogPath_, 0);
    if (text.empty()) {
        say("warning: the program wrote no frame log\n");
        return;
    }
    std::string error;
    if (!parseFrameLog(text, result.frameLog, error)) {
        say("warning: %s\n", error.c_str());
        result.frameLog = FrameLogFile();
        return;
    }
    result.hasFrameLog = true;
    result.figures = summarizeFrames(result.frameLog.frames);
}

RunResult Run::execute() {
    RunResult result;
    prepareWorkDir();
    launch();
    chooseResolutionAndStart();
    result.startedAt = isoDateNow();
    waitForStart();
    if (options_.demo)
        demo();
    else
        benchmark(result);
    waitMs(kSettleMs);
    quitProgram();
    if (!options_.demo) readFrameLog(result);
    return result;
}

}  // namespace

std::string resolveProgram(const RunnerOptions& options) {
    if (!options.programPath.empty()) return options.programPath;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return (error ? fs::path("dozar") : self.parent_path() / "dozar").string();
}

RunResult runOnce(const RunnerOptions& options, const std::string& program, int runNumber) {
    if (!fs::exists(program)) throw RunFailure("the program " + program + " does not exist (build it first?)");
    Run run(options, program, runNumber);
    return run.execute();
}
