// The desktop icon: a delta-winged fighter climbing across a sky-blue rounded square, drawn
// at each size of the hicolor theme so small sizes stay crisp.
#include <cairo.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/canvas.h"
#include "common/maths.h"
#include "pictures/pictures.h"

namespace {

void drawIcon(cairo_t* cr, int size) {
    const double s = size;
    // Rounded square, sky gradient.
    const double r = s * 0.18, m = s * 0.04;
    roundedRect(cr, m, m, s - 2 * m, s - 2 * m, r);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, s);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.16, 0.36, 0.62);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.55, 0.76, 0.88);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);

    // The fighter seen from above, nose to the upper right.
    cairo_save(cr);
    cairo_translate(cr, s * 0.5, s * 0.52);
    cairo_rotate(cr, -0.75);
    cairo_scale(cr, s / 100.0, s / 100.0);
    cairo_move_to(cr, 40, 0);     // nose
    cairo_line_to(cr, 8, -6);
    cairo_line_to(cr, -18, -30);  // outer wing tip
    cairo_line_to(cr, -28, -30);
    cairo_line_to(cr, -26, -7);
    cairo_line_to(cr, -34, -4);
    cairo_line_to(cr, -34, 4);
    cairo_line_to(cr, -26, 7);
    cairo_line_to(cr, -28, 30);
    cairo_line_to(cr, -18, 30);
    cairo_line_to(cr, 8, 6);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.93, 0.94, 0.95);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgb(cr, 0.12, 0.16, 0.22);
    cairo_stroke(cr);
    // Afterburner.
    cairo_arc(cr, -38, 0, 4.5, 0, 2 * kPi);
    cairo_set_source_rgb(cr, 1.0, 0.62, 0.15);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

const std::vector<int>& iconSizes() {
    static const std::vector<int> sizes = {16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

void writeIcons(const std::string& dir) {
    for (int size : iconSizes()) {
        const std::string sized = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path path = std::filesystem::path(dir) / "hicolor" / sized / "apps" / "qor-dozar.png";
        std::filesystem::create_directories(path.parent_path());
        CairoLayer layer(size, size);
        drawIcon(layer.cr(), size);
        cairo_surface_flush(layer.surface());
        if (cairo_surface_write_to_png(layer.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + path.string());
    }
}
