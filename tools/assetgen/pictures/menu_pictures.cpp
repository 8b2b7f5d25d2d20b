// The two menu backgrounds and the check mark. Everything is drawn in window
// pixels of the 512 x 384 menu window through the affine map of the background quad
// (menu_layout.h), so that each shape lands where the program's numbers put it and text
// keeps its proportions after the non-uniform stretch of the 256 x 256 picture.
#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <string>

#include "common/maths.h"
#include "common/noise.h"
#include "contract/film_length.h"
#include "core/identity.h"
#include "core/resolutions.h"
#include "pictures/menu_layout.h"
#include "pictures/scene_parts.h"

namespace {

using menu::Point;

void useWindowSpace(cairo_t* cr) {
    double ax, bx, ay, by;
    menu::windowToPictureAffine(ax, bx, ay, by);
    cairo_matrix_t m;
    cairo_matrix_init(&m, ax, 0.0, 0.0, ay, bx, by);
    cairo_set_matrix(cr, &m);
}

void setColour(cairo_t* cr, uint32_t rrggbb, double a = 1.0) {
    const Rgb c = hexRgb(rrggbb);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

void addStop(cairo_pattern_t* p, double at, uint32_t rrggbb, double a = 1.0) {
    const Rgb c = hexRgb(rrggbb);
    cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, a);
}

// Night-to-dusk sky of the menus, with soft cloud banks, in window coordinates.
Image menuBackdrop(uint64_t seed, double glowY) {
    const int n = menu::kPictureSize;
    Canvas canvas(n, n);
    const Rgb top = hexRgb(0x050b1a), mid = hexRgb(0x11284a), glow = hexRgb(0x3c5f8c),
              warm = hexRgb(0xb8774a);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const Point w = menu::pictureToWindow(Point{x + 0.5, y + 0.5});
            const double v = w.y / menu::kWindowHeight;
            Rgb c = mixRgb(top, mid, smoothstep(0.0, glowY, v));
            // A warm band low on the horizon, brightest in the middle of the window.
            const double band = std::exp(-std::pow((w.y - glowY * menu::kWindowHeight) / 38.0, 2.0));
            const double centre = std::exp(-std::pow((w.x - 256.0) / 260.0, 2.0));
            c = mixRgb(c, glow, 0.55 * band);
            c = mixRgb(c, warm, 0.28 * band * centre);
            // Below the horizon: the dark deck of cloud the benchmark flies over.
            c = mixRgb(c, hexRgb(0x0a1628), smoothstep(glowY, glowY + 0.12, v) * 0.85);
            // Cloud banks: stretched fbm, thicker near the horizon.
            const double u = w.x / 512.0, vv = w.y / 384.0;
            const double f = fbm(u * 1.0, vv * 3.2, 3, 3, 5, 0.55, seed, false);
            const double cloud = smoothstep(0.05, 0.55, f) * (0.25 + 0.75 * band);
            c = mixRgb(c, mixRgb(hexRgb(0x2a4468), hexRgb(0x8c7f86), band * centre), cloud * 0.6);
            // Faint stars in the upper sky.
            const uint64_t h = hashCoords(x, y, seed ^ 0x5a5a);
            if ((h & 1023) < 6 && v < glowY - 0.15) {
                c = mixRgb(c, hexRgb(0xdfe8ff), 0.25 + 0.5 * double((h >> 10) & 255) / 255.0);
            }
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}

struct ButtonStyle {
    uint32_t top, bottom, border, text;
};

const ButtonStyle kAccentButton = {0xf0a040, 0xb4561a, 0xffd59a, 0xffffff};
const ButtonStyle kPlainButton = {0x3a6ea6, 0x173b66, 0x9cc8f2, 0xffffff};
const ButtonStyle kQuitStyle = {0x7a3848, 0x40172a, 0xe79aa8, 0xffffff};

// A button that fills its hit rectangle (inclusive bounds, so x1 + 1 is its right edge).
void drawButton(cairo_t* cr, const menu::Rect& r, const ButtonStyle& style, double fontSize) {
    const double x = r.x0 + 0.5, y = r.y0 + 0.5;
    const double w = r.x1 + 1 - r.x0 - 1.0, h = r.y1 + 1 - r.y0 - 1.0;
    // Drop shadow.
    roundedRect(cr, x + 2, y + 3, w, h, 7);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    roundedRect(cr, x, y, w, h, 7);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, y, 0, y + h);
    addStop(fill, 0.0, style.top);
    addStop(fill, 1.0, style.bottom);
    cairo_set_source(cr, fill);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(fill);
    setColour(cr, style.border);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // Glassy highlight on the upper half.
    roundedRect(cr, x + 3, y + 2.5, w - 6, h * 0.42, 5);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, y, 0, y + h * 0.45);
    cairo_pattern_add_color_stop_rgba(gloss, 0.0, 1, 1, 1, 0.30);
    cairo_pattern_add_color_stop_rgba(gloss, 1.0, 1, 1, 1, 0.04);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
    // Label with a dark shadow for contrast.
    selectFace(cr, Face::SansBold, fontSize);
    const double cx = x + w / 2, cy = y + h / 2 + 0.5;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    showCentred(cr, r.label, cx + 1.2, cy + 1.5);
    setColour(cr, style.text);
    showCentred(cr, r.label, cx, cy);
}

// Top view of a J35 Draken: the double delta, as a silhouette path around (0, 0), nose at -y.
void drakenPath(cairo_t* cr) {
    cairo_move_to(cr, 0, -30);
    cairo_line_to(cr, 2.2, -22);
    cairo_line_to(cr, 3.6, -6);
    cairo_line_to(cr, 16, 12);
    cairo_line_to(cr, 16, 16);
    cairo_line_to(cr, 4.5, 15);
    cairo_line_to(cr, 3, 19);
    cairo_line_to(cr, -3, 19);
    cairo_line_to(cr, -4.5, 15);
    cairo_line_to(cr, -16, 16);
    cairo_line_to(cr, -16, 12);
    cairo_line_to(cr, -3.6, -6);
    cairo_line_to(cr, -2.2, -22);
    cairo_close_path(cr);
}

void drawTitle(cairo_t* cr) {
    // Title with a soft glow, then the subtitle.
    selectFace(cr, Face::SansBold, 50);
    for (int i = 3; i >= 1; --i) {
        cairo_set_source_rgba(cr, 0.35, 0.6, 1.0, 0.10);
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4;
            showCentred(cr, "QOR DOZAR", 256 + i * 1.6 * std::cos(a), 58 + i * 1.6 * std::sin(a));
        }
    }
    cairo_pattern_t* ink = cairo_pattern_create_linear(0, 38, 0, 80);
    addStop(ink, 0.0, 0xffffff);
    addStop(ink, 0.55, 0xd8ecff);
    addStop(ink, 1.0, 0x8fbff0);
    cairo_set_source(cr, ink);
    showCentred(cr, "QOR DOZAR", 256, 58);
    cairo_pattern_destroy(ink);

    selectFace(cr, Face::SansBold, 13);
    setColour(cr, 0xf3b26a);
    showCentred(cr, "O P E N G L   F L I G H T   B E N C H M A R K", 256, 98);
    selectFace(cr, Face::Sans, 12);
    setColour(cr, 0x9db6d3);
    char caption[96];
    std::snprintf(caption, sizeof caption, "v%s  \xC2\xB7  %g s of flight  \xC2\xB7  score = frames drawn", kVersion,
                  kFilmLengthMs / 1000.0);
    showCentred(cr, caption, 256, 117);
}

void drawAircraftArt(cairo_t* cr) {
    // Two fighters climbing across the dusk, with fading contrails.
    struct Plane {
        double x, y, angle, scale, alpha;
    };
    const Plane planes[2] = {{402, 160, 58, 0.95, 0.95}, {448, 186, 58, 0.62, 0.75}};
    for (const Plane& p : planes) {
        const double a = p.angle * kPi / 180;
        const double dx = -std::sin(a), dy = std::cos(a);
        cairo_pattern_t* trail = cairo_pattern_create_linear(p.x, p.y, p.x + dx * 150, p.y + dy * 150);
        cairo_pattern_add_color_stop_rgba(trail, 0.0, 1, 1, 1, 0.55 * p.alpha);
        cairo_pattern_add_color_stop_rgba(trail, 1.0, 1, 1, 1, 0.0);
        cairo_set_source(cr, trail);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, 2.6 * p.scale);
        cairo_move_to(cr, p.x + dx * 16 * p.scale, p.y + dy * 16 * p.scale);
        cairo_line_to(cr, p.x + dx * 150, p.y + dy * 150);
        cairo_stroke(cr);
        cairo_pattern_destroy(trail);
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_rotate(cr, a - kPi);
        cairo_scale(cr, p.scale, p.scale);
        drakenPath(cr);
        cairo_set_source_rgba(cr, 0.02, 0.04, 0.08, p.alpha);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.75, 0.85, 1.0, 0.55 * p.alpha);
        cairo_set_line_width(cr, 0.9);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// Panel behind the eight score slots, labelled.
void drawScorePanel(cairo_t* cr) {
    const Point a = menu::eyeToWindow(menu::kScoreX0, menu::kScoreY1, menu::kScoreZ);
    const Point b = menu::eyeToWindow(menu::kScoreX1, menu::kScoreY0, menu::kScoreZ);
    const double px0 = 104, px1 = b.x + 10, py0 = a.y - 9, py1 = b.y + 9;
    roundedRect(cr, px0 + 2, py0 + 3, px1 - px0, py1 - py0, 9);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    roundedRect(cr, px0, py0, px1 - px0, py1 - py0, 9);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, py0, 0, py1);
    addStop(glass, 0.0, 0x1c3556);
    addStop(glass, 1.0, 0x0b172a);
    cairo_set_source(cr, glass);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    setColour(cr, 0x5f95cc);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    // The digit well: a dark inset exactly around the slots.
    roundedRect(cr, a.x - 5, a.y - 4, b.x - a.x + 10, b.y - a.y + 8, 5);
    setColour(cr, 0x02060d);
    cairo_fill_preserve(cr);
    setColour(cr, 0x2c4f78);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // Faint slot separators so the well reads as a counter.
    for (int i = 1; i < 8; ++i) {
        const Point s = menu::eyeToWindow(menu::kScoreX0 + i, menu::kScoreY0, menu::kScoreZ);
        cairo_move_to(cr, s.x, a.y - 1);
        cairo_line_to(cr, s.x, b.y + 1);
    }
    setColour(cr, 0x0f2238);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    selectFace(cr, Face::SansBold, 17);
    setColour(cr, 0xf3b26a);
    showCentred(cr, "SCORE", (px0 + a.x - 5) / 2, (a.y + b.y) / 2 - 4);
    selectFace(cr, Face::Sans, 10);
    setColour(cr, 0x9db6d3);
    showCentred(cr, "last run", (px0 + a.x - 5) / 2, (a.y + b.y) / 2 + 10);
}

struct LabelBox {
    double x0, y0, x1, y1;
};

bool overlaps(const LabelBox& a, const LabelBox& b, double gap) {
    return a.x0 - gap < b.x1 && b.x0 - gap < a.x1 && a.y0 - gap < b.y1 && b.y0 - gap < a.y1;
}

void drawDial(cairo_t* cr) {
    const Point p = menu::eyeToWindow(menu::kPivotX, menu::kPivotY, menu::kWhiteHandZ);
    const DialDesign dd = mainMenuDial();
    const double face = dd.face;
    cairo_arc(cr, p.x + 1.5, p.y + 2.5, face, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_arc(cr, p.x, p.y, face, 0, 2 * kPi);
    cairo_pattern_t* bezel = cairo_pattern_create_linear(p.x, p.y - face, p.x, p.y + face);
    addStop(bezel, 0.0, 0xd5e0ee);
    addStop(bezel, 0.5, 0x56657a);
    addStop(bezel, 1.0, 0xa9b8cc);
    cairo_set_source(cr, bezel);
    cairo_fill(cr);
    cairo_pattern_destroy(bezel);
    const double inner = face - 2.2;
    cairo_arc(cr, p.x, p.y, inner, 0, 2 * kPi);
    cairo_pattern_t* dial = cairo_pattern_create_radial(p.x, p.y - 12, 4, p.x, p.y, inner);
    addStop(dial, 0.0, 0x1b2c44);
    addStop(dial, 1.0, 0x04080f);
    cairo_set_source(cr, dial);
    cairo_fill(cr);
    cairo_pattern_destroy(dial);

    auto radial = [&](double angle, double r) {
        const Point d = menu::dialDirection(angle);
        return Point{p.x + d.x * r, p.y + d.y * r};
    };
    auto tick = [&](double angle, double r0, double r1, double width, uint32_t colour) {
        const Point a = radial(angle, r0), b = radial(angle, r1);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        setColour(cr, colour);
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_stroke(cr);
    };
    const uint32_t widthInk = 0xffffff, heightInk = 0x7fd3ff;
    const double heightRing = (dd.heightTickFrom + dd.heightTickTo) / 2;
    // The marks; drawn after the labels, so that a label that had to come close (on the
    // angles the two scales share) never covers one.
    auto drawMarks = [&]() {
        // Outside the tables: amber for "above the largest size", grey for "any other".
        tick(menu::kAboveAngle, inner - 9, inner, 2.4, 0xf0a040);
        tick(menu::kOtherAngle, inner - 9, inner, 2.4, 0x7a889c);
        // Width scale on the rim; height scale on the inner ring, where the shorter grey
        // hand ends.
        cairo_arc(cr, p.x, p.y, inner - 0.8, 0, 2 * kPi);
        setColour(cr, 0x8aa0bb, 0.6);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        for (const DialMark& m : menu::kWidthMarks) tick(m.angle, dd.widthTickFrom, dd.widthTickTo, 2.8, widthInk);
        cairo_arc(cr, p.x, p.y, heightRing, 0, 2 * kPi);
        setColour(cr, heightInk, 0.45);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        for (const DialMark& m : menu::kHeightMarks) tick(m.angle, dd.heightTickFrom, dd.heightTickTo, 2.6, heightInk);
    };

    // Labels: every width on a ring inside the rim ticks; then the heights, each outside its
    // tick, wherever it fits without touching a label already placed (the dial is too small
    // for all twenty to stay legible).
    std::vector<LabelBox> placed;
    auto tryLabel = [&](int value, double angle, double r, double size, uint32_t ink, bool force) {
        selectFace(cr, Face::CondensedBold, size);
        const std::string text = std::to_string(value);
        cairo_text_extents_t e;
        cairo_text_extents(cr, text.c_str(), &e);
        const Point q = radial(angle, r);
        const LabelBox box{q.x - e.width / 2, q.y - e.height / 2, q.x + e.width / 2, q.y + e.height / 2};
        if (!force) {
            for (const LabelBox& b : placed)
                if (overlaps(box, b, 1.5)) return;
            const double corners[4][2] = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
            for (const auto& c : corners)
                if (std::hypot(c[0] - p.x, c[1] - p.y) > inner - 1.0) return;
            if (std::hypot(q.x - p.x, q.y - p.y) < 10.0) return;
        }
        placed.push_back(box);
        setColour(cr, 0x000000, 0.6);
        showCentred(cr, text, q.x + 0.7, q.y + 0.9);
        setColour(cr, ink);
        showCentred(cr, text, q.x, q.y);
    };
    // Every tick is an obstacle for the labels.
    auto tickBox = [&](double angle, double r0, double r1) {
        const Point a = radial(angle, r0), b = radial(angle, r1);
        placed.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
    };
    for (const DialMark& m : menu::kWidthMarks) tickBox(m.angle, dd.widthTickFrom, dd.widthTickTo);
    for (const DialMark& m : menu::kHeightMarks) tickBox(m.angle, dd.heightTickFrom, dd.heightTickTo);
    // Width labels: as near the rim as they fit clear of every tick (the preferred radius
    // if nothing fits).
    for (const DialMark& m : menu::kWidthMarks) {
        const size_t before = placed.size();
        for (double r = inner - 8.5; r >= inner - 14.0 && placed.size() == before; r -= 0.5)
            tryLabel(m.size, m.angle, r, 10.0, widthInk, false);
        if (placed.size() == before) tryLabel(m.size, m.angle, inner - 10.5, 10.0, widthInk, true);
    }
    for (const DialMark& m : menu::kHeightMarks) {
        bool shared = false;
        for (const DialMark& w : menu::kWidthMarks) shared = shared || (w.size == m.size && w.angle == m.angle);
        if (shared) continue;
        const size_t before = placed.size();
        for (double r = heightRing + 8.0; r <= inner - 4.0 && placed.size() == before; r += 0.5)
            tryLabel(m.size, m.angle, r, 8.5, heightInk, false);
    }
    drawMarks();
    // Legend in the empty sector below the pivot.
    selectFace(cr, Face::CondensedBold, 8.0);
    setColour(cr, widthInk);
    showCentred(cr, "W", p.x - 6, p.y + 16);
    setColour(cr, heightInk);
    showCentred(cr, "H", p.x + 6, p.y + 16);
    // Hub under the hands' pivot.
    cairo_arc(cr, p.x, p.y, 3.2, 0, 2 * kPi);
    setColour(cr, 0x9fb3cc);
    cairo_fill(cr);
}

}  // namespace

DialDesign mainMenuDial() {
    const Point p = menu::eyeToWindow(menu::kPivotX, menu::kPivotY, menu::kWhiteHandZ);
    // The face fills the gap between the buttons (x 258..353) around the pivot.
    const double face = std::min(p.x - (menu::kMainButtons[0].x1 + 1), menu::kMainButtons[1].x0 - p.x) - 1.5;
    const double inner = face - 2.2;
    return DialDesign{face, inner - 6.5, inner, 17.5, 23.5};
}

void paintImage(cairo_t* cr, const Image& image) {
    cairo_surface_t* s = imageToSurface(image);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

Image layerToImage(const CairoLayer& layer) {
    Canvas canvas(layer.width(), layer.height(), Rgb{}, 0.0);
    layer.compositeOnto(canvas);
    return canvasToImage(canvas, false);
}

Image makeMainMenuPicture() {
    CairoLayer layer(menu::kPictureSize, menu::kPictureSize);
    cairo_t* cr = layer.cr();
    paintImage(cr, menuBackdrop(0x4d41u, 0.52));
    useWindowSpace(cr);
    drawAircraftArt(cr);
    drawTitle(cr);
    drawScorePanel(cr);
    drawButton(cr, menu::kMainButtons[0], kAccentButton, 17);
    drawButton(cr, menu::kMainButtons[1], kPlainButton, 17);
    drawButton(cr, menu::kMainButtons[2], kPlainButton, 17);
    drawButton(cr, menu::kMainButtons[3], kQuitStyle, 17);
    drawDial(cr);
    Image image = layerToImage(layer);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

Image makeSettingsPicture() {
    CairoLayer layer(menu::kPictureSize, menu::kPictureSize);
    cairo_t* cr = layer.cr();
    paintImage(cr, menuBackdrop(0x5e77u, 0.62));
    useWindowSpace(cr);
    // Heading on the right half, clear of the column of choices.
    selectFace(cr, Face::SansBold, 30);
    setColour(cr, 0xffffff);
    showCentred(cr, "SETTINGS", 360, 40);
    selectFace(cr, Face::SansBold, 13);
    setColour(cr, 0xf3b26a);
    showCentred(cr, "BENCHMARK RESOLUTION", 360, 66);

    // One row per choice: a box centred where the check mark lands, and its label.
    for (int i = 0; i < 8; ++i) {
        const menu::Rect& r = menu::kChoices[i];
        const double off = menu::kCheckOffsets[i];
        const Point c0 = menu::eyeToWindow(menu::kCheckX0, menu::kCheckY1 - off, menu::kCheckZ);
        const Point c1 = menu::eyeToWindow(menu::kCheckX1, menu::kCheckY0 - off, menu::kCheckZ);
        const Point c{(c0.x + c1.x) / 2, (c0.y + c1.y) / 2};
        // Row strip behind box and label.
        const double rowH = 24;
        roundedRect(cr, r.x0 - 6, c.y - rowH / 2 - 1, 240, rowH + 2, 6);
        cairo_set_source_rgba(cr, 0.10, 0.20, 0.35, 0.55);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.45, 0.65, 0.90, 0.35);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // The box.
        const double bw = 26, bh = 21;
        roundedRect(cr, c.x - bw / 2, c.y - bh / 2, bw, bh, 4);
        cairo_pattern_t* well = cairo_pattern_create_linear(0, c.y - bh / 2, 0, c.y + bh / 2);
        addStop(well, 0.0, 0x02060d);
        addStop(well, 1.0, 0x142a45);
        cairo_set_source(cr, well);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(well);
        setColour(cr, 0xbfe0ff);
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
        // Label.
        selectFace(cr, Face::SansBold, 15);
        setColour(cr, 0xffffff);
        cairo_text_extents_t e;
        cairo_text_extents(cr, r.label, &e);
        cairo_move_to(cr, r.x1 + 16 - e.x_bearing, c.y - e.y_bearing - e.height / 2);
        cairo_show_text(cr, r.label);
    }

    // A monitor with the seven window sizes nested to scale.
    const double mx = 300, my = 110, mw = 180, mh = 144;
    roundedRect(cr, mx - 6, my - 6, mw + 12, mh + 12, 6);
    setColour(cr, 0x27364a);
    cairo_fill_preserve(cr);
    setColour(cr, 0x8fa6c2);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_rectangle(cr, mx, my, mw, mh);
    setColour(cr, 0x050b16);
    cairo_fill(cr);
    const Resolution& largest = resolutionTable[kResolutionCount - 1];
    for (int i = kResolutionCount - 1; i >= 0; --i) {
        const double w = mw * resolutionTable[i].width / double(largest.width);
        const double h = mh * resolutionTable[i].height / double(largest.height);
        cairo_rectangle(cr, mx + 0.5, my + 0.5, w - 1, h - 1);
        const double k = i / double(kResolutionCount - 1);
        cairo_set_source_rgba(cr, lerp(0.95, 0.25, k), lerp(0.65, 0.5, k), lerp(0.25, 0.85, k), 0.9);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    selectFace(cr, Face::Sans, 10.5);
    setColour(cr, 0x9db6d3);
    showCentred(cr, "window sizes to scale", mx + mw / 2, my + mh + 32);
    cairo_move_to(cr, mx + mw / 2 - 16, my + mh + 6);
    cairo_line_to(cr, mx + mw / 2 + 16, my + mh + 6);
    cairo_line_to(cr, mx + mw / 2 + 26, my + mh + 18);
    cairo_line_to(cr, mx + mw / 2 - 26, my + mh + 18);
    cairo_close_path(cr);
    setColour(cr, 0x27364a);
    cairo_fill(cr);

    drawButton(cr, menu::kBackButton, kPlainButton, 17);
    Image image = layerToImage(layer);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

Image makeCheckPicture() {
    // Drawn at 4x and reduced by cairo's filter for a clean 16 x 16 mark.
    const int n = 16;
    CairoLayer layer(n, n);
    cairo_t* cr = layer.cr();
    auto path = [&]() {
        cairo_move_to(cr, 2.6, 8.6);
        cairo_line_to(cr, 6.4, 12.6);
        cairo_line_to(cr, 13.6, 3.2);
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path();
    cairo_set_source_rgb(cr, 0.02, 0.12, 0.04);
    cairo_set_line_width(cr, 4.2);
    cairo_stroke(cr);
    path();
    cairo_set_source_rgb(cr, 0.45, 1.0, 0.45);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    Canvas canvas(n, n, Rgb{}, 0.0);
    layer.compositeOnto(canvas);
    return canvasToImage(canvas, true);
}
