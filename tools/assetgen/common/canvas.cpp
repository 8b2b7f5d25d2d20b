/*
 * Supplies colour arithmetic, a straight-alpha float Canvas, and the bridges between that canvas,
 * cairo and the 8-bit Image. Shapes and text are drawn on a CairoLayer, a premultiplied ARGB32
 * surface, whose pixels are read back un-premultiplied and blended source-over onto a Canvas;
 * canvasToImage then quantises the canvas, optionally bleeding colour into transparent pixels.
 * selectFace pins text to verified DejaVu faces with fixed rendering options. imageToSurface and
 * writePng go the other way, from an Image back to a premultiplied cairo surface and a PNG file.
 */
#include "common/canvas.h"

#include "common/maths.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

// Each byte over 255: 0xff8000 gives (1, 0.502, 0).
Rgb hexRgb(uint32_t v) {
    return Rgb{((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb mixRgb(const Rgb& a, const Rgb& b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaleRgb(const Rgb& c, double k) { return Rgb{c.r * k, c.g * k, c.b * k}; }

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Normalises x to [0, 1] and applies 3t² − 2t³; smoothstep(0, 2, 1) gives t = 0.5 and 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

Canvas::Canvas(int w, int h, const Rgb& fill, double a)
    : width(w), height(h), rgb(size_t(w) * h, fill), alpha(size_t(w) * h, a) {}

// Straight-alpha source-over: the new alpha is cover + da(1 − cover), and the colour is the
// weighted sum of source and destination divided by that alpha so it stays un-premultiplied. With
// da = 0.5 and cover = 0.5, outA = 0.75, ks = 2/3, kd = 1/3.
void Canvas::blend(int x, int y, const Rgb& c, double cover) {
    cover = clamp01(cover);
    // Zero cover leaves the pixel untouched, including the colour of an already transparent pixel.
    if (cover <= 0.0) return;
    Rgb& d = at(x, y);
    double& da = alphaAt(x, y);
    const double outA = cover + da * (1.0 - cover);
    if (outA <= 0.0) return;
    const double kd = da * (1.0 - cover) / outA, ks = cover / outA;
    d = Rgb{c.r * ks + d.r * kd, c.g * ks + d.g * kd, c.b * ks + d.b * kd};
    da = outA;
}

namespace {

// Rounds to the nearest byte: 0.5 gives 127.5 and then 128.
uint8_t toByte(double v) { return uint8_t(std::lround(clamp01(v) * 255.0)); }

}  // namespace

Image canvasToImage(const Canvas& canvas, bool bleed) {
    const int w = canvas.width, h = canvas.height;
    std::vector<Rgb> colour = canvas.rgb;
    if (bleed) {
        // Breadth-first spread of colour from pixels with visible coverage into the rest;
        // each pass gives a still-empty pixel the average of its filled 8-neighbours.
        std::vector<uint8_t> filled(size_t(w) * h, 0);
        // The threshold is half a byte step, so a pixel counts as filled exactly when its alpha
        // will round to a non-zero byte below.
        for (size_t i = 0; i < filled.size(); ++i) filled[i] = canvas.alpha[i] >= 0.5 / 255.0;
        // With no visible pixel at all nothing is bled and the colours stay as they are.
        bool any = std::any_of(filled.begin(), filled.end(), [](uint8_t f) { return f != 0; });
        // Each pass advances the filled region by one pixel in every direction, and the farthest
        // pixel is at most max(w, h) − 1 steps away, so w + h passes are enough.
        for (int pass = 0; any && pass < w + h; ++pass) {
            std::vector<size_t> now;
            std::vector<Rgb> values;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    if (filled[size_t(y) * w + x]) continue;
                    Rgb sum;
                    int n = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx, ny = y + dy;
                            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                            const size_t j = size_t(ny) * w + nx;
                            if (!filled[j]) continue;
                            sum.r += colour[j].r;
                            sum.g += colour[j].g;
                            sum.b += colour[j].b;
                            ++n;
                        }
                    }
                    // Only pixels touching an already filled pixel get a colour in this pass; the
                    // rest wait for later passes.
                    if (n > 0) {
                        now.push_back(size_t(y) * w + x);
                        values.push_back(scaleRgb(sum, 1.0 / n));
                    }
                }
            }
            // Nothing changed, so every pixel reachable has been filled.
            if (now.empty()) break;
            // New colours are applied only after the whole scan, so a pixel filled this pass does
            // not feed its neighbours in the same pass and the spread stays even in all
            // directions.
            for (size_t k = 0; k < now.size(); ++k) {
                colour[now[k]] = values[k];
                filled[now[k]] = 1;
            }
        }
    }
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            uint8_t* p = image.at(x, y);
            p[0] = toByte(colour[i].r);
            p[1] = toByte(colour[i].g);
            p[2] = toByte(colour[i].b);
            // Alpha always comes from the canvas; bleeding changes only the colour of pixels that
            // stay transparent.
            p[3] = toByte(canvas.alpha[i]);
        }
    }
    return image;
}

CairoLayer::CairoLayer(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // A context made on a failed surface is itself in an error state, so checking cr_ covers both
    // creations.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cairo: cannot create a surface");
}

CairoLayer::~CairoLayer() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void CairoLayer::pixel(int x, int y, Rgb& colour, double& alpha) const {
    // Pending drawing must reach the image data before it is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    // ARGB32 keeps each pixel as one native-endian 32-bit word with alpha in the top byte; rows
    // are stride bytes apart, which may exceed width times 4.
    const uint32_t v = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4);
    const double a = ((v >> 24) & 255) / 255.0;
    alpha = a;
    if (a <= 0.0) {
        colour = Rgb{};
        return;
    }
    // Dividing by alpha undoes the premultiplication; rounding can push a channel just past 1,
    // hence the clamp.
    colour = Rgb{((v >> 16) & 255) / 255.0 / a, ((v >> 8) & 255) / 255.0 / a, (v & 255) / 255.0 / a};
    colour = Rgb{clamp01(colour.r), clamp01(colour.g), clamp01(colour.b)};
}

std::vector<double> CairoLayer::coverage() const {
    std::vector<double> out(size_t(width_) * height_);
    Rgb c;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) pixel(x, y, c, out[size_t(y) * width_ + x]);
    return out;
}

// The canvas must be at least as large as the layer, since blend is called for every layer pixel.
void CairoLayer::compositeOnto(Canvas& canvas) const {
    Rgb c;
    double a;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            pixel(x, y, c, a);
            canvas.blend(x, y, c, a);
        }
    }
}

namespace {

struct FaceSpec {
    const char* family;
    cairo_font_weight_t weight;
    const char* style;  // FreeType's style name of the file fontconfig must find
    double widthScale;  // horizontal squeeze (the condensed face is Sans Bold narrowed)
};

// Only the faces of fonts-dejavu-core, so that every machine with that package draws the
// same pictures.
FaceSpec faceSpec(Face face) {
    // The return after the switch covers values outside the enum.
    switch (face) {
        case Face::Sans: return {"DejaVu Sans", CAIRO_FONT_WEIGHT_NORMAL, "Book", 1.0};
        case Face::SansBold: return {"DejaVu Sans", CAIRO_FONT_WEIGHT_BOLD, "Bold", 1.0};
        case Face::CondensedBold: return {"DejaVu Sans", CAIRO_FONT_WEIGHT_BOLD, "Bold", 0.84};
        case Face::MonoBold: return {"DejaVu Sans Mono", CAIRO_FONT_WEIGHT_BOLD, "Bold", 1.0};
        case Face::SerifBold: return {"DejaVu Serif", CAIRO_FONT_WEIGHT_BOLD, "Bold", 1.0};
    }
    return {"DejaVu Sans", CAIRO_FONT_WEIGHT_NORMAL, "Book", 1.0};
}

}  // namespace

void selectFace(cairo_t* cr, Face face, double size) {
    const FaceSpec wanted = faceSpec(face);
    cairo_select_font_face(cr, wanted.family, CAIRO_FONT_SLANT_NORMAL, wanted.weight);
    cairo_matrix_t m;
    // Only the horizontal scale is squeezed: a size of 20 with 0.84 gives glyphs 16.8 wide and 20
    // tall.
    cairo_matrix_init_scale(&m, size * wanted.widthScale, size);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    // cairo_set_font_options copies the options, so they can be destroyed at once.
    cairo_font_options_destroy(options);
    // The toy API asks fontconfig; make sure it found the DejaVu file itself
    // (fonts-dejavu-core), not a look-alike, or the pictures would silently change.
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
    // Locking the FreeType face works only for FreeType fonts, so any other backend is rejected
    // first.
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
        throw std::runtime_error("cairo: fonts are not rendered through FreeType");
    FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
    // Missing names become empty strings, which then fail the comparison below instead of being
    // dereferenced.
    const std::string family = ft && ft->family_name ? ft->family_name : "";
    const std::string style = ft && ft->style_name ? ft->style_name : "";
    // Unlocked before the comparison, so the throw below never leaves the face locked.
    cairo_ft_scaled_font_unlock_face(scaled);
    if (family != wanted.family || style != wanted.style)
        throw std::runtime_error(std::string("font '") + wanted.family + " " + wanted.style + "' resolved to '" + family +
                                 " " + style + "'; install fonts-dejavu-core");
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    // Quarter arcs go clockwise in cairo's downward y, from the top-right corner round to the
    // top-left; each arc adds the straight edge from the previous one, and close_path adds the top
    // edge.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void showCentred(cairo_t* cr, const std::string& text, double cx, double cy) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Subtracting the bearings and half the ink size places the ink box's centre on (cx, cy): ink
    // 10 wide with x_bearing 1 at cx = 50 puts the origin at 44 and the ink from 45 to 55.
    cairo_move_to(cr, cx - e.x_bearing - e.width / 2.0, cy - e.y_bearing - e.height / 2.0);
    cairo_show_text(cr, text.c_str());
}

cairo_surface_t* imageToSurface(const Image& image) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    // A flush before writing the data directly, and mark_dirty after, keep cairo's view of the
    // surface in step with the bytes.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.at(x, y);
            const uint32_t a = p[3];
            // Premultiplies with rounding: red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            const uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
            *reinterpret_cast<uint32_t*>(data + size_t(y) * stride + size_t(x) * 4) = a << 24 | r << 16 | g << 8 | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

void writePng(const std::string& path, const Image& image) {
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    cairo_surface_t* s = imageToSurface(image);
    const cairo_status_t status = cairo_surface_write_to_png(s, path.c_str());
    // The surface is destroyed before any throw, so it is released on both paths.
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}
