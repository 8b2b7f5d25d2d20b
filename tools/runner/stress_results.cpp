/*
 * Writes a stress run's log out as a JSON result file, as CSV rows, and as a PNG or SVG plot drawn
 * with cairo, and recognises stress result files by their kind. The JSON and the plot both take
 * the summary from summarizeStress and follow the same rule: the first complete pass is the
 * warm-up, and a later complete pass whose other processes' CPU share reaches kBusyPassPercent is
 * busy. The plot stacks a frame-rate panel over one panel for each sensor group that was read.
 * StressCanvas maps seconds and values onto those panels, and fitPanel sets each panel's scale.
 * writeStressPlot draws the plot under a temporary name and renames it, so the target is either
 * complete or left untouched.
 */
#include "stress_results.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>

#include "plot.h"
#include "results.h"

namespace {

using nlohmann::json;

// NaN, a value that was not read, goes out as null.
json number(double value) { return std::isnan(value) || std::isinf(value) ? json(nullptr) : json(value); }

// Each value goes through number, so the list keeps its length and a value that was not read
// becomes null in its place.
json numbers(const std::vector<double>& values) {
    json list = json::array();
    for (double v : values) list.push_back(number(v));
    return list;
}

// Written as min and max, each null when it was not read.
json rangeJson(const StressRange& range) { return {{"min", number(range.low)}, {"max", number(range.high)}}; }

// Microseconds to seconds: 2500000 gives 2.5.
double seconds(long long us) { return double(us) / 1e6; }

// Printed with no decimals: 90 gives "90 %".
std::string printedPercent(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f %%", value);
    return text;
}

// The search starts again after the inserted text, so replacing "a" by "aa" in "a" gives "aa" and
// does not loop.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// NaN becomes an empty field, and other values keep six significant digits: 123.4567 gives
// "123.457".
std::string csvNumber(double value) {
    if (std::isnan(value)) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// NaN values are skipped. An empty list, or one with only NaN, gives NaN, which breaks the plotted
// line at that sample.
double meanOf(const std::vector<double>& values) {
    double sum = 0;
    int n = 0;
    for (double v : values)
        if (!std::isnan(v)) sum += v, ++n;
    return n > 0 ? sum / n : NAN;
}

// One panel of the plot: a value scale over the stress run's time.
struct Panel {
    // The top is smaller than the bottom in pixels, because y grows downward.
    double top, bottom;  // px
    // The value range mapped onto top..bottom; fitPanel sets it.
    double low, high;    // values
    const char* label;
};

class StressCanvas {
public:
    // The total is kept at 1 s or more, so x never divides by zero.
    StressCanvas(cairo_t* cr, PlotSize size, double totalSeconds)
        : cr_(cr), width_(size.width), total_(std::max(totalSeconds, 1.0)) {}

    // Margins in pixels; kRight leaves room for the legend to the right of the plot.
    static constexpr double kLeft = 72, kRight = 180, kTop = 44, kBottom = 46;

    // A linear map from seconds to pixels. With a width of 800 and a total of 100 s, s = 50 gives
    // 72 + 0.5 * 548 = 346.
    double x(double s) const { return kLeft + s / total_ * (width_ - kLeft - kRight); }
    // low maps to the bottom and high to the top. This divides by high - low, which fitPanel
    // widens by a margin of at least 1.
    static double y(const Panel& p, double v) {
        return p.bottom - (v - p.low) / (p.high - p.low) * (p.bottom - p.top);
    }

    void text(double px, double py, const std::string& s, double size, double alignX, bool bold = false) {
        plotText(cr_, px, py, s, size, alignX, bold);
    }

    // Draws the outline, then a tick and a number to the left of each of about five ticks. The
    // panel's label is drawn rotated at x = 16 and centred on its height.
    void frame(const Panel& p) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, 1);
        cairo_rectangle(cr_, kLeft, p.top, width_ - kLeft - kRight, p.bottom - p.top);
        cairo_stroke(cr_);
        for (double v : plotTicks(p.low, p.high, 5.0)) {
            cairo_move_to(cr_, kLeft - 5, y(p, v));
            cairo_line_to(cr_, kLeft, y(p, v));
            cairo_stroke(cr_);
            char label[32];
            std::snprintf(label, sizeof label, "%g", v);
            text(kLeft - 8, y(p, v) + 4, label, 10, 1.0);
        }
        cairo_save(cr_);
        cairo_translate(cr_, 16, (p.top + p.bottom) / 2);
        cairo_rotate(cr_, -M_PI / 2);
        text(0, 0, p.label, 11, 0.5);
        cairo_restore(cr_);
    }

    // The ticks run from 0 to the total and sit below the given bottom; the title goes 34 px below
    // it.
    void timeAxis(double bottom) {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        for (double s : plotTicks(0, total_, 5.0)) {
            cairo_move_to(cr_, x(s), bottom);
            cairo_line_to(cr_, x(s), bottom + 5);
            cairo_stroke(cr_);
            char label[32];
            std::snprintf(label, sizeof label, "%g", s);
            text(x(s), bottom + 17, label, 10, 0.5);
        }
        text((kLeft + width_ - kRight) / 2, bottom + 34, "Time since the stress run started (s)", 12, 0.5);
    }

    // A dashed line across every panel where a pass starts, with its number.
    void passBoundary(double s, const std::string& label, double top, double bottom, bool complete) {
        const double dashes[] = {4, 3};
        // A cut pass gets a reddish line, and a complete pass a grey one.
        cairo_set_source_rgb(cr_, complete ? 0.45 : 0.8, 0.45, 0.45);
        cairo_set_line_width(cr_, 0.8);
        cairo_set_dash(cr_, dashes, 2, 0);
        cairo_move_to(cr_, x(s), top);
        cairo_line_to(cr_, x(s), bottom);
        cairo_stroke(cr_);
        // The dash is cleared so that the strokes drawn after this one are solid.
        cairo_set_dash(cr_, nullptr, 0, 0);
        // Inside the plot, clear of the legend on its right: after the line, or before it where
        // the plot ends first.
        cairo_save(cr_);
        cairo_rectangle(cr_, kLeft, top, width_ - kLeft - kRight, bottom - top);
        cairo_clip(cr_);
        // When the line is at 600 px, the plot's right edge at 620 and the label 30 px wide, 603 +
        // 30 passes 620, so the label goes to the left of the line.
        if (x(s) + 3 + plotTextWidth(cr_, label, 10) <= width_ - kRight) text(x(s) + 3, top + 12, label, 10, 0.0);
        else text(x(s) - 3, top + 12, label, 10, 1.0);
        cairo_restore(cr_);
    }

    // Points (s, value); NaN values break the line.
    void series(const Panel& p, const std::vector<std::pair<double, double>>& points, PlotColour c,
                double width = 1.3, bool dashed = false) {
        const double dashes[] = {6, 4};
        // A dash count of 0 turns dashing off, so one call covers both solid and dashed lines.
        cairo_set_dash(cr_, dashes, dashed ? 2 : 0, 0);
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        cairo_set_line_width(cr_, width);
        bool drawing = false;
        for (const auto& [s, v] : points) {
            // A time or value that is not finite lifts the pen, and the next finite point starts a
            // new piece of the line.
            if (!std::isfinite(v) || !std::isfinite(s)) {
                drawing = false;
                continue;
            }
            // Out-of-range values are drawn at the panel's edge and do not spill into the panels
            // next to it.
            const double py = std::clamp(y(p, v), p.top, p.bottom);
            if (drawing) cairo_line_to(cr_, x(s), py);
            else cairo_move_to(cr_, x(s), py);
            drawing = true;
        }
        // All the pieces are stroked together with a single stroke.
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0);
    }

    // A small label ending at s, just above value, kept inside the panel.
    void textInside(const Panel& p, double s, double value, const std::string& label) {
        // The label stays at least 10 px below the panel's top, which leaves room for its height,
        // and 2 px above its bottom.
        const double py = std::clamp(y(p, value) - 4, p.top + 10, p.bottom - 2);
        // Right-aligned 3 px before s, but never so far left that it would start before kLeft.
        text(std::max(x(s) - 3, kLeft + plotTextWidth(cr_, label, 9) + 2), py, label, 9, 1.0, true);
    }

    // A check on the time axis: a triangle under the frame-rate panel and a thin line through it.
    void checkMark(double s, const Panel& p, double axis, PlotColour c, bool clean) {
        // A faint vertical line through the frame-rate panel, at half opacity.
        cairo_set_source_rgba(cr_, c.r, c.g, c.b, 0.5);
        cairo_set_line_width(cr_, 1);
        cairo_move_to(cr_, x(s), p.top);
        cairo_line_to(cr_, x(s), p.bottom);
        cairo_stroke(cr_);
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        // Triangles at the panel's bottom and on the time axis: filled when the check was clean,
        // outlined when it was not.
        for (double py : {p.bottom, axis}) {
            cairo_move_to(cr_, x(s), py - 7);
            cairo_line_to(cr_, x(s) - 5, py + 1);
            cairo_line_to(cr_, x(s) + 5, py + 1);
            cairo_close_path(cr_);
            if (clean) cairo_fill(cr_);
            else cairo_stroke(cr_);
        }
    }

    // Entries go in the right margin, 14 px apart, one row each.
    void legend(const Panel& p, int row, const std::string& label, PlotColour c) {
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        text(width_ - kRight + 8, p.top + 14 + 14 * row, label, 10, 0.0, true);
    }

private:
    cairo_t* cr_;
    double width_, total_;
};

// A panel's scale from its series' values, with a margin; 0..1 when there are none.
void fitPanel(Panel& p, const std::vector<std::vector<std::pair<double, double>>>& lines, bool fromZero) {
    // Only finite values count; NaN gaps do not affect the scale.
    StressRange range;
    for (const auto& line : lines)
        for (const auto& point : line)
            if (std::isfinite(point.second)) range.add(point.second);
    if (range.empty()) {
        p.low = 0, p.high = 1;
        return;
    }
    // Beside a huge value a margin of 1 is lost to rounding: a millionth of it at least.
    const double margin = std::max({1.0, (range.high - range.low) * 0.1, std::abs(range.high) * 1e-6,
                                    std::abs(range.low) * 1e-6});
    // The low end is floored but the high end is not, so the bottom tick lands on a whole number.
    p.low = fromZero ? 0.0 : std::floor(range.low - margin);
    p.high = range.high + margin;
}

}  // namespace

// The summary is computed once and feeds the summary object.
std::string formatStressJson(const StressLog& log, const MachineInfo& machine) {
    const StressSummary s = summarizeStress(log);
    json passes = json::array();
    bool warmUpSeen = false;
    for (const StressPass& p : log.passes) {
        std::vector<double> scenes(p.sceneFps, p.sceneFps + kSceneCount);
        const double others = passOthersPercent(log, p);
        // Only the first complete pass is the warm-up, and a cut pass before it does not count as
        // one.
        const bool warmUp = p.complete && !warmUpSeen;
        warmUpSeen = warmUpSeen || p.complete;
        passes.push_back({{"number", p.number}, {"start_s", seconds(p.startUs)}, {"end_s", seconds(p.endUs)},
                          {"complete", p.complete}, {"warm_up", warmUp},
                          {"others_cpu_percent", number(others)},
                          {"busy", p.complete && !warmUp && others >= kBusyPassPercent},
                          {"frames", p.frames}, {"average_fps", number(p.averageFps)},
                          {"one_percent_low_fps", number(p.onePercentLowFps)},
                          {"point_one_percent_low_fps", number(p.pointOnePercentLowFps)},
                          {"longest_frame_ms", number(p.longestFrameMs)}, {"scene_fps", numbers(scenes)},
                          {"frame_rate_window_s", kStressRateWindowSeconds}, {"frame_rate", numbers(p.rate)}});
    }
    // One entry for each sensor sample, with NaN readings written as null.
    json samples = json::array();
    for (const StressSample& m : log.samples)
        samples.push_back({{"t_s", seconds(m.us)}, {"gpu_temperature_c", number(m.gpuTemperatureC)},
                           {"gpu_power_w", number(m.gpuPowerW)}, {"gpu_fan_rpm", number(m.gpuFanRpm)},
                           {"gpu_clock_mhz", number(m.gpuClockMhz)}, {"cpu_temperature_c", number(m.cpuTemperatureC)},
                           {"core_mhz", numbers(m.coreMhz)}});
    json checks = json::array();
    for (const StressCheck& c : log.checks)
        checks.push_back({{"after_pass", c.afterPass}, {"t_s", seconds(c.us)}, {"moments", c.moments},
                          {"changed_since_first", c.changed},
                          {"off_software", c.offReference < 0 ? json(nullptr) : json(c.offReference)}});
    json artifacts = json::array();
    for (const StressArtifact& a : log.artifacts)
        artifacts.push_back({{"after_pass", a.afterPass}, {"t_s", seconds(a.us)}, {"scene", a.scene},
                             {"run_time_ms", a.runTimeMs}, {"against", a.against}, {"psnr_db", number(a.psnrDb)},
                             {"off_share", number(a.offShare)}});
    json loads = json::array();
    for (const StressLoad& l : log.loads)
        loads.push_back({{"t_s", seconds(l.us)}, {"others_percent", number(l.othersPercent)},
                         {"own_percent", number(l.ownPercent)}});
    json refused = json::array();
    for (const auto& [sensor, value] : log.refused) refused.push_back({{"sensor", sensor}, {"value", number(value)}});
    json busy = json::array();
    // The pass numbers and the shares are paired by index, so the two lists are read as being of
    // equal length.
    for (size_t i = 0; i < s.busyPasses.size(); ++i)
        busy.push_back({{"pass", s.busyPasses[i]}, {"others_cpu_percent", number(s.busyOthersPercent[i])}});
    std::vector<double> sceneStability(s.sceneStabilityPercent, s.sceneStabilityPercent + kSceneCount);
    json memory = json::array();
    for (const auto& [us, kib] : log.memory) memory.push_back({{"t_s", seconds(us)}, {"resident_kib", kib}});
    // Pass numbers of 0 or less, and a stability that was not judged, become null.
    const json out = {
        {"schema_version", kResultsSchemaVersion},
        {"kind", kStressResultsKind},
        {"machine",
         {{"renderer", log.renderer}, {"cpu_model", machine.cpuModel}, {"cpu_cores", machine.cpuCores},
          {"kernel", machine.kernel}, {"sensors", log.sensors}, {"missing_sensors", log.missing}}},
        {"size", std::to_string(log.width) + "x" + std::to_string(log.height)},
        {"duration_s", double(log.durationMs) / 1000.0},
        {"summary",
         {{"result", stressFailed(s) ? "fail" : "pass"}, {"reason", stressVerdictReason(s)},
          {"complete_passes", s.completePasses}, {"last_pass_cut_short", s.partialPass},
          {"warm_up_pass", s.completePasses >= 1 ? json(1) : json(nullptr)}, {"warm_up_fps", number(s.warmUpFps)},
          {"judged_passes", s.judgedPasses}, {"busy_passes", busy}, {"busy_mark_percent", kBusyPassPercent},
          {"stability_percent", number(s.stabilityPercent)}, {"pass_mark_percent", kStabilityPassMarkPercent},
          {"stable", stabilityJudged(s) ? json(stable(s)) : json(nullptr)},
          {"worst_pass", s.worstPass > 0 ? json(s.worstPass) : json(nullptr)},
          {"best_pass", s.bestPass > 0 ? json(s.bestPass) : json(nullptr)},
          {"scene_stability_percent", numbers(sceneStability)},
          {"least_stable_scene", s.leastStableScene > 0 ? json(s.leastStableScene) : json(nullptr)},
          {"highest_others_cpu_percent", number(s.highestOthersPercent)},
          {"trend_percent", number(s.trendPercent)}, {"checks", s.checks}, {"artifacts", s.artifacts},
          {"gpu_temperature_c", rangeJson(s.gpuTemperatureC)}, {"gpu_power_w", rangeJson(s.gpuPowerW)},
          {"gpu_fan_rpm", rangeJson(s.gpuFanRpm)}, {"gpu_clock_mhz", rangeJson(s.gpuClockMhz)},
          {"cpu_temperature_c", rangeJson(s.cpuTemperatureC)}, {"core_mhz", rangeJson(s.coreMhz)},
          {"ended", s.endReason}, {"seconds", seconds(std::max(0LL, log.endUs))},
          {"log_last_line_cut", log.cutLastLine}, {"refused_values", refused}}},
        {"passes", passes},
        {"checks", checks},
        {"artifacts", artifacts},
        {"samples", samples},
        {"loads", loads},
        {"memory", memory},
    };
    // Text from the machine (a driver's name, the renderer) may hold any byte: what is not
    // UTF-8 becomes U+FFFD rather than an exception.
    return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

// Each row has the 15 columns of the header. A pass row leaves the six sensor columns empty, and a
// sample row leaves the seven pass columns after t_s empty.
std::string formatStressCsv(const StressLog& log) {
    std::string text =
        "row,t_s,pass,complete,frames,average_fps,one_percent_low_fps,point_one_percent_low_fps,longest_frame_ms,"
        "gpu_temperature_c,gpu_power_w,gpu_fan_rpm,gpu_clock_mhz,cpu_temperature_c,core_mhz\n";
    for (const StressPass& p : log.passes)
        text += "pass," + csvNumber(seconds(p.startUs)) + "," + std::to_string(p.number) + "," +
                (p.complete ? "yes" : "no") + "," + std::to_string(p.frames) + "," + csvNumber(p.averageFps) + "," +
                csvNumber(p.onePercentLowFps) + "," + csvNumber(p.pointOnePercentLowFps) + "," +
                csvNumber(p.longestFrameMs) + ",,,,,,\n";
    for (const StressSample& m : log.samples) {
        std::string cores;
        // The core clocks share one field, separated by spaces. A NaN clock is written as "nan" so
        // that each core keeps its position, where other fields would go empty.
        for (double mhz : m.coreMhz) cores += (cores.empty() ? "" : " ") + (std::isnan(mhz) ? "nan" : csvNumber(mhz));
        text += "sample," + csvNumber(seconds(m.us)) + ",,,,,,,," + csvNumber(m.gpuTemperatureC) + "," +
                csvNumber(m.gpuPowerW) + "," + csvNumber(m.gpuFanRpm) + "," + csvNumber(m.gpuClockMhz) + "," +
                csvNumber(m.cpuTemperatureC) + "," + cores + "\n";
    }
    return text;
}

static bool drawStressPlot(const std::string& path, const StressLog& log, PlotSize size, bool svg, std::string& error) {
    const StressSummary summary = summarizeStress(log);
    // The total covers the log's end, every pass's end and every check, so no mark falls off the
    // axis.
    double total = seconds(std::max(0LL, log.endUs));
    for (const StressPass& p : log.passes) total = std::max(total, seconds(p.endUs));
    for (const StressCheck& c : log.checks) total = std::max(total, seconds(c.us));

    using Line = std::vector<std::pair<double, double>>;
    // Each pass's windows on the run's time axis, a gap between passes.
    Line rate;
    // Each window is placed at its centre: with 1 s windows, a pass starting at 10 s has its first
    // point at 10.5 s.
    for (const StressPass& p : log.passes) {
        for (size_t i = 0; i < p.rate.size(); ++i)
            rate.emplace_back(seconds(p.startUs) + (double(i) + 0.5) * kStressRateWindowSeconds, p.rate[i]);
        // A NaN at each pass's end lifts the pen, so consecutive passes are not joined.
        rate.emplace_back(seconds(p.endUs), NAN);
    }
    const auto sampled = [&](const std::function<double(const StressSample&)>& value) {
        Line line;
        for (const StressSample& m : log.samples) line.emplace_back(seconds(m.us), value(m));
        return line;
    };
    const Line gpuTemperature = sampled([](const StressSample& m) { return m.gpuTemperatureC; });
    const Line cpuTemperature = sampled([](const StressSample& m) { return m.cpuTemperatureC; });
    const Line gpuClock = sampled([](const StressSample& m) { return m.gpuClockMhz; });
    const Line coreClock = sampled([](const StressSample& m) { return meanOf(m.coreMhz); });
    Line others;
    for (const StressLoad& l : log.loads) others.emplace_back(seconds(l.us), l.othersPercent);
    // A line counts as read when any of its points is finite.
    const auto read = [](const Line& line) {
        return std::any_of(line.begin(), line.end(), [](const auto& p) { return std::isfinite(p.second); });
    };

    const PlotColour blue = kPlotColours[0], orange = kPlotColours[1], green = kPlotColours[2], purple = kPlotColours[3],
                     grey = kPlotColours[7];
    // A SensorLine holds a reference to its Line, which lives in this function until the drawing
    // is done.
    struct SensorLine {
        const Line& line;
        const char* name;
        PlotColour colour;
        const char* fullName;  // for the line naming what was not read
    };
    struct SensorPanel {
        const char* label;
        std::vector<SensorLine> lines;
        bool fromZero;
    };
    // Panels only for what was read; what was not is named once under the plot.
    const SensorPanel sensorPanels[] = {
        {"Others' CPU (%)", {{others, "other processes", grey, "other processes' CPU share"}}, true},
        {"Temperature (C)",
         {{gpuTemperature, "GPU", orange, "GPU temperature"}, {cpuTemperature, "CPU package", purple, "CPU temperature"}},
         false},
        {"Clock (MHz)", {{gpuClock, "GPU", orange, "GPU clock"}, {coreClock, "CPU cores, mean", green, "core clocks"}},
         false},
    };
    // shown lists only the panels with at least one line that was read. notRead names every line
    // that was not read, even inside a panel that is shown.
    std::vector<const SensorPanel*> shown;
    std::string notRead;
    for (const SensorPanel& panel : sensorPanels) {
        bool any = false;
        for (const SensorLine& l : panel.lines) {
            if (read(l.line)) any = true;
            else notRead += std::string(notRead.empty() ? "" : ", ") + l.fullName;
        }
        if (any) shown.push_back(&panel);
    }

    // For a height of 600, plotBottom is 600 - 46 - 16 = 538. With three sensor panels, height =
    // 538 - 44 - 36 = 458, which gives the frame rate 229 and each sensor panel about 76.
    const double plotTop = StressCanvas::kTop, plotBottom = size.height - StressCanvas::kBottom - 16;
    const double gap = 12, height = plotBottom - plotTop - gap * double(shown.size());
    // The frame rate takes half, or all when no sensor was read; the sensors share the rest.
    const double fpsHeight = shown.empty() ? height : height * 0.5;
    Panel fps{plotTop, plotTop + fpsHeight, 0, 1, "Frame rate (frames/s)"};
    // The frame rate is always scaled from 0.
    fitPanel(fps, {rate}, true);
    std::vector<Panel> panels;
    double top = fps.bottom + gap;
    for (const SensorPanel* sp : shown) {
        Panel p{top, top + (height - fpsHeight) / double(shown.size()), 0, 1, sp->label};
        std::vector<Line> lines;
        for (const SensorLine& l : sp->lines) lines.push_back(l.line);
        fitPanel(p, lines, sp->fromZero);
        panels.push_back(p);
        top = p.bottom + gap;
    }

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = startPlot(path, size, svg, surface);
    StressCanvas canvas(cr, size, total);

    // Scene bands inside each pass: what swings with the scene is the film, not instability.
    for (const StressPass& p : log.passes) {
        double start = seconds(p.startUs);
        for (int i = 0; i < kSceneCount; ++i) {
            const double end = std::min(seconds(p.startUs) + kSceneEndMs[i] / 1000.0, seconds(p.endUs));
            if (end <= start) break;
            const double x0 = canvas.x(start), x1 = canvas.x(end);
            // Alternating shades tell neighbouring scenes apart.
            if (i % 2 == 0) cairo_set_source_rgb(cr, 0.92, 0.93, 0.96);
            else cairo_set_source_rgb(cr, 0.97, 0.97, 0.99);
            cairo_rectangle(cr, x0, fps.top, x1 - x0, fps.bottom - fps.top);
            cairo_fill(cr);
            // A scene number is drawn only when its band is at least 10 px wide.
            if (x1 - x0 >= 10) {
                cairo_set_source_rgb(cr, 0.45, 0.45, 0.52);
                canvas.text((x0 + x1) / 2, fps.bottom - 4, std::to_string(i + 1), 8, 0.5);
            }
            start = end;
        }
    }
    // The frames are drawn after the bands so that the outlines lie on top.
    canvas.frame(fps);
    for (const Panel& p : panels) canvas.frame(p);
    canvas.timeAxis(plotBottom);

    // Each pass: its start, its number and what it counts for.
    bool warmUpSeen = false;
    for (const StressPass& p : log.passes) {
        const double others = passOthersPercent(log, p);
        const bool warmUp = p.complete && !warmUpSeen;
        warmUpSeen = warmUpSeen || p.complete;
        std::string label = "pass " + std::to_string(p.number);
        // Only one tag is shown, in this order: cut, then warm-up, then busy.
        if (!p.complete) label += " (cut)";
        else if (warmUp) label += " (warm-up)";
        else if (others >= kBusyPassPercent) label += " (busy)";
        canvas.passBoundary(seconds(p.startUs), label, plotTop, plotBottom, p.complete);
    }
    canvas.series(fps, rate, blue);
    // Each complete pass's average, the figure the verdict compares.
    const PlotColour dark{0.1, 0.1, 0.1}, red{0.80, 0.10, 0.10}, okGreen{0.10, 0.55, 0.20};
    for (const StressPass& p : log.passes) {
        if (!p.complete || !std::isfinite(p.averageFps)) continue;
        const Line average = {{seconds(p.startUs), p.averageFps}, {seconds(p.endUs), p.averageFps}};
        canvas.series(fps, average, dark, 2.2);
        char value[32];
        std::snprintf(value, sizeof value, "%.1f", p.averageFps);
        cairo_set_source_rgb(cr, dark.r, dark.g, dark.b);
        canvas.textInside(fps, seconds(p.endUs), p.averageFps, value);
    }
    // The pass mark under the best judged pass: a judged pass below it fails the run.
    const bool marked = summary.judgedPasses >= 2 && std::isfinite(summary.bestFps);
    if (marked) {
        // A best of 100 frames/s with a pass mark of 90 % gives a mark at 90.
        const double mark = summary.bestFps * kStabilityPassMarkPercent / 100.0;
        // From the first judged pass on: the warm-up is not held to it.
        double from = 0;
        int complete = 0;
        for (const StressPass& p : log.passes)
            if (p.complete && ++complete == 2) from = seconds(p.startUs);
        canvas.series(fps, {{from, mark}, {total, mark}}, red, 1.2, true);
    }
    // Each check on the time axis: green when every moment was as before, red with artifacts.
    for (const StressCheck& c : log.checks) {
        // A check is clean when nothing changed and no moment was off the reference; a negative
        // offReference counts as clean.
        const bool clean = c.changed <= 0 && c.offReference <= 0;
        canvas.checkMark(seconds(c.us), fps, plotBottom, clean ? okGreen : red, clean);
    }
    int row = 0;
    canvas.legend(fps, row++, "frame rate, 1 s windows", blue);
    canvas.legend(fps, row++, "pass average", dark);
    if (marked) canvas.legend(fps, row++, "pass mark, " + printedPercent(kStabilityPassMarkPercent) + " of best", red);
    canvas.legend(fps, row++, "check: as before", okGreen);
    canvas.legend(fps, row++, "check: artifact", red);
    // row + 1 leaves an empty row before the bands entry.
    canvas.legend(fps, row + 1, "bands: scenes 1-9", {0.45, 0.45, 0.52});

    // panels[i] was built from shown[i], so the two run in step.
    for (size_t i = 0; i < shown.size(); ++i) {
        int r = 0;
        for (const SensorLine& l : shown[i]->lines) {
            // An unread line in a panel that is shown is skipped and takes no row of the legend.
            if (!read(l.line)) continue;
            canvas.series(panels[i], l.line, l.colour);
            canvas.legend(panels[i], r++, l.name, l.colour);
        }
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    char title[256];
    // A long renderer name is cut short to fit the 256-byte title.
    std::snprintf(title, sizeof title, "Stress run, %d x %d, %s", log.width, log.height, log.renderer.c_str());
    canvas.text(StressCanvas::kLeft, 26, title, 14, 0.0, true);
    const bool failed = stressFailed(summary);
    const PlotColour verdictColour = failed ? red : okGreen;
    cairo_set_source_rgb(cr, verdictColour.r, verdictColour.g, verdictColour.b);
    canvas.text(size.width - 12, 26, failed ? "Result: FAIL" : "Result: PASS", 14, 1.0, true);
    if (!notRead.empty()) {
        cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
        canvas.text(StressCanvas::kLeft, size.height - 8, "Not read on this machine: " + notRead, 10, 0.0);
    }
    return finishPlot(cr, surface, path, svg, error);
}

bool writeStressPlot(const std::string& path, const StressLog& log, PlotSize size, std::string& error) {
    bool svg = false;
    // checkPlotTarget decides from the path whether the plot is drawn as SVG.
    if (!checkPlotTarget(path, size, svg, error)) return false;
    // Whole or not at all: drawn under a temporary name, then renamed.
    const std::string temp = path + ".part-" + std::to_string(getpid());
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // SIGXFSZ is ignored while drawing, so going over a file-size limit ends in a write error and
    // does not kill the process. The previous handler is restored afterwards.
    sigaction(SIGXFSZ, &ignore, &previous);
    bool written = false;
    try {
        written = drawStressPlot(temp, log, size, svg, error);
        if (written && std::rename(temp.c_str(), path.c_str()) != 0) {
            error = "cannot write the plot " + path + ": " + std::strerror(errno);
            written = false;
        }
    } catch (const std::exception& failure) {
        // After an exception, written stays false and the temporary file is removed.
        error = "cannot draw the plot " + path + ": " + failure.what();
    }
    if (!written) std::remove(temp.c_str());
    sigaction(SIGXFSZ, &previous, nullptr);
    // Messages name the target path, not the temporary one.
    if (!written) error = replaceAll(error, temp, path);
    return written;
}

bool isStressResults(const std::string& text) {
    // Parsing without exceptions turns bad text into a value that is not an object, so the
    // function returns false.
    const json parsed = json::parse(text, nullptr, false);
    // Any text comes here: a "kind" that is not a text is simply not a stress run's.
    if (!parsed.is_object() || !parsed.contains("kind") || !parsed["kind"].is_string()) return false;
    return parsed["kind"].get<std::string>() == kStressResultsKind;
}
