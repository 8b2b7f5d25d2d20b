#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/bmp.h"

// Colour and compositing helpers shared by the picture generators: a float canvas with
// straight alpha, and the bridge between it and cairo (shapes, text) on one side and the
// 8-bit Image that writeBmp stores on the other.

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
};

// 0xRRGGBB to a colour in [0, 1].
Rgb hexRgb(uint32_t rrggbb);
Rgb mixRgb(const Rgb& a, const Rgb& b, double t);
Rgb scaleRgb(const Rgb& c, double k);
double clamp01(double v);
double lerp(double a, double b, double t);
// 0 below e0, 1 above e1, a smooth cubic step between.
double smoothstep(double e0, double e1, double x);

// A picture under construction: colour and coverage per pixel, top row first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<Rgb> rgb;
    std::vector<double> alpha;

    Canvas(int w, int h, const Rgb& fill = Rgb{}, double a = 1.0);
    Rgb& at(int x, int y) { return rgb[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return rgb[size_t(y) * width + x]; }
    double& alphaAt(int x, int y) { return alpha[size_t(y) * width + x]; }
    double alphaAt(int x, int y) const { return alpha[size_t(y) * width + x]; }
    // Source-over: paints colour c with opacity `cover` (0..1) over what is there.
    void blend(int x, int y, const Rgb& c, double cover);
};

// Quantises to 8 bits. With `bleed`, the colour of (nearly) transparent pixels is taken
// from the nearest visible ones, so that linear filtering next to a cut-out edge never
// mixes in a foreign colour (straight alpha filters colour and alpha apart).
Image canvasToImage(const Canvas& canvas, bool bleed);

// An owned cairo image surface (ARGB32) with its drawing context.
class CairoLayer {
public:
    CairoLayer(int width, int height);
    ~CairoLayer();
    CairoLayer(const CairoLayer&) = delete;
    CairoLayer& operator=(const CairoLayer&) = delete;

    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Straight-alpha colour and coverage of pixel (x, y) after flushing the drawing.
    void pixel(int x, int y, Rgb& colour, double& alpha) const;
    // Coverage (alpha) of every pixel, top row first.
    std::vector<double> coverage() const;
    // Paints the layer over the canvas (same size), source-over.
    void compositeOnto(Canvas& canvas) const;

private:
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

// Selects a face of fonts-dejavu-core (Sans, Sans Bold, Sans Bold narrowed to 84 % as a
// condensed face, Sans Mono Bold, Serif Bold) with fixed rendering options (grey
// antialiasing, slight hinting) so that text renders the same on every run. Throws when
// fontconfig resolves it to another font, since then the pictures would silently change.
enum class Face { Sans, SansBold, CondensedBold, MonoBold, SerifBold };
void selectFace(cairo_t* cr, Face face, double size);

// Adds a closed rectangle with corners rounded to radius r as a new sub-path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Draws `text` centred on (cx, cy) (the ink's centre, not the baseline).
void showCentred(cairo_t* cr, const std::string& text, double cx, double cy);

// Writes an Image as PNG through cairo (used by the preview tool and when looking at
// pictures); throws on failure.
void writePng(const std::string& path, const Image& image);

// The Image as a cairo surface (premultiplied); the caller destroys it.
cairo_surface_t* imageToSurface(const Image& image);
