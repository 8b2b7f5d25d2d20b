#pragma once
// Result files as the runner writes them (through formatJson), for runs of chosen frame
// rates, without playing the film.
#include <cstdio>
#include <string>
#include <vector>

#include "contract/film_length.h"
#include "results.h"

// One valid run with this score and these per-scene frame rates (scenes left out draw nothing).
inline RunResult syntheticRun(long score, const std::vector<double>& sceneFps, const std::string& startedAt,
                              const std::string& renderer = "Fast GPU") {
    RunResult run;
    run.record.date = "Sat Dec 05 17:30:05 2026";
    run.record.width = 800;
    run.record.height = 600;
    run.record.score = score;
    char fps[32];
    std::snprintf(fps, sizeof fps, "%.1f", double(score) / (kFilmLengthMs / 1000.0));
    run.record.averageFps = fps;
    run.seconds = 107.9;
    run.startedAt = startedAt;
    run.hasFrameLog = true;
    run.frameLog.renderer = renderer;
    run.frameLog.vendor = "Maker";
    run.frameLog.glVersion = "1.4 Mesa 22.3.6";
    run.frameLog.status = "complete";
    run.frameLog.intervalZeroSet = true;
    run.frameLog.lengthMicroseconds = long(kFilmLengthMs) * 1000;
    // 10 s of each scene given; the run's frames are theirs.
    for (size_t i = 0; i < sceneFps.size() && i < size_t(kSceneCount); ++i) {
        run.figures.scenes[i].averageFps = sceneFps[i];
        run.figures.scenes[i].frames = long(sceneFps[i] * 10);
        run.figures.scenes[i].seconds = 10.0;
        run.figures.frames += run.figures.scenes[i].frames;
    }
    return run;
}

inline ResultsContext syntheticContext(const std::string& resolution = "800x600") {
    ResultsContext context;
    context.resolution = resolution;
    context.display = ":99";
    context.machine = {"Test CPU", 4, "Linux 6.1.0 x86_64"};
    return context;
}

// A result file of one run per score, all with the same scene rates.
inline std::string syntheticResultJson(const std::vector<long>& scores, const std::vector<double>& sceneFps,
                                       const std::string& startedAt, const std::string& renderer = "Fast GPU",
                                       const std::string& resolution = "800x600") {
    std::vector<RunResult> runs;
    for (long score : scores) runs.push_back(syntheticRun(score, sceneFps, startedAt, renderer));
    return formatJson(syntheticContext(resolution), runs);
}
