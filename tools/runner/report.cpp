/*
 * Builds self-contained HTML report pages for a set of benchmark runs, an A/B comparison, a stress
 * run and a history of stored results, and writes a finished page to disk. Each report function
 * assembles its body from helpers (section, facts, bigFigure, tables) and hands that body to page,
 * which adds the inline style and a policy that forbids any outside resource. Charts are SVG drawn
 * by Chart from Line and Marker values given in data units, with valueRange choosing the y axis.
 * Helpers escape the plain labels and names they receive, but anything passed as HTML goes in
 * unchanged, so callers escape text first. Numbers wrapped by figure carry a data-figure name so
 * they can be read back from the page.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "contract/frame_stats.h"
#include "core/identity.h"
#include "platform/output_path.h"
#include "core/xml_text.h"
#include "plot.h"
#include "significance.h"
#include "stats.h"

namespace {

// HTML text takes the same escapes as XML text.
std::string escape(const std::string& text) { return xmlText(text); }

// Formats with a fixed number of decimals, e.g. fixed(3.14159, 2) gives "3.14"; NaN or infinity
// becomes a dash so such values never reach the page as "nan" or "inf".
std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "–";
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Always shows the sign and two decimals, e.g. 1.5 gives "+1.50 %" and -0.25 gives "-0.25 %"; a
// non-finite value becomes a dash.
std::string signedPercent(double value) {
    if (!std::isfinite(value)) return "–";
    char text[48];
    std::snprintf(text, sizeof text, "%+.2f %%", value);
    return text;
}

// A figure the page shows, named so that it can be read back from the page.
std::string figure(const std::string& name, const std::string& text) {
    // Both the name and the text are escaped here, so callers pass plain text.
    return "<span data-figure=\"" + escape(name) + "\">" + escape(text) + "</span>";
}

// Cycles through the plot palette by index, so line i and its legend swatch always share a colour;
// components are taken as fractions of 1 and truncated to 0–255.
std::string colour(size_t i) {
    const PlotColour& c = kPlotColours[i % (sizeof kPlotColours / sizeof kPlotColours[0])];
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(c.r * 255), int(c.g * 255), int(c.b * 255));
    return text;
}

// The class names in this sheet (big, facts, text, note, warnings and the verdict kinds) are the
// ones the builders below emit, so renaming one means changing both sides.
const char* kStyle = R"(
:root { color-scheme: light; }
body { font: 15px/1.45 "DejaVu Sans", system-ui, sans-serif; color: #1d2330; background: #f4f5f7; margin: 0; }
main { max-width: 1080px; margin: 0 auto; padding: 28px 32px 48px; }
header { border-bottom: 3px solid #1f66bf; margin-bottom: 22px; padding-bottom: 10px; }
header h1 { font-size: 26px; margin: 0; }
header p { margin: 4px 0 0; color: #5b6475; }
section { background: #fff; border-radius: 8px; box-shadow: 0 1px 3px rgba(0,0,0,.08); padding: 18px 22px; margin: 0 0 20px; }
h2 { font-size: 18px; margin: 0 0 12px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 4px 18px; margin: 0; }
dl.facts dt { color: #5b6475; }
dl.facts dd { margin: 0; }
.big { display: flex; gap: 16px; flex-wrap: wrap; margin-bottom: 14px; }
.big div { background: #eef3fb; border-radius: 6px; padding: 10px 16px; min-width: 150px; }
.big b { display: block; font-size: 24px; }
.big small { color: #5b6475; }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { padding: 5px 10px; text-align: right; border-bottom: 1px solid #e3e6eb; }
th { background: #f0f2f5; font-weight: 600; }
th:first-child, td:first-child { text-align: left; }
th.text, td.text { text-align: left; }
tr:nth-child(even) td { background: #fafbfc; }
.verdict { border-radius: 10px; padding: 1px 9px; font-size: 13px; white-space: nowrap; }
.faster, .pass { background: #dff3e3; color: #1c6b2c; }
.slower, .fail { background: #fbe1df; color: #a0281d; }
.same { background: #eceef1; color: #3c4454; }
.more { background: #fff2cc; color: #7a5800; }
svg { display: block; margin: 6px 0 0; max-width: 100%; height: auto; }
svg text { font: 12px "DejaVu Sans", sans-serif; fill: #3c4454; }
.note { color: #5b6475; font-size: 13px; margin: 8px 0 0; }
ul.warnings { margin: 12px 0 0; padding: 8px 12px 8px 30px; background: #fff8e1; border-left: 4px solid #d9a400; border-radius: 4px; }
)";

// Title and subtitle are escaped here, but body is inserted as it is, so it must already be valid,
// escaped HTML.
std::string page(const std::string& title, const std::string& subtitle, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           // Nothing may come from elsewhere: the page opens from disk, offline.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           escape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<main>\n<header><h1>" +
           escape(title) + "</h1><p>" + escape(subtitle) + "</p></header>\n" + body +
           "<p class=\"note\">Written by " + kRunnerName + " " + kVersion + ".</p>\n</main>\n</body>\n</html>\n";
}

// The title is escaped and the body is not; the id goes into the attribute unescaped, and an empty
// id leaves the attribute out.
std::string section(const std::string& title, const std::string& body, const std::string& id = "") {
    return "<section" + (id.empty() ? "" : " id=\"" + id + "\"") + ">\n<h2>" + escape(title) + "</h2>\n" + body +
           "</section>\n";
}

// Each name is escaped, but each value is raw HTML, so callers wrap values in escape or figure
// themselves.
std::string facts(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string out = "<dl class=\"facts\">";
    for (const auto& [name, value] : rows) out += "<dt>" + escape(name) + "</dt><dd>" + value + "</dd>";
    return out + "</dl>\n";
}

// The label is escaped, but the value is raw HTML because it often holds a figure span or a
// verdict chip.
std::string bigFigure(const std::string& label, const std::string& value) {
    return "<div><small>" + escape(label) + "</small><b>" + value + "</b></div>";
}

// A line chart: x and y in data units, vertical markers, labelled axes.
struct Line {
    std::string name;
    std::vector<std::pair<double, double>> points;
    // Drawn with a 2-wide, 6-on 4-off dash instead of a 1.6-wide solid stroke.
    bool dashed = false;
    // When set, the points are drawn as separate circles of radius 5 with no path joining them.
    bool dotsOnly = false;  // values of separate rows, not a course over time
};
struct Marker {
    // In the same data units as the chart's x axis; the marker is drawn as a dashed vertical line
    // with its label near the top.
    double x;
    std::string label;
};

// Maps data coordinates onto a fixed 1000 by 360 SVG frame, with the plot area inset by the k
// constants; svg draws the frame, grid, axis labels, markers, lines and legend in that order, so
// each later element lies on top of the earlier ones.
class Chart {
public:
    // An empty or inverted range is widened to one unit above its low end, so x() and y() never
    // divide by zero; e.g. yLow = yHigh = 50 gives 50..51.
    Chart(double xLow, double xHigh, double yLow, double yHigh) : x0_(xLow), x1_(xHigh), y0_(yLow), y1_(yHigh) {
        if (!(x1_ > x0_)) x1_ = x0_ + 1.0;
        if (!(y1_ > y0_)) y1_ = y0_ + 1.0;
    }

    std::string svg(const std::vector<Line>& lines, const std::vector<Marker>& markers, const std::string& xLabel,
                    const std::string& yLabel, const std::string& name, double xTicks = 8.0) const {
        std::string out = "<svg viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
                          "\" width=\"" + num(kWidth) + "\" role=\"img\" aria-label=\"" + escape(yLabel) + " over " +
                          escape(xLabel) + "\" data-chart=\"" + escape(name) + "\">\n";
        out += "<rect x=\"" + num(kLeft) + "\" y=\"" + num(kTop) + "\" width=\"" + num(plotWidth()) + "\" height=\"" +
               num(plotHeight()) + "\" fill=\"#fbfcfd\" stroke=\"#c9ced6\"/>\n";
        // Grid lines start at the first multiple of the step at or above the low end; e.g. a step
        // of 10 over 38.4..61.6 gives lines at 40, 50 and 60.
        const double yStep = plotTickStep(y1_ - y0_, 6.0);
        // The small tolerance keeps a last tick that lands on the high end from being lost to
        // accumulated rounding in v.
        for (double v = std::ceil(y0_ / yStep) * yStep; v <= y1_ + yStep * 1e-6; v += yStep) {
            out += "<line x1=\"" + num(kLeft) + "\" x2=\"" + num(kLeft + plotWidth()) + "\" y1=\"" + num(y(v)) +
                   "\" y2=\"" + num(y(v)) + "\" stroke=\"#e3e6eb\"/>";
            out += "<text x=\"" + num(kLeft - 8) + "\" y=\"" + num(y(v) + 4) + "\" text-anchor=\"end\">" + tick(v) +
                   "</text>\n";
        }
        const double xStep = plotTickStep(x1_ - x0_, xTicks);
        for (double v = std::ceil(x0_ / xStep) * xStep; v <= x1_ + xStep * 1e-6; v += xStep)
            out += "<text x=\"" + num(x(v)) + "\" y=\"" + num(kTop + plotHeight() + 18) +
                   "\" text-anchor=\"middle\">" + tick(v) + "</text>\n";
        out += "<text x=\"" + num(kLeft + plotWidth() / 2) + "\" y=\"" + num(kHeight - 6) +
               "\" text-anchor=\"middle\">" + escape(xLabel) + "</text>\n";
        out += "<text transform=\"translate(16 " + num(kTop + plotHeight() / 2) +
               ") rotate(-90)\" text-anchor=\"middle\">" + escape(yLabel) + "</text>\n";
        for (const Marker& m : markers) {
            out += "<line class=\"marker\" x1=\"" + num(x(m.x)) + "\" x2=\"" + num(x(m.x)) + "\" y1=\"" + num(kTop) +
                   "\" y2=\"" + num(kTop + plotHeight()) + "\" stroke=\"#a0281d\" stroke-dasharray=\"5 4\"/>";
            out += "<text x=\"" + num(x(m.x) + 4) + "\" y=\"" + num(kTop + 14) + "\" style=\"fill:#a0281d\">" +
                   escape(m.label) + "</text>\n";
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            // A line without points draws nothing but still takes a legend entry below.
            if (lines[i].points.empty()) continue;
            if (lines[i].dotsOnly) {
                for (const auto& [px, py] : lines[i].points)
                    out += "<circle cx=\"" + num(x(px)) + "\" cy=\"" + num(y(std::clamp(py, y0_, y1_))) +
                           "\" r=\"5\" fill=\"" + colour(i) + "\"/>";
                continue;
            }
            std::string path;
            for (const auto& [px, py] : lines[i].points)
                path += (path.empty() ? "M" : "L") + num(x(px)) + " " + num(y(std::clamp(py, y0_, y1_)));
            out += "<path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour(i) + "\" stroke-width=\"" +
                   (lines[i].dashed ? "2\" stroke-dasharray=\"6 4" : "1.6") + "\" stroke-linejoin=\"round\"/>\n";
            // Lines of more than 160 points are drawn as a path alone, without a dot per point.
            if (lines[i].points.size() <= 160)
                for (const auto& [px, py] : lines[i].points)
                    out += "<circle cx=\"" + num(x(px)) + "\" cy=\"" + num(y(std::clamp(py, y0_, y1_))) +
                           "\" r=\"2.6\" fill=\"" + colour(i) + "\"/>";
        }
        // The legend, along the top.
        double lx = kLeft;
        for (size_t i = 0; i < lines.size(); ++i) {
            out += "<rect x=\"" + num(lx) + "\" y=\"8\" width=\"14\" height=\"4\" fill=\"" + colour(i) + "\"/>";
            out += "<text x=\"" + num(lx + 19) + "\" y=\"14\">" + escape(lines[i].name) + "</text>";
            // Advances by the swatch and gap plus an estimated 7.2 px per character; e.g. "run 1"
            // moves the next entry 34 + 36 = 70 px to the right.
            lx += 34 + 7.2 * double(lines[i].name.size());
        }
        return out + "\n</svg>\n";
    }

private:
    // Plot area is 1000 - 64 - 16 = 920 wide and 360 - 26 - 44 = 290 high; the whisker drawing in
    // comparisonReport repeats these numbers and has to stay in step with them.
    static constexpr double kWidth = 1000, kHeight = 360, kLeft = 64, kRight = 16, kTop = 26, kBottom = 44;
    static double plotWidth() { return kWidth - kLeft - kRight; }
    static double plotHeight() { return kHeight - kTop - kBottom; }
    double x(double v) const { return kLeft + (v - x0_) / (x1_ - x0_) * plotWidth(); }
    // Inverted because SVG y grows downward; e.g. with a range of 0..100, v = 25 maps to 26 + 290
    // - 72.5 = 243.5.
    double y(double v) const { return kTop + plotHeight() - (v - y0_) / (y1_ - y0_) * plotHeight(); }
    static std::string num(double v) { return fixed(v, 1); }
    // A value within 1e-9 of zero prints as "0", so a tick reached by repeated adding does not
    // show as something like "-1.4e-17".
    static std::string tick(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-9 ? 0.0 : v);
        return text;
    }
    double x0_, x1_, y0_, y1_;
};

// Low and high of every line's values, with a margin.
// fromZero: a rate's axis starts at 0; otherwise it starts below the least value, never below 0
// unless signed (a difference).
std::pair<double, double> valueRange(const std::vector<Line>& lines, bool fromZero, bool isSigned = false) {
    // With no points at all, low stays infinite and the range falls back to 0..1.
    double low = INFINITY, high = -INFINITY;
    for (const Line& line : lines)
        for (const auto& point : line.points) low = std::min(low, point.second), high = std::max(high, point.second);
    if (!std::isfinite(low)) return {0.0, 1.0};
    // The margin is 8 % of the spread, or at least 1 % of the high value, so a flat line still
    // gets room; e.g. values 40..60 give a margin of 1.6, while values all at 50 give 0.5.
    const double margin = std::max((high - low) * 0.08, std::fabs(high) * 0.01 + 1e-9);
    if (isSigned) return {low - margin, high + margin};
    // Continuing the example, 40..60 gives 0..61.6 from zero and 38.4..61.6 otherwise; an unsigned
    // axis never goes below 0.
    return {fromZero ? 0.0 : std::max(0.0, low - margin), high + margin};
}

std::string verdictChip(Verdict verdict) {
    // Any verdict other than the three named ones gets the "more" style.
    const char* kind = verdict == Verdict::Faster ? "faster" : verdict == Verdict::Slower ? "slower"
                       : verdict == Verdict::NoClearDifference ? "same" : "more";
    return std::string("<span class=\"verdict ") + kind + "\">" + escape(verdictText(verdict)) + "</span>";
}

// The longest frame time in each slice of the film, so that a hitch stays visible.
std::vector<std::pair<double, double>> frameTimeLine(const std::vector<FrameStamp>& frames, double sliceSeconds) {
    std::vector<std::pair<double, double>> points;
    // Indexed by frame below, so one time is expected per frame stamp.
    const std::vector<double> times = frameTimesMs(frames);
    double sliceEnd = sliceSeconds, longest = 0.0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double at = double(frames[i].microseconds) / 1e6;
        // A frame exactly on a slice end still belongs to that slice because the test is strict;
        // slices with no frame are skipped, since longest stays 0 for them. E.g. with 0.25 s
        // slices and a first frame at 0.6 s, the loop closes the slices ending at 0.25 and 0.5
        // without points, leaving the frame in the slice centred at 0.625.
        while (at > sliceEnd) {
            // Each point is placed at the middle of its slice.
            if (longest > 0.0) points.emplace_back(sliceEnd - sliceSeconds / 2, longest);
            longest = 0.0;
            sliceEnd += sliceSeconds;
        }
        longest = std::max(longest, times[i]);
    }
    // Emits the last, still open slice.
    if (longest > 0.0) points.emplace_back(sliceEnd - sliceSeconds / 2, longest);
    return points;
}

std::string renderedIntervalText(const MedianInterval& interval, int decimals) {
    // An interval marked not valid is shown as a note that more runs are needed rather than as
    // numbers.
    return interval.valid ? fixed(interval.low, decimals) + " – " + fixed(interval.high, decimals) : "needs 6 runs";
}

}  // namespace

// Builds the report for one set of runs: summary figures, a table per run, a table per scene and a
// chart of frame times over the film.
std::string runSetReport(const ResultsContext& context, const std::vector<RunResult>& runs) {
    // Renderer and OpenGL version come from the first run that has a frame log; the pointer stays
    // inside runs and is only used within this function.
    const RunResult* logged = nullptr;
    for (const RunResult& run : runs)
        if (run.hasFrameLog && logged == nullptr) logged = &run;
    std::vector<long> scores;
    // Every run's score counts here, whether the run is valid or not.
    for (const RunResult& run : runs) scores.push_back(run.record.score);
    const ScoreStatistics stats = summarizeScores(scores);
    const MedianInterval interval = medianScoreInterval(runs);
    std::string body;
    std::string summary = "<div class=\"big\">" + bigFigure("Median score", figure("median-score", fixed(stats.median, 1))) +
                          bigFigure("95 % interval of the median", figure("median-interval", renderedIntervalText(interval, 0))) +
                          bigFigure("Runs", figure("runs", std::to_string(runs.size()))) +
                          bigFigure("Relative standard deviation",
                                    figure("rsd", fixed(stats.relativeStandardDeviation, 2)) + " %") +
                          "</div>\n";
    summary += facts({{"Resolution", figure("resolution", context.resolution)},
                      {"Renderer", figure("renderer", logged ? logged->frameLog.renderer : "unknown")},
                      {"OpenGL", figure("gl-version", logged ? logged->frameLog.glVersion : "unknown")},
                      {"CPU", escape(context.machine.cpuModel) + " (" + std::to_string(context.machine.cpuCores) +
                                  " logical processors)"},
                      {"Kernel", escape(context.machine.kernel)},
                      {"First run started", escape(runs.empty() ? "" : runs.front().startedAt)}});
    // Each warning once, however many runs gave it.
    std::vector<std::string> warnings;
    // A linear search keeps the order in which warnings first appear and drops repeats.
    for (const RunResult& run : runs)
        for (const std::string& w : runWarnings(run, context.ownXvfb))
            if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
    if (!warnings.empty()) {
        summary += "<ul class=\"warnings\">";
        for (const std::string& w : warnings) summary += "<li>" + escape(w) + "</li>";
        summary += "</ul>\n";
    }
    body += section("Summary", summary);

    std::string table = "<table><tr><th>Run</th><th>Score</th><th>Measured FPS</th><th>1 % low FPS</th>"
                        "<th>Longest frame ms</th><th>Hitches</th><th class=\"text\">Valid</th></tr>\n";
    for (size_t i = 0; i < runs.size(); ++i) {
        const RunResult& run = runs[i];
        const std::string n = std::to_string(i + 1);
        // Runs are numbered from 1 so that the figure names (run1-score and so on) match the table
        // rows; runs without a frame log show dashes in the frame-based columns.
        table += "<tr><td>" + n + "</td><td>" + figure("run" + n + "-score", std::to_string(run.record.score)) +
                 "</td><td>" + (run.hasFrameLog ? fixed(measuredFps(run), 2) : "–") + "</td><td>" +
                 (run.hasFrameLog ? fixed(run.figures.onePercentLowFps, 1) : "–") + "</td><td>" +
                 (run.hasFrameLog ? fixed(run.figures.longestFrameMs, 2) : "–") + "</td><td>" +
                 (run.hasFrameLog ? std::to_string(run.figures.hitches) : "–") + "</td><td class=\"text\">" +
                 (run.invalidReason.empty() ? "<span class=\"verdict pass\">valid</span>"
                                            : "<span class=\"verdict fail\">" + escape(run.invalidReason) + "</span>") +
                 "</td></tr>\n";
    }
    body += section("Runs", table + "</table>\n");

    std::string scenes = "<table><tr><th>Scene</th><th>Median FPS</th><th>95 % interval</th><th>Lowest run</th>"
                         "<th>Highest run</th><th>Slowest frame ms</th></tr>\n";
    for (int s = 0; s < kSceneCount; ++s) {
        std::vector<double> fps;
        double slowest = 0.0;
        for (const RunResult& run : runs) {
            // A scene counts only valid runs that have a frame log and recorded at least one frame
            // in that scene.
            if (!run.hasFrameLog || !run.invalidReason.empty() || run.figures.scenes[s].frames == 0) continue;
            fps.push_back(run.figures.scenes[s].averageFps);
            slowest = std::max(slowest, run.figures.scenes[s].slowestFrameMs);
        }
        // A scene with no such run gets no row at all.
        if (fps.empty()) continue;
        const std::string n = std::to_string(s + 1);
        const MedianInterval si = medianInterval(fps);
        scenes += "<tr><td>" + n + "</td><td>" + figure("scene" + n + "-median-fps", fixed(medianOf(fps), 1)) +
                  "</td><td>" + renderedIntervalText(si, 1) + "</td><td>" +
                  fixed(*std::min_element(fps.begin(), fps.end()), 1) + "</td><td>" +
                  fixed(*std::max_element(fps.begin(), fps.end()), 1) + "</td><td>" + fixed(slowest, 2) + "</td></tr>\n";
    }
    body += section("Scenes", scenes + "</table>\n");

    std::vector<Line> lines;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].hasFrameLog) lines.push_back({"run " + std::to_string(i + 1), frameTimeLine(runs[i].frameLog.frames, 0.25)});
    if (!lines.empty()) {
        // Frame times are charted from 0 ms so the height of a stall reads against zero.
        const auto [low, high] = valueRange(lines, true);
        std::vector<Marker> scenesStart;
        // Scene s + 1 starts where scene s ends, so the markers come from the scene end times
        // converted from ms to s; the first scene has no marker because it starts at 0.
        for (int s = 1; s < kSceneCount; ++s) scenesStart.push_back({kSceneEndMs[s - 1] / 1000.0, std::to_string(s + 1)});
        body += section("Frame time over the film",
                        Chart(0.0, kFilmLengthMs / 1000.0, low, high)
                                .svg(lines, scenesStart, "Time in the film (s); dashed lines: scene starts",
                                     "Longest frame in 0.25 s (ms)", "frame-time") +
                            "<p class=\"note\">Each point is the longest frame of a quarter second, so that a "
                            "single stall shows.</p>\n");
    }
    return page("Benchmark runs, " + context.resolution, std::to_string(runs.size()) + " run(s) of the film", body);
}

// The runs far outside their side (stalls) that the comparison left out, as a sentence.
std::string leftOutText(const std::vector<LeftOutRun>& leftOut) {
    std::string text;
    for (const LeftOutRun& run : leftOut)
        text += std::string(text.empty() ? " Left out as far outside the rest of its side: " : ", ") + run.side +
                "'s run " + std::to_string(run.run) + " (" + signedPercent(run.offPercent) + " against its side's median)";
    return text.empty() ? text : text + ".";
}

// Builds the A/B comparison page from compareSets: an overall summary, a row per scene, and a
// chart of each scene's difference with its interval as a whisker.
std::string comparisonReport(const ResultSet& a, const ResultSet& b) {
    const ComparisonTable table = compareSets(a, b);
    const Comparison& o = table.overall;
    std::string body;
    // The interval is only shown when the overall comparison was tested; otherwise a dash.
    const std::string interval =
        o.test.tested ? signedPercent(o.lowPercent) + " to " + signedPercent(o.highPercent) : "–";
    body += section("Summary",
                    "<div class=\"big\">" + bigFigure("Verdict", verdictChip(o.verdict)) +
                        bigFigure("B against A", figure("overall-difference", signedPercent(o.differencePercent))) +
                        bigFigure("Interval", figure("overall-interval", interval)) + "</div>\n" +
                        facts({{"A", escape(a.path) + " (" + std::to_string(a.overallFps.size()) + " valid runs, " +
                                         escape(a.renderer) + ", " + escape(a.resolution) + ")"},
                               {"B", escape(b.path) + " (" + std::to_string(b.overallFps.size()) + " valid runs, " +
                                         escape(b.renderer) + ", " + escape(b.resolution) + ")"},
                               {"Mean A", figure("overall-mean-a", fixed(o.meanA, 2)) + " FPS (geometric)"},
                               {"Mean B", figure("overall-mean-b", fixed(o.meanB, 2)) + " FPS (geometric)"}}));
    std::string rows = "<table><tr><th>Row</th><th>A mean FPS</th><th>B mean FPS</th><th>Difference</th>"
                       "<th>Interval</th><th class=\"text\">Verdict</th></tr>\n";
    // lines[0] holds one dot per scene for the difference; lines[1] holds low and high values in
    // pairs, one pair per tested scene, which later become whiskers.
    std::vector<Line> lines(2);
    lines[0].name = "difference (B against A, %), with its interval";
    lines[0].dotsOnly = true;
    lines[1].name = "interval";
    // Appends a table row; key names both the difference figure and the verdict cell, e.g.
    // "scene3-difference" and "scene3-verdict".
    auto row = [&](const std::string& name, const std::string& key, const Comparison& c) {
        rows += "<tr><td>" + escape(name) + "</td><td>" + fixed(c.meanA, 2) + "</td><td>" + fixed(c.meanB, 2) +
                "</td><td>" + figure(key + "-difference", signedPercent(c.differencePercent)) + "</td><td>" +
                (c.test.tested ? signedPercent(c.lowPercent) + " to " + signedPercent(c.highPercent) : "–") +
                "</td><td class=\"text\" data-figure=\"" + key + "-verdict\">" + verdictChip(c.verdict) + "</td></tr>\n";
    };
    // The overall row comes first and is left out of the chart, which covers scenes only.
    row("Overall (score)", "overall", o);
    for (int s = 0; s < kSceneCount; ++s) {
        if (!table.hasScene[s]) continue;
        row("Scene " + std::to_string(s + 1), "scene" + std::to_string(s + 1), table.scenes[s]);
        // Each scene is drawn at its own number on x, so scene 1 sits at 1.
        lines[0].points.emplace_back(s + 1, table.scenes[s].differencePercent);
        // Untested scenes still get a dot but no whisker; the two pushes must stay together so the
        // pairing by index holds.
        if (table.scenes[s].test.tested) {
            lines[1].points.emplace_back(s + 1, table.scenes[s].lowPercent);
            lines[1].points.emplace_back(s + 1, table.scenes[s].highPercent);
        }
    }
    body += section("Per scene", rows + "</table>\n<p class=\"note\">" +
                                     "Every row is judged in one family (Holm's method), and each interval is at "
                                     "the level its row was tested at, so a row is faster or slower exactly when its "
                                     "interval leaves out 0. Means are geometric means of the runs' rates; the "
                                     "difference is B's mean over A's, minus 1." +
                                     (table.paired ? std::string(" One A/B session: each run is compared with the "
                                                                 "other side's run of its pair.")
                                                   : std::string()) +
                                     leftOutText(table.leftOut) +
                                     "</p>\n");
    if (!lines[0].points.empty()) {
        // The interval as a whisker per scene rather than a line through the scenes.
        std::vector<Line> chart = {lines[0]};
        std::vector<Line> whiskers;
        // Takes the points two at a time, so pair i, i + 1 is one scene's low and high.
        for (size_t i = 0; i + 1 < lines[1].points.size(); i += 2)
            whiskers.push_back({"", {lines[1].points[i], lines[1].points[i + 1]}});
        std::vector<Line> all = chart;
        all.insert(all.end(), whiskers.begin(), whiskers.end());
        // The range includes the whisker ends, so every whisker fits inside the frame.
        auto [low, high] = valueRange(all, false, true);
        // Widened to at least -1 % .. +1 % so the zero line is always inside the chart and a tiny
        // difference is not blown up to full height.
        low = std::min(low, -1.0);
        high = std::max(high, 1.0);
        // Spanning 0.5..kSceneCount + 0.5 puts each scene in the middle of its own unit-wide slot.
        std::string svg = Chart(0.5, kSceneCount + 0.5, low, high)
                              .svg(chart, {}, "Scene", "B against A (%)", "scene-differences", 9.0);
        // Whiskers and a zero line drawn into the same frame.
        std::string extra;
        // These repeat Chart's plot-area geometry (64 left, 920 wide, 26 top, 290 high) so the
        // extra lines line up with the chart's own drawing.
        const double left = 64, width = 920, top = 26, height = 290;
        // Same mapping as Chart::x for a range starting at 0.5 that is kSceneCount wide.
        auto px = [&](double v) { return left + (v - 0.5) / kSceneCount * width; };
        auto py = [&](double v) { return top + height - (v - low) / (high - low) * height; };
        extra += "<line x1=\"" + fixed(left, 1) + "\" x2=\"" + fixed(left + width, 1) + "\" y1=\"" + fixed(py(0), 1) +
                 "\" y2=\"" + fixed(py(0), 1) + "\" stroke=\"#5b6475\"/>";
        for (const Line& w : whiskers)
            extra += "<line x1=\"" + fixed(px(w.points[0].first), 1) + "\" x2=\"" + fixed(px(w.points[0].first), 1) +
                     "\" y1=\"" + fixed(py(w.points[0].second), 1) + "\" y2=\"" + fixed(py(w.points[1].second), 1) +
                     "\" stroke=\"" + colour(0) + "\" stroke-width=\"3\" stroke-opacity=\"0.45\"/>" +
                     // end caps, so that a narrow interval still shows
                     "<line x1=\"" + fixed(px(w.points[0].first) - 7, 1) + "\" x2=\"" + fixed(px(w.points[0].first) + 7, 1) +
                     "\" y1=\"" + fixed(py(w.points[0].second), 1) + "\" y2=\"" + fixed(py(w.points[0].second), 1) +
                     "\" stroke=\"" + colour(0) + "\" stroke-width=\"2\"/>" + "<line x1=\"" +
                     fixed(px(w.points[0].first) - 7, 1) + "\" x2=\"" + fixed(px(w.points[0].first) + 7, 1) + "\" y1=\"" +
                     fixed(py(w.points[1].second), 1) + "\" y2=\"" + fixed(py(w.points[1].second), 1) + "\" stroke=\"" +
                     colour(0) + "\" stroke-width=\"2\"/>";
        // Inserted just before the closing tag so the zero line and whiskers are drawn inside the
        // same SVG, on top of the dots.
        svg.insert(svg.rfind("</svg>"), extra);
        body += section("Differences by scene", svg);
    }
    // Page escapes the title and the subtitle, so the file paths go in as plain text.
    return page("Comparison: B against A", a.path + " → " + b.path, body);
}

// Builds the stress page from the log and its summary: a verdict, a table of passes, a table of
// checks between passes including artifacts, and a chart of the frame rate over the whole run.
std::string stressReport(const StressLog& log, const MachineInfo& machine) {
    const StressSummary s = summarizeStress(log);
    std::string body;
    // Fewer than two complete passes gives "needs 2 passes" whatever the percentage; otherwise the
    // stability percentage is compared with the pass mark.
    const std::string stable = s.completePasses < 2 ? "<span class=\"verdict more\">needs 2 passes</span>"
                               : s.stabilityPercent >= kStabilityPassMarkPercent
                                   ? "<span class=\"verdict pass\">stable</span>"
                                   : "<span class=\"verdict fail\">not stable</span>";
    // The requested duration is whole seconds by integer division, e.g. 90500 ms shows as "90 s".
    body += section("Summary",
                    "<div class=\"big\">" + bigFigure("Stability", figure("stability", fixed(s.stabilityPercent, 2)) + " %") +
                        bigFigure("Verdict", stable) +
                        bigFigure("Complete passes", figure("complete-passes", std::to_string(s.completePasses))) +
                        bigFigure("Artifacts", figure("artifacts", std::to_string(s.artifacts))) + "</div>\n" +
                        facts({{"Renderer", figure("renderer", log.renderer)},
                               {"Size", escape(std::to_string(log.width) + "x" + std::to_string(log.height))},
                               {"Asked for", escape(std::to_string(log.durationMs / 1000) + " s")},
                               {"Ended", escape(s.endReason.empty() ? "without an end line" : s.endReason)},
                               {"Trend, last pass against the first", signedPercent(s.trendPercent)},
                               {"CPU", escape(machine.cpuModel)},
                               {"Kernel", escape(machine.kernel)}}));
    // One row per pass in log order; a pass that is not complete is labelled as cut short.
    std::string passes = "<table><tr><th>Pass</th><th>Frames</th><th>Average FPS</th><th>1 % low FPS</th>"
                         "<th>Longest frame ms</th><th>Ends at s</th><th class=\"text\">Counted</th></tr>\n";
    for (const StressPass& p : log.passes) {
        const std::string n = std::to_string(p.number);
        passes += "<tr><td>" + n + "</td><td>" + std::to_string(p.frames) + "</td><td>" +
                  figure("pass" + n + "-fps", fixed(p.averageFps, 1)) + "</td><td>" + fixed(p.onePercentLowFps, 1) +
                  "</td><td>" + fixed(p.longestFrameMs, 2) + "</td><td>" + fixed(double(p.endUs) / 1e6, 1) +
                  "</td><td class=\"text\">" +
                  (p.complete ? "<span class=\"verdict pass\">complete</span>"
                              : "<span class=\"verdict more\">cut short</span>") +
                  "</td></tr>\n";
    }
    body += section("Passes", passes + "</table>\n");
    std::string checks = "<table><tr><th>After pass</th><th>At s</th><th>Moments</th><th>As in the first check</th>"
                         "<th>Match the software rasterizer</th></tr>\n";
    // "As in the first check" is moments minus changed; a negative offReference means no
    // comparison with the software rasterizer, shown as a dash.
    for (const StressCheck& c : log.checks)
        checks += "<tr><td>" + std::to_string(c.afterPass) + "</td><td>" + fixed(double(c.us) / 1e6, 1) + "</td><td>" +
                  std::to_string(c.moments) + "</td><td>" +
                  figure("check" + std::to_string(c.afterPass) + "-same", std::to_string(c.moments - c.changed)) +
                  "</td><td>" + (c.offReference < 0 ? "–" : std::to_string(c.moments - c.offReference)) + "</td></tr>\n";
    // Artifacts are added as full-width rows after all the checks in the same table.
    for (const StressArtifact& a : log.artifacts)
        checks += "<tr><td colspan=\"5\" class=\"text\"><span class=\"verdict fail\">artifact</span> after pass " +
                  std::to_string(a.afterPass) + ": scene " + std::to_string(a.scene) + " at " +
                  std::to_string(a.runTimeMs) + " ms, against the " + escape(a.against) + " (PSNR " +
                  fixed(a.psnrDb, 1) + " dB)</td></tr>\n";
    body += section("Checks between passes", checks + "</table>\n");
    Line rate{"frame rate (1 s windows)", {}};
    // Every pass's windows go onto one line; window i is placed at the pass start plus its
    // midpoint, e.g. the third window of a pass starting at 60 s sits at 60 + 2.5 × the window
    // length.
    for (const StressPass& p : log.passes)
        for (size_t i = 0; i < p.rate.size(); ++i)
            rate.points.emplace_back(double(p.startUs) / 1e6 + (double(i) + 0.5) * kStressRateWindowSeconds, p.rate[i]);
    if (!rate.points.empty()) {
        std::vector<Marker> starts;
        // One marker per pass at its start, placed on the same time axis as the rate points.
        for (const StressPass& p : log.passes) starts.push_back({double(p.startUs) / 1e6, "pass " + std::to_string(p.number)});
        const auto [low, high] = valueRange({rate}, true);
        // The time axis ends at the log's end, with a negative end treated as 0 and at least 1 s
        // shown.
        body += section("Frame rate over the stress run",
                        Chart(0.0, std::max(1.0, double(std::max(0LL, log.endUs)) / 1e6), low, high)
                            .svg({rate}, starts, "Time since the stress run started (s)", "Frames per second", "stress-rate"));
    }
    return page("Stress run", log.renderer, body);
}

// Builds the history page: a count of changes, a table of every change, a chart per series with
// the median of each stretch between changes, and a table of all stored results.
std::string historyReport(const History& history, const std::string& filterText) {
    std::string body;
    size_t changes = 0;
    // Counts changes over all series, overall and per scene alike.
    for (const Series& series : history.series) changes += series.changes.size();
    body += section("Summary", "<div class=\"big\">" +
                                   bigFigure("Results", figure("results", std::to_string(history.points.size()))) +
                                   bigFigure("Changes found", figure("changes", std::to_string(changes))) + "</div>\n" +
                                   facts({{"Chosen", escape(filterText)},
                                          {"Method", "E-Divisive with means; a change is kept when a permutation "
                                                     "test finds it at the 1 % level"}}));
    std::string rows = "<table><tr><th>Series</th><th>First result after it</th><th>Before FPS</th>"
                       "<th>After FPS</th><th>Size</th><th>95 % interval</th><th>p</th></tr>\n";
    size_t n = 0;
    for (const Series& series : history.series)
        for (const SeriesChange& c : series.changes) {
            // Changes are numbered 1..N across all series in order, which gives each row's figure
            // names.
            const std::string key = "change" + std::to_string(++n);
            rows += "<tr><td>" + escape(series.name) + "</td><td>" + figure(key + "-result", std::to_string(c.firstResultId)) +
                    " <small>" + escape(c.firstMeasuredAt) + "</small></td><td>" + fixed(c.medianBefore, 2) +
                    "</td><td>" + fixed(c.medianAfter, 2) + "</td><td>" +
                    "<span class=\"verdict " + (c.differencePercent < 0 ? "slower" : "faster") + "\">" +
                    figure(key + "-size", signedPercent(c.differencePercent)) + "</span></td><td>" +
                    signedPercent(c.lowPercent) + " to " + signedPercent(c.highPercent) + "</td><td>" +
                    fixed(c.pValue, 3) + "</td></tr>\n";
        }
    body += section("Changes", n == 0 ? "<p>No change found, overall or in any scene.</p>\n" : rows + "</table>\n");
    for (const Series& series : history.series) {
        // The overall series is charted whenever it has values; any other series only when a
        // change was found in it.
        if (series.fps.empty() || (series.name != "overall" && series.changes.empty())) continue;
        Line values{series.name + " FPS", {}};
        // Results are numbered from 1 on x, oldest first.
        for (size_t i = 0; i < series.fps.size(); ++i) values.points.emplace_back(double(i + 1), series.fps[i]);
        // The median of each stretch between changes.
        Line medians{"median between changes", {}, true};
        std::vector<Marker> markers;
        size_t begin = 0;
        for (size_t c = 0; c <= series.changes.size(); ++c) {
            // A change's index is where the next stretch begins, so each stretch runs from begin
            // up to but not including end; the last stretch ends at the last value.
            const size_t end = c < series.changes.size() ? series.changes[c].index : series.fps.size();
            const double m = medianOf(std::vector<double>(series.fps.begin() + long(begin), series.fps.begin() + long(end)));
            // The median is drawn as a flat segment reaching 0.4 beyond its first and last result;
            // e.g. with 10 results and a change at index 4, the first stretch is results 1..4,
            // drawn 0.6..4.4 with its marker at 4.5, and the second is results 5..10, drawn
            // 4.6..10.4. Being one path, the segments are joined by a line between stretches.
            medians.points.emplace_back(double(begin + 1) - 0.4, m);
            medians.points.emplace_back(double(end) + 0.4, m);
            if (c < series.changes.size())
                markers.push_back({double(end) + 0.5, "result " + std::to_string(series.changes[c].firstResultId) + ", " +
                                                         signedPercent(series.changes[c].differencePercent)});
            begin = end;
        }
        // The axis comes from the values alone; the medians lie within them.
        const auto [low, high] = valueRange({values}, false);
        body += section("History: " + series.name,
                        Chart(0.5, double(series.fps.size()) + 0.5, low, high)
                            .svg({values, medians}, markers, "Stored result, oldest first", "Median FPS",
                                 "history-" + series.name));
    }
    std::string table = "<table><tr><th>Id</th><th class=\"text\">Measured at</th><th class=\"text\">Resolution</th>"
                        "<th>Runs</th><th>Overall FPS</th><th class=\"text\">Renderer</th></tr>\n";
    // Each stored result gets a figure named by its id, e.g. "result12-fps".
    for (const StoredPoint& p : history.points)
        table += "<tr><td>" + std::to_string(p.id) + "</td><td class=\"text\">" + escape(p.measuredAt) +
                 "</td><td class=\"text\">" + escape(p.resolution) + "</td><td>" + std::to_string(p.runs) + "</td><td>" +
                 figure("result" + std::to_string(p.id) + "-fps", fixed(p.overallFps, 2)) + "</td><td class=\"text\">" +
                 escape(p.renderer) + "</td></tr>\n";
    body += section("Stored results", table + "</table>\n");
    return page("History", filterText, body);
}

// An empty return from writeWholeFile is taken as success; otherwise error names the path, and the
// return value tells the caller which case occurred.
bool writeReport(const std::string& path, const std::string& html, std::string& error) {
    if (writeWholeFile(path, html).empty()) return true;
    error = "cannot write --report " + path;
    return false;
}
