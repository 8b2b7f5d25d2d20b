// The digit atlas of the overlays: 64 x 64, 4 x 4 cells of 16 pixels. The
// overlay addresses row n of cells with t from -0.25(n + 1) to -0.25n, which the repeat
// wrap turns into the n-th quarter from the top of the picture as displayed; so in this
// top-row-first Image, cell (column m, row n) is pixels [16m, 16m + 16) x [16n, 16n + 16).
// Digit d sits at column d mod 4, row d div 4; the label "FPS" fills columns 2-3 of row 2.
#include <algorithm>
#include <string>

#include "pictures/scene_parts.h"

namespace {

constexpr int kCell = 16;

// White glyph with a dark rim, so that it reads over sky, terrain and the score panel;
// `widen` stretches it across, since digits are narrower than their square cells.
void drawGlyph(cairo_t* cr, const std::string& text, double cx, double cy, double widen) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, widen, 1.0);
    cairo_move_to(cr, -e.x_bearing - e.width / 2.0, -e.y_bearing - e.height / 2.0);
    cairo_text_path(cr, text.c_str());
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgb(cr, 0.02, 0.05, 0.10);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* ink = cairo_pattern_create_linear(0, cy - e.height / 2, 0, cy + e.height / 2);
    cairo_pattern_add_color_stop_rgb(ink, 0.0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(ink, 1.0, 0.80, 0.90, 1.0);
    cairo_set_source(cr, ink);
    cairo_fill(cr);
    cairo_pattern_destroy(ink);
}

}  // namespace

Image makeDigitsPicture() {
    const int n = 4 * kCell;
    CairoLayer layer(n, n);
    cairo_t* cr = layer.cr();
    selectFace(cr, Face::SansBold, 14.0);
    // One stretch for all digits: the widest one, with its rim, fills 13.6 of the 16 pixels
    // (a clear pixel stays on each side, so neighbouring cells never bleed in).
    double widest = 0.0;
    for (int d = 0; d < 10; ++d) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, std::to_string(d).c_str(), &e);
        widest = std::max(widest, e.width);
    }
    const double widen = (13.6 - 2.4) / widest;
    for (int d = 0; d < 10; ++d) {
        const int m = d % 4, row = d / 4;
        drawGlyph(cr, std::to_string(d), m * kCell + kCell / 2.0, row * kCell + kCell / 2.0, widen);
    }
    selectFace(cr, Face::SansBold, 13.0);
    drawGlyph(cr, "FPS", 2 * kCell + kCell, 2 * kCell + kCell / 2.0, 1.0);
    Canvas canvas(n, n, Rgb{}, 0.0);
    layer.compositeOnto(canvas);
    return canvasToImage(canvas, true);
}
