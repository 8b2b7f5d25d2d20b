// The --report pages in a real headless Chromium: each loads from disk with no console
// message (the page's policy turns any outside load into one), and the figures read back
// from its DOM are those of the result files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "history.h"
#include "report.h"
#include "run_runner.h"
#include "stress_results.h"
#include "synthetic_results.h"
#include "temp_dir.h"

namespace {

using nlohmann::json;

// Holds what one headless load gave back: the figures parsed from the dumped DOM, the console
// lines picked from Chromium's standard error, the raw standard output, and an error text that
// stays empty when Chromium exits with status 0.
struct Loaded {
    std::map<std::string, std::string> figures;  // data-figure name: its text
    std::vector<std::string> console;            // the page's console messages
    std::string dom, error;
};

// Each test gets its own temporary directory from SetUp, which holds every page written by load
// and each Chromium profile.
class ReportPage : public ::testing::Test {
protected:
    void SetUp() override { dir = makeTempDir("dozar-report-page"); }
    void TearDown() override { finishTempDir(dir); }

    // Opens the page as a person would, from disk; a screenshot beside it when asked.
    Loaded load(const std::string& name, const std::string& html, bool screenshot = false) {
        // The name picks the HTML file, the profile folder and the screenshot. Two loads in one
        // test therefore need different names, or the second overwrites the first and shares its
        // profile.
        const std::string path = dir + "/" + name + ".html";
        // The temporary stream is flushed and closed at the end of this statement, before Chromium
        // is started.
        std::ofstream(path) << html;
        // --enable-logging=stderr is what puts the page's console messages on standard error,
        // where the loop below looks for them.
        std::vector<std::string> args = {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                         "--disable-background-networking", "--disable-component-update",
                                         "--disable-sync", "--user-data-dir=" + dir + "/profile-" + name,
                                         "--enable-logging=stderr", "--v=0", "--window-size=1100,2200"};
        // The screenshot and --dump-dom options replace each other. With a screenshot, standard
        // output is not the DOM, so figures usually come back empty.
        args.push_back(screenshot ? "--screenshot=" + dir + "/" + name + ".png" : "--dump-dom");
        args.push_back("file://" + path);
        const RunnerOutcome o = runCommand("/usr/bin/chromium", dir, args);
        Loaded loaded;
        loaded.dom = o.out;
        if (o.status != 0) loaded.error = "chromium ended with status " + std::to_string(o.status) + ":\n" + o.err;
        std::istringstream lines(o.err);
        // Any standard error line containing ":CONSOLE" counts as a console message, whatever its
        // level.
        for (std::string line; std::getline(lines, line);)
            if (line.find(":CONSOLE") != std::string::npos) loaded.console.push_back(line);
        // Captures the data-figure value, then skips the rest of that tag and any opening tags
        // after it, then takes the text up to the next '<'. For example,
        // data-figure="overall-verdict"><span class="verdict faster">faster gives overall-verdict
        // → "faster".
        const std::regex figure("data-figure=\"([^\"]+)\"[^>]*>(?:<[^/][^>]*>)*([^<]*)");
        for (std::sregex_iterator it(o.out.begin(), o.out.end(), figure), end; it != end; ++it)
            loaded.figures[(*it)[1]] = (*it)[2];
        return loaded;
    }

    // A missing figure records a non-fatal failure and returns NaN, so any comparison with it
    // fails too, while the test goes on.
    static double number(const Loaded& page, const std::string& name) {
        const auto found = page.figures.find(name);
        if (found == page.figures.end()) {
            ADD_FAILURE() << "no figure " << name << " on the page";
            return NAN;
        }
        // strtod reads only the leading number. "10000 – 10750" would give 10000, and text with no
        // number gives 0.
        return std::strtod(found->second.c_str(), nullptr);
    }

    std::string dir;
};

void expectClean(const Loaded& page) {
    EXPECT_EQ(page.error, "");
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty list.
    EXPECT_TRUE(page.console.empty()) << page.console.front();
    // A closing svg tag somewhere in the DOM is taken as proof that the chart was drawn.
    EXPECT_NE(page.dom.find("</svg>"), std::string::npos) << "no chart";
}

// Shows that the console watch works: an image from an outside address must produce exactly one
// console line, the Content Security Policy violation.
TEST_F(ReportPage, TheConsoleWatchSeesAPageThatReachesOut) {
    std::string html = runSetReport(syntheticContext(), {syntheticRun(10750, {100}, "2026-12-01T10:00:00+00:00")});
    html.insert(html.find("</main>"), "<img src=\"http://192.0.2.1/logo.png\">");
    const Loaded page = load("reaching-out", html);
    ASSERT_EQ(page.console.size(), 1u);
    EXPECT_NE(page.console[0].find("violates the following Content Security Policy"), std::string::npos);
}

TEST_F(ReportPage, RunSetFiguresAreTheResultFilesFigures) {
    std::vector<RunResult> runs;
    // Six runs scoring 10000 to 10750 in steps of 150, so the page's median interval is "10000 –
    // 10750". In the third run (i == 2), every frame from 30 s onward is 70 ms late, so the frame
    // at 29.99 s is followed by one at 30.07 s.
    for (int i = 0; i < 6; ++i) {
        RunResult run = syntheticRun(10000 + 150 * i, {100.0 + i, 90, 80, 70, 60.5 - i, 50, 40, 30, 20},
                                     "2026-12-01T10:0" + std::to_string(i) + ":00+00:00");
        // Frames at 10 ms, with a stall of 80 ms in scene 3 of the third run.
        for (long us = 10000; us <= long(kFilmLengthMs) * 1000; us += 10000)
            run.frameLog.frames.push_back({us + (i == 2 && us >= 30000000 ? 70000 : 0), sceneAt(us / 1000)});
        runs.push_back(run);
    }
    // The page is checked against the JSON written for the same runs, not against values computed
    // again here.
    const json file = json::parse(formatJson(syntheticContext(), runs));
    const Loaded page = load("runs", runSetReport(syntheticContext(), runs));
    expectClean(page);
    EXPECT_DOUBLE_EQ(number(page, "median-score"), file["median"].get<double>());
    EXPECT_EQ(page.figures.at("median-interval"), "10000 – 10750");
    // A tolerance of 0.005 lets the page print the figure to two decimals.
    EXPECT_NEAR(number(page, "rsd"), file["relative_standard_deviation_percent"].get<double>(), 0.005);
    EXPECT_EQ(page.figures.at("renderer"), file["machine"]["renderer"]);
    EXPECT_EQ(page.figures.at("gl-version"), file["machine"]["gl_version"]);
    for (size_t r = 0; r < runs.size(); ++r)
        EXPECT_EQ(number(page, "run" + std::to_string(r + 1) + "-score"), file["runs"][r]["score"].get<double>());
    // Each scene's median is taken from the per-run average_fps values in the JSON. The 0.05
    // tolerance allows for one decimal.
    for (int s = 1; s <= kSceneCount; ++s) {
        std::vector<double> fps;
        for (const json& run : file["runs"]) fps.push_back(run["scenes"][s - 1]["average_fps"].get<double>());
        EXPECT_NEAR(number(page, "scene" + std::to_string(s) + "-median-fps"), medianOf(fps), 0.05) << "scene " << s;
    }
}

TEST_F(ReportPage, ComparisonStressAndHistoryFiguresMatch) {
    ResultSet sets[2];
    std::string error;
    std::vector<long> a, b;
    // A scores 10000 to 10148 and B scores 9500 to 9664, so B is lower and the verdict is
    // "slower".
    for (int i = 0; i < 5; ++i) a.push_back(10000 + 37 * i), b.push_back(9500 + 41 * i);
    ASSERT_TRUE(parseResultSet(syntheticResultJson(a, {100, 90}, "2026-12-01T10:00:00+00:00"), sets[0], error)) << error;
    ASSERT_TRUE(parseResultSet(syntheticResultJson(b, {95, 90}, "2026-12-02T10:00:00+00:00"), sets[1], error)) << error;
    sets[0].path = "before.json";
    sets[1].path = "after.json";
    const Loaded comparison = load("comparison", comparisonReport(sets[0], sets[1]));
    expectClean(comparison);
    const ComparisonTable table = compareSets(sets[0], sets[1]);
    EXPECT_NEAR(number(comparison, "overall-difference"), table.overall.differencePercent, 0.005);
    // Geometric mean through logarithms: rates 4 and 9 give exp(ln 36 / 2) = 6. An empty list
    // gives NaN.
    const auto geometricMean = [](const std::vector<double>& rates) {
        double logSum = 0.0;
        for (double r : rates) logSum += std::log(r);
        return std::exp(logSum / double(rates.size()));
    };
    EXPECT_NEAR(number(comparison, "overall-mean-a"), geometricMean(sets[0].overallFps), 0.005);
    EXPECT_NEAR(number(comparison, "overall-mean-b"), geometricMean(sets[1].overallFps), 0.005);
    EXPECT_EQ(comparison.figures.at("overall-verdict"), "slower");

    // Three complete passes start 110 s apart, each 107.51 s long, at 59.1, 58.2 and 57.3 fps.
    // Their rate samples cycle through ±4 around that average with period 9.
    StressLog log;
    log.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    log.width = 320;
    log.height = 240;
    log.durationMs = 330000;
    for (int n = 1; n <= 3; ++n) {
        StressPass p;
        p.number = n;
        p.startUs = (n - 1) * 110000000LL;
        p.endUs = p.startUs + 107510000;
        p.complete = true;
        p.averageFps = 60.0 - n * 0.9;
        // Truncated: 59.1 × 107.5 = 6353.25 gives 6353 frames.
        p.frames = long(p.averageFps * 107.5);
        for (int w = 0; w < 107; ++w) p.rate.push_back(p.averageFps + (w % 9) - 4);
        log.passes.push_back(p);
    }
    log.checks = {{1, 108000000, 18, 0, 0}, {2, 218000000, 18, 1, 0}};
    log.endUs = 330000000;
    log.endReason = "time-up";
    const json stressFile = json::parse(formatStressJson(log, {"Test CPU", 4, "Linux"}));
    const Loaded stress = load("stress", stressReport(log, {"Test CPU", 4, "Linux"}));
    expectClean(stress);
    EXPECT_NEAR(number(stress, "stability"), stressFile["summary"]["stability_percent"].get<double>(), 0.05);
    EXPECT_EQ(number(stress, "complete-passes"), stressFile["summary"]["complete_passes"].get<double>());
    for (int n = 1; n <= 3; ++n)
        EXPECT_NEAR(number(stress, "pass" + std::to_string(n) + "-fps"),
                    stressFile["passes"][n - 1]["average_fps"].get<double>(), 0.05);
    EXPECT_EQ(number(stress, "check2-same"), 17);

    // Thirty points with ids 40 to 69: the first 18 sit near 100 fps and the last 12 near 94. The
    // single change therefore falls at index 18, which is id 58.
    std::vector<StoredPoint> points;
    for (int i = 0; i < 30; ++i) {
        StoredPoint p;
        p.id = 40 + i;
        p.measuredAt = "2026-12-" + std::to_string(10 + i / 24) + "T" + std::to_string(i % 24) + ":00:00+00:00";
        p.overallFps = (i < 18 ? 100.0 : 94.0) + (i % 3) * 0.4;
        p.sceneFps.assign(kSceneCount, 0.0);
        // Only scene 1 varies, alternating 50.0 and 50.2; every other scene stays at 0.
        p.sceneFps[0] = 50.0 + (i % 2) * 0.2;
        p.runs = 3;
        points.push_back(p);
    }
    const History history = analyzeHistory(points);
    // Asserted before loading so the change1 figures below have a change to refer to.
    ASSERT_EQ(history.series[0].changes.size(), 1u);
    const Loaded historyPage = load("history", historyReport(history, "every stored benchmark result"));
    expectClean(historyPage);
    EXPECT_EQ(number(historyPage, "results"), 30);
    EXPECT_EQ(number(historyPage, "changes"), 1);
    EXPECT_EQ(number(historyPage, "change1-result"), 58);
    EXPECT_NEAR(number(historyPage, "change1-size"), history.series[0].changes[0].differencePercent, 0.005);
    // Result id 45 is index 5 of points.
    EXPECT_NEAR(number(historyPage, "result45-fps"), points[5].overallFps, 0.005);
    // The change is marked on the chart.
    EXPECT_NE(historyPage.dom.find("class=\"marker\""), std::string::npos);
}

}  // namespace
