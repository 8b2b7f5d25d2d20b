/*
 * Draws the frame rate over the film as a PNG or SVG with cairo. writeFramePlot checks the target
 * first, turns each run's frames into a windowed frame-rate series, and pools all runs' frame
 * times for the average and 1 % low marks. It then picks one vertical scale above every value.
 * startPlot makes a white surface, Canvas draws scene bands, axes, the series and the marks, then
 * the title and legend go on, and finishPlot writes the file and releases the surface. plotText
 * measures text before drawing it so that it can be aligned, and plotTicks gives the rounded tick
 * values.
 */
#include "plot.h"

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "contract/frame_stats.h"

namespace {

// The horizontal axis always spans 0 to this many seconds, whatever the runs' own lengths.
constexpr double kFilmSeconds = kFilmLengthMs / 1000.0;
// The left margin holds the frame-rate labels and the rotated axis title, the top margin the title
// and legend, and the bottom margin the seconds labels and the axis title.
constexpr double kLeft = 72, kRight = 24, kTop = 44, kBottom = 58;  // margins

// Borrows cr without owning it; maxFps is fixed at construction, so bands, axes, series and marks
// all share one scale.
class Canvas {
public:
    Canvas(cairo_t* cr, PlotSize size, double maxFps)
        : cr_(cr), width_(size.width), height_(size.height), maxFps_(maxFps) {}

    // Linear map into the width between the margins: at 1200 wide that span is 1104, so half the
    // film lands at 72 + 552 = 624.
    double x(double seconds) const { return kLeft + seconds / kFilmSeconds * (width_ - kLeft - kRight); }
    // Cairo's y grows downward, so 0 frames/s sits on the bottom margin and maxFps on the top one:
    // at height 600, maxFps 100 and 50 frames/s, 542 - 249 = 293.
    double y(double fps) const { return height_ - kBottom - fps / maxFps_ * (height_ - kTop - kBottom); }

    void text(double px, double py, const std::string& s, double size, double alignX, bool bold = false) {
        plotText(cr_, px, py, s, size, alignX, bold);
    }

    // Each band runs from the previous scene's end to this scene's end, with shades alternating,
    // and is numbered from 1 near its top.
    void sceneBands() {
        double start = 0.0;
        for (int i = 0; i < kSceneCount; ++i) {
            const double end = double(kSceneEndMs[i]) / 1000.0;
            if (i % 2 == 0) cairo_set_source_rgb(cr_, 0.93, 0.94, 0.96);
            else cairo_set_source_rgb(cr_, 0.98, 0.98, 0.99);
            cairo_rectangle(cr_, x(start), kTop, x(end) - x(start), height_ - kTop - kBottom);
            cairo_fill(cr_);
            cairo_set_source_rgb(cr_, 0.35, 0.35, 0.40);
            text((x(start) + x(end)) / 2, kTop + 14, std::to_string(i + 1), 11, 0.5);
            start = end;
        }
    }

    void axes() {
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_line_width(cr_, 1);
        cairo_move_to(cr_, kLeft, kTop);
        cairo_line_to(cr_, kLeft, height_ - kBottom);
        cairo_line_to(cr_, width_ - kRight, height_ - kBottom);
        cairo_stroke(cr_);
        // A tick every 10 s; the small allowance keeps the tick at the film's end when floating
        // rounding nudges the sum past it.
        for (double s = 0; s <= kFilmSeconds + 1e-9; s += 10) {
            cairo_move_to(cr_, x(s), height_ - kBottom);
            cairo_line_to(cr_, x(s), height_ - kBottom + 5);
            cairo_stroke(cr_);
            text(x(s), height_ - kBottom + 18, std::to_string(int(s)), 11, 0.5);
        }
        // Right-aligned 8 units left of the axis; %g prints 20 rather than 20.000000.
        for (double f : plotTicks(0, maxFps_, 6.0)) {
            cairo_move_to(cr_, kLeft - 5, y(f));
            cairo_line_to(cr_, kLeft, y(f));
            cairo_stroke(cr_);
            char label[32];
            std::snprintf(label, sizeof label, "%g", f);
            text(kLeft - 8, y(f) + 4, label, 11, 1.0);
        }
        text((kLeft + width_ - kRight) / 2, height_ - 14, "Film time (s); bands: scenes 1 to 9", 12, 0.5);
        // The translation and rotation are saved and restored so that only this title is turned;
        // at -90° it reads upward, centred on the plot's height.
        cairo_save(cr_);
        cairo_translate(cr_, 18, (kTop + height_ - kBottom) / 2);
        cairo_rotate(cr_, -M_PI / 2);
        text(0, 0, "Frame rate (frames/s)", 12, 0.5);
        cairo_restore(cr_);
    }

    void series(const std::vector<std::pair<double, double>>& points, PlotColour c) {
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        cairo_set_line_width(cr_, 1.4);
        for (size_t i = 0; i < points.size(); ++i) {
            // Seconds are clamped to the film's length so that a window past its end cannot draw
            // into the right margin.
            const double px = x(std::min(points[i].first, kFilmSeconds)), py = y(points[i].second);
            if (i == 0) cairo_move_to(cr_, px, py);
            else cairo_line_to(cr_, px, py);
        }
        cairo_stroke(cr_);
    }

    void mark(double fps, const std::string& label, PlotColour c, bool labelLeft) {
        const double dashes[] = {6, 4};
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        cairo_set_line_width(cr_, 1.2);
        cairo_set_dash(cr_, dashes, 2, 0);
        cairo_move_to(cr_, kLeft, y(fps));
        cairo_line_to(cr_, width_ - kRight, y(fps));
        cairo_stroke(cr_);
        // The dash is cleared right after the stroke so that every later line is solid again.
        cairo_set_dash(cr_, nullptr, 0, 0);
        // On a light box, so that the runs' lines do not cross the words.
        cairo_select_font_face(cr_, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr_, 11);
        cairo_text_extents_t extents;
        cairo_text_extents(cr_, label.c_str(), &extents);
        // The width is measured in the same bold 11 font that plotText uses, so the box and the
        // right-aligned text match.
        const double left = labelLeft ? kLeft + 4 : width_ - kRight - 4 - extents.x_advance;
        cairo_set_source_rgba(cr_, 1, 1, 1, 0.85);
        // The box is 15 high, with its bottom 2 above the line, so the text's baseline sits 5
        // above the dashed line.
        cairo_rectangle(cr_, left - 2, y(fps) - 17, extents.x_advance + 4, 15);
        cairo_fill(cr_);
        cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        text(left, y(fps) - 5, label, 11, 0.0, true);
    }

private:
    cairo_t* cr_;
    double width_, height_, maxFps_;
};

bool endsWith(const std::string& text, const std::string& end) {
    // The size check comes first so that compare never starts before the string's beginning.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

bool writeFramePlot(const std::string& path, const std::string& title, const std::vector<PlotRun>& runs,
                    PlotSize size, std::string& error) {
    bool svg = false;
    // Returns before any surface exists, so a bad name or size leaves no file behind.
    if (!checkPlotTarget(path, size, svg, error)) return false;

    std::vector<std::vector<std::pair<double, double>>> lines;
    double top = 0.0;
    for (const PlotRun& run : runs) {
        lines.push_back(frameRateSeries(run.frames, kPlotWindowSeconds));
        // top is the highest windowed rate over all runs.
        for (const auto& point : lines.back()) top = std::max(top, point.second);
    }
    // The pooled frames of all runs give the marked figures: the average frame rate over
    // their time (where the plotted windows average out), and the 1 % low.
    std::vector<double> times;
    // Each run's last stamp is taken as its length, so averageFps is all frames over all time:
    // runs of 3000 and 1500 frames, each 60 s long, give 4500 / 120 = 37.5.
    double frameCount = 0.0, seconds = 0.0;
    for (const PlotRun& run : runs) {
        const std::vector<double> t = frameTimesMs(run.frames);
        times.insert(times.end(), t.begin(), t.end());
        frameCount += double(run.frames.size());
        if (!run.frames.empty()) seconds += double(run.frames.back().microseconds) / 1e6;
    }
    std::sort(times.begin(), times.end());
    const double averageFps = seconds > 0.0 ? frameCount / seconds : 0.0;
    // The 99th percentile of the pooled frame times, in ms; its reciprocal is the 1 % low, so 25
    // ms gives 40 frames/s.
    const double lowMs = percentileOfSorted(times, 99.0);
    // Room above the highest line and the average mark.
    const double maxFps = std::max(top, averageFps) * 1.12 + 1.0;

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = startPlot(path, size, svg, surface);
    // With no frames, maxFps is 0 × 1.12 + 1 = 1, so y never divides by zero; a top of 60 gives
    // 68.2.
    Canvas canvas(cr, size, maxFps);
    canvas.sceneBands();
    canvas.axes();
    for (size_t i = 0; i < lines.size(); ++i)
        canvas.series(lines[i], kPlotColours[i % (sizeof kPlotColours / sizeof kPlotColours[0])]);
    char label[64];
    // Each mark is skipped when there is nothing to base it on, which also keeps 1000 / lowMs from
    // dividing by zero.
    if (averageFps > 0.0) {
        std::snprintf(label, sizeof label, "average %.1f frames/s", averageFps);
        canvas.mark(averageFps, label, {0.1, 0.1, 0.1}, false);
    }
    if (lowMs > 0.0) {
        std::snprintf(label, sizeof label, "1 %% low %.1f frames/s", 1000.0 / lowMs);
        canvas.mark(1000.0 / lowMs, label, {0.75, 0.1, 0.1}, true);
    }
    // Canvas text takes the current source colour, so the title is set to black here.
    cairo_set_source_rgb(cr, 0, 0, 0);
    canvas.text(kLeft, 26, title, 14, 0.0, true);
    // Legend: one coloured label per run, right-aligned on the title's line.
    double legendX = size.width - kRight;
    // Walks from the last run back to the first, moving left, so the last label ends at the right
    // margin and the labels read in run order.
    for (size_t i = runs.size(); i-- > 0;) {
        const PlotColour c = kPlotColours[i % (sizeof kPlotColours / sizeof kPlotColours[0])];
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_text_extents_t extents;
        cairo_set_font_size(cr, 11);
        cairo_text_extents(cr, runs[i].label.c_str(), &extents);
        canvas.text(legendX, 26, runs[i].label, 11, 1.0);
        // The next label ends 14 units left of where this one starts.
        legendX -= extents.x_advance + 14;
    }
    return finishPlot(cr, surface, path, svg, error);
}

bool checkPlotTarget(const std::string& path, PlotSize size, bool& svg, std::string& error) {
    if (size.width < 200 || size.height < 150) {
        error = "the plot needs at least 200 x 150";
        return false;
    }
    // Compares case-sensitively, so a name ending in .PNG is refused.
    svg = endsWith(path, ".svg");
    if (!svg && !endsWith(path, ".png")) {
        error = "the plot's name " + path + " ends neither in .png nor in .svg";
        return false;
    }
    return true;
}

cairo_t* startPlot(const std::string& path, PlotSize size, bool svg, cairo_surface_t*& surface) {
    // An SVG surface writes to path as it is drawn; a PNG is drawn in memory and only written by
    // finishPlot, which the caller must reach with this cr and surface.
    surface = svg ? cairo_svg_surface_create(path.c_str(), size.width, size.height)
                  : cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    // The white paint gives both formats the same background.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return cr;
}

double plotTickStep(double range, double ticks) {
    // The floor on range keeps log10 finite for a zero range. For example, range 100 over 6 ticks
    // gives raw 16.7 and magnitude 10; 10 is too small and 20 fits, so the step is 20.
    const double raw = std::max(range, 1e-6) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (raw <= m * magnitude) return m * magnitude;
    return 10.0 * magnitude;
}

std::vector<double> plotTicks(double low, double high, double ticks) {
    std::vector<double> values;
    const double step = plotTickStep(high - low, ticks);
    // An infinite or NaN bound makes the step non-finite, and an empty list is returned.
    if (!std::isfinite(low) || !std::isfinite(high) || !std::isfinite(step) || step <= 0) return values;
    // Counted, not added up: each value from its index, so rounding cannot stall the loop.
    const double first = std::ceil(low / step);
    for (int i = 0; i < kMaxPlotTicks; ++i) {
        const double v = (first + i) * step;
        // The tolerance lets a tick that falls exactly on high survive rounding in (first + i) *
        // step.
        if (v > high + step * 1e-9) break;
        values.push_back(v);
    }
    return values;
}

bool finishPlot(cairo_t* cr, cairo_surface_t* surface, const std::string& path, bool svg, std::string& error) {
    // The context goes first, so all drawing is flushed into the surface before its status is
    // read.
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_status_t status = cairo_surface_status(surface);
    // The PNG is written only from a healthy surface; the first failing status is the one
    // reported.
    if (status == CAIRO_STATUS_SUCCESS && !svg) status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_finish(surface);
    // Finishing is what completes an SVG's writing, so the status is read again to catch errors in
    // that write.
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    // The surface is destroyed on every path, success or not.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write the plot " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

double plotTextWidth(cairo_t* cr, const std::string& text, double size, bool bold) {
    // Leaves this face and size selected on cr as a side effect, and plotText then draws in them.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void plotText(cairo_t* cr, double x, double y, const std::string& text, double size, double alignX, bool bold) {
    // alignX scales the measured advance: 0 leaves the start at x, 0.5 centres the text and 1 ends
    // it at x.
    cairo_move_to(cr, x - alignX * plotTextWidth(cr, text, size, bold), y);
    cairo_show_text(cr, text.c_str());
}
