#pragma once
// The frame rate over the film as a picture: one line per run, the nine scenes as labelled
// bands, the median and 1 % low frame rates marked.
#include <cairo.h>

#include <string>
#include <vector>

#include "contract/frame_log_file.h"

struct PlotRun {
    std::string label;
    std::vector<FrameStamp> frames;
};

struct PlotSize {
    int width = 1200, height = 600;  // px (PNG) or pt (SVG)
};

// Width of the windows the frame rate is averaged over, s.
constexpr double kPlotWindowSeconds = 0.5;

// PNG or SVG by the name's extension. On failure returns false with the reason in error.
bool writeFramePlot(const std::string& path, const std::string& title, const std::vector<PlotRun>& runs,
                    PlotSize size, std::string& error);

// Whether a plot can be drawn to path at size: at least 200 x 150, named .png or .svg (svg
// tells which). On failure returns false with the reason in error.
bool checkPlotTarget(const std::string& path, PlotSize size, bool& svg, std::string& error);
// The surface for a checked path (white) and its context.
cairo_t* startPlot(const std::string& path, PlotSize size, bool svg, cairo_surface_t*& surface);

// Ends a plot's drawing: destroys cr, writes the PNG (an SVG surface writes itself as it
// finishes) and destroys the surface. On failure returns false with the reason in error.
bool finishPlot(cairo_t* cr, cairo_surface_t* surface, const std::string& path, bool svg, std::string& error);

struct PlotColour {
    double r, g, b;
};
// The plots' line colours in turn: blue, orange, green, purple, then four more.
inline constexpr PlotColour kPlotColours[] = {{0.12, 0.40, 0.75}, {0.85, 0.33, 0.10}, {0.20, 0.60, 0.25},
                                              {0.55, 0.25, 0.65}, {0.75, 0.60, 0.05}, {0.10, 0.60, 0.65},
                                              {0.60, 0.30, 0.20}, {0.40, 0.40, 0.40}};

// Text in DejaVu Sans at size (px or pt) with its baseline at y; alignX 0 puts its start at
// x, 0.5 its middle, 1 its end.
void plotText(cairo_t* cr, double x, double y, const std::string& text, double size, double alignX,
              bool bold = false);
// The width of text set as plotText sets it, px.
double plotTextWidth(cairo_t* cr, const std::string& text, double size, bool bold = false);
// A round step (1, 2 or 5 times a power of ten) giving about ticks ticks over range.
double plotTickStep(double range, double ticks);
// The values at which an axis from low to high gets its ticks, about ticks of them at that
// step: never more than kMaxPlotTicks, whatever the range (a huge value makes the step
// vanish beside it), none for a range that is not finite.
constexpr int kMaxPlotTicks = 50;
std::vector<double> plotTicks(double low, double high, double ticks);
