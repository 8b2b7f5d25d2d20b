#include "stress_run.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "contract/frame_stats.h"
#include "contract/program_options.h"
#include "contract/renderer_kind.h"
#include "core/progress_text.h"
#include "display.h"
#include "failure.h"
#include "input_file.h"
#include "machine.h"
#include "platform/output_path.h"
#include "program.h"
#include "run.h"
#include "store_command.h"
#include "stress_results.h"

namespace fs = std::filesystem;

namespace {

// Prints what the log holds beyond what was printed before: the renderer (and a warning for
// a software one, as a benchmark run gives), passes, checks, artifacts.
class Follower {
public:
    void show(const StressLog& log) {
        if (log.passes.size() == passes_ && log.checks.size() == checks_ && log.artifacts.size() == artifacts_ &&
            (rendererShown_ || log.renderer.empty()))
            return;
        clearProgress();
        if (!rendererShown_ && !log.renderer.empty()) {
            rendererShown_ = true;
            std::printf("Renderer: %s\n", log.renderer.c_str());
            if (isSoftwareRenderer(log.renderer))
                say("warning: the renderer '%s' is a software rasterizer: this stress run loads the CPU, not a "
                    "graphics driver\n", log.renderer.c_str());
        }
        for (; passes_ < log.passes.size(); ++passes_) {
            const StressPass& p = log.passes[passes_];
            if (p.complete)
                std::printf("Pass %d: %ld frames, average %.1f FPS, 1 %% low %.1f FPS (%.0f s into the run)\n", p.number,
                            p.frames, p.averageFps, p.onePercentLowFps, double(p.endUs) / 1e6);
            else
                std::printf("Pass %d cut short after %.1f s: not counted\n", p.number, double(p.endUs - p.startUs) / 1e6);
        }
        for (; checks_ < log.checks.size(); ++checks_) {
            const StressCheck& c = log.checks[checks_];
            std::printf("Check after pass %d: %d of %d moments as in the first check", c.afterPass,
                        c.moments - c.changed, c.moments);
            if (c.offReference >= 0) std::printf(", %d of %d match the software rasterizer", c.moments - c.offReference, c.moments);
            std::printf("\n");
        }
        for (; artifacts_ < log.artifacts.size(); ++artifacts_) {
            const StressArtifact& a = log.artifacts[artifacts_];
            std::printf("ARTIFACT after pass %d: scene %d at %d ms, against the %s (PSNR %.1f dB, %.3f%% off)\n", a.afterPass,
                        a.scene, a.runTimeMs, a.against == "software" ? "software rasterizer" : "first check", a.psnrDb,
                        a.offShare * 100.0);
        }
        std::fflush(stdout);
    }

private:
    size_t passes_ = 0, checks_ = 0, artifacts_ = 0;
    bool rendererShown_ = false;
};

// The stress run's progress on a terminal, from its log as it grows: the run's clock starts
// when the log's header appears, a pass's when the check before it is logged (the runner
// looks twice a second, so both are up to half a second late).
class Progress {
public:
    explicit Progress(long long durationMs) : durationMs_(durationMs), shown_(isatty(STDERR_FILENO) == 1) {}
    void show(const StressLog& log) {
        if (!shown_ || log.renderer.empty()) return;
        const long now = monotonicMs();
        if (startMs_ < 0) startMs_ = passStartMs_ = now;
        if (log.checks.size() != checks_) passStartMs_ = now;
        checks_ = log.checks.size();
        char times[kElapsedAndLeftSize];
        formatElapsedAndLeft(times, sizeof times, now - startMs_, durationMs_);
        char what[64];
        if (log.passes.size() > log.checks.size())
            std::snprintf(what, sizeof what, "checking after pass %zu", log.passes.size());
        else
            std::snprintf(what, sizeof what, "pass %zu, scene %d", log.passes.size() + 1, sceneAt(now - passStartMs_));
        showProgress("  " + std::string(what) + "; stress run " + times);
    }

private:
    long long durationMs_;
    bool shown_;
    long startMs_ = -1, passStartMs_ = -1;
    size_t checks_ = 0;
};

}  // namespace

int runStressSession(const RunnerOptions& options) {
    const std::string program = resolveProgram(options);
    if (!fs::exists(program)) {
        say("the program %s does not exist (build it first?)\n", program.c_str());
        return 1;
    }
    std::string temp;
    try {
        temp = makeTempDir();  // under TMPDIR, removed by a later runner should this one be killed
    } catch (const RunFailure& failure) {
        say("%s\n", failure.what());
        return 1;
    }
    trackTempDir(temp);
    const std::string workDir = options.workDir.empty() ? temp : options.workDir;
    std::error_code ignored;
    fs::create_directories(workDir, ignored);
    // The stress folder was made, if missing, by the output paths' check.
    const std::string stressDir = fs::absolute(options.screenshotDir).string();
    // The program takes the first free name, as here: an earlier run's log is kept.
    const std::string logName = freeStressLogName(stressDir);
    if (logName.empty()) {
        say("%s holds 9999 stress logs already; choose another --screenshot-dir\n", stressDir.c_str());
        return 1;
    }
    const std::string logPath = stressDir + "/" + logName;
    std::vector<std::string> args = {optionArgument(kStressOption), std::to_string(options.stressMs / 1000) + "s",
                                     optionArgument(kStressDirOption), stressDir};
    if (options.offscreen)
        args.insert(args.end(), {optionArgument(kSizeOption), std::to_string(options.width) + "x" + std::to_string(options.height),
                                 optionArgument(kPicturesOption), fs::absolute(fs::path(program)).parent_path().string()});
    else
        args.push_back(optionArgument(kWindowOption));
    if (!options.sensorRoot.empty()) args.insert(args.end(), {optionArgument(kSensorRootOption), options.sensorRoot});
    say("stress run of %lld s (%s, %dx%d); its log goes to %s, any artifact's pictures beside it\n",
        options.stressMs / 1000, options.offscreen ? "off-screen" : "in the window", options.width, options.height,
        logPath.c_str());

    int status = 1;
    bool forwarded = false;
    Follower follower;
    Progress progress(options.stressMs);
    StressLog log;
    std::string error;
    // The reference pictures, a pass that may run over the time, and a check come after
    // the duration.
    const long deadline = monotonicMs() + long(options.stressMs) + long(effectiveTimeout(options) * 1000.0) + 600000;
    const auto meanwhile = [&](ProgramProcess& process) {
        // SIGTERM and SIGHUP, and Ctrl-C (the program has a process group of its own), are
        // passed on as SIGTERM: the program ends its pass and writes its log's end.
        if (interruptRequested() && !forwarded) {
            kill(process.pid(), SIGTERM);
            forwarded = true;
        }
        if (monotonicMs() > deadline) {
            say("the stress run did not end within its time and a margin; stopping it\n");
            process.kill();
        }
        if (!parseStressLog(readWholeText(logPath), log, error)) return;
        follower.show(log);
        progress.show(log);
    };
    std::unique_ptr<DisplayServer> display;
    try {
        if (options.offscreen) {
            ProgramProcess process(program, workDir, temp + "/stderr.txt", args);
            status = followProgram(process, meanwhile);
            if (status != 0 && status != kStressArtifactStatus && status != kStressUnstableStatus && !forwarded)
                say("the program %s\n%s", process.howItEnded().c_str(), process.standardErrorTail().c_str());
        } else {
            display = std::make_unique<DisplayServer>();
            if (display->ownServer()) say("no DISPLAY; started Xvfb on %s\n", display->name().c_str());
            RunnerOptions windowed = options;
            windowed.workDir = workDir;
            status = runWindowedStress(windowed, program, args, meanwhile);
        }
    } catch (const RunFailure& failure) {
        say("%s\n", failure.what());
    }
    clearProgress();
    fs::remove_all(temp, ignored);
    forgetTempDir(temp);

    if (!parseStressLog(readWholeText(logPath), log, error)) {
        say("no usable stress log in %s: %s\n", logPath.c_str(), error.c_str());
        return 1;
    }
    follower.show(log);
    if (log.cutLastLine) say("the stress log's last line was cut short (the program died as it wrote it); it is left out\n");
    if (log.endUs < 0) say("the stress log has no end: the program stopped before it could finish it\n");
    std::fputs(formatStressSummary(summarizeStress(log), log.missing).c_str(), stdout);

    std::string failures;
    const MachineInfo machine = describeMachine();
    const struct {
        const std::string& path;
        std::function<std::string()> text;
    } files[] = {{options.jsonPath, [&] { return formatStressJson(log, machine); }},
                 {options.csvPath, [&] { return formatStressCsv(log); }}};
    for (const auto& file : files) {
        if (file.path.empty()) continue;
        std::string why;
        try {
            why = writeWholeFile(file.path, file.text());
        } catch (const std::exception& error) {
            why = error.what();
        }
        if (!why.empty()) failures += "cannot write " + file.path + ": " + why + "\n";
    }
    if (!options.plotPath.empty() &&
        !writeStressPlot(options.plotPath, log, {options.plotWidth, options.plotHeight}, error))
        failures += error + "\n";
    const int storeStatus = finishStressRun(options, log, machine);
    if (!failures.empty()) {
        sayEach(failures);
        return 1;
    }
    if (storeStatus != 0 && status == 0) return storeStatus;
    if (log.endUs < 0 && status == 0) return 1;
    // Stopped by a signal: as a shell reports it, unless an artifact was found.
    if (interruptSignal() != 0 && status != kStressArtifactStatus) return 128 + interruptSignal();
    // The program's verdict is the log's: a FAIL that the log shows is the runner's too.
    const StressSummary summary = summarizeStress(log);
    if (status == 0 && stressFailed(summary)) return summary.artifacts > 0 ? kStressArtifactStatus : kStressUnstableStatus;
    return status;
}
