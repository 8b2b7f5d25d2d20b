// The eight aircraft pictures: the fighter's body atlas, gear, stores and contrail puff, and
// the bomber's fuselage, wings, propeller disc and contrail puff. Every picture is laid out
// on the texture coordinates of the generated meshes (the atlas regions in meshes/models.h).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "common/bmp.h"
#include "common/canvas.h"
#include "common/maths.h"
#include "common/noise.h"
#include "meshes/models.h"
#include "pictures/pictures.h"

namespace {

// Fractal gradient noise in about [0, 1] (a tenth of it below 0.3, a tenth above 0.7), with
// features about one unit of (x, y) across: the scales, thresholds and shades below are set
// for that.
double fractal(double x, double y, int octaves, uint64_t seed) {
    return 0.5 + 0.7 * fbm(x * 0.5, y * 0.5, 1, 1, octaves, 0.5, seed, false);
}

// A uniform value in [0, 1) for each cell of an integer lattice.
double cellValue(int x, int y, uint64_t seed) { return double(hashCoords(x, y, seed) >> 11) * 0x1.0p-53; }

// A picture drawn in texture space (s right, t up): a painted canvas, with cairo drawing
// (lines, discs, stars, text) over it.
class Picture {
public:
    explicit Picture(int size) : size_(size), canvas_(size, size, Rgb{}, 0.0), layer_(size, size) {}

    cairo_t* cr() const { return layer_.cr(); }
    int size() const { return size_; }
    double px(double s) const { return s * size_; }
    double py(double t) const { return (1 - t) * size_; }

    // Sets every pixel from a function of its texture coordinates (centre of the pixel);
    // call it before any cairo drawing, which lies over it.
    void paint(const std::function<void(double s, double t, Rgb& c, double& alpha)>& f) {
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x) {
                Rgb c;
                double a = 1;
                f((x + 0.5) / size_, 1 - (y + 0.5) / size_, c, a);
                canvas_.at(x, y) = Rgb{clamp01(c.r), clamp01(c.g), clamp01(c.b)};
                canvas_.alphaAt(x, y) = clamp01(a);
            }
    }

    void colour(const Rgb& c, double a = 1) { cairo_set_source_rgba(cr(), c.r, c.g, c.b, a); }
    void line(double s0, double t0, double s1, double t1, double width) {
        cairo_set_line_width(cr(), width);
        cairo_move_to(cr(), px(s0), py(t0));
        cairo_line_to(cr(), px(s1), py(t1));
        cairo_stroke(cr());
    }
    void disc(double s, double t, double radiusPx) {
        cairo_arc(cr(), px(s), py(t), radiusPx, 0, 2 * kPi);
        cairo_fill(cr());
    }
    // Clips further drawing to a rectangle of the atlas.
    void clip(const UvRect& r) {
        cairo_reset_clip(cr());
        cairo_rectangle(cr(), px(r.s0), py(r.t1), px(r.s1) - px(r.s0), py(r.t0) - py(r.t1));
        cairo_clip(cr());
    }
    void unclip() { cairo_reset_clip(cr()); }

    // The painted canvas with the drawing over it; transparent pixels take the colour of
    // their visible neighbours, so that filtering at a cut-out edge mixes in no black.
    Image image() {
        layer_.compositeOnto(canvas_);
        return canvasToImage(canvas_, true);
    }

private:
    int size_;
    Canvas canvas_;
    CairoLayer layer_;
};

bool inside(const UvRect& r, double s, double t) { return s >= r.s0 && s <= r.s1 && t >= r.t0 && t <= r.t1; }
double across(const UvRect& r, double s) { return (s - r.s0) / (r.s1 - r.s0); }
double up(const UvRect& r, double t) { return (t - r.t0) / (r.t1 - r.t0); }

// A five-pointed star centred at (s, t), outer radius in pixels.
void star(Picture& p, double s, double t, double radius, double rotation) {
    cairo_t* cr = p.cr();
    for (int k = 0; k < 10; ++k) {
        const double a = rotation - kPi / 2 + k * kPi / 5;
        const double r = (k % 2 == 0) ? radius : radius * 0.4;
        const double x = p.px(s) + r * std::cos(a), y = p.py(t) + r * std::sin(a);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// ---------------------------------------------------------------- fighter

// Splinter camouflage: green, dark green and black-green patches from warped noise.
Rgb camouflage(double a, double b) {
    const double warp = fractal(a * 0.4, b * 0.4, 2, 91) * 2.0;
    const double n = fractal(a * 0.22 + warp, b * 0.22 - warp, 3, 17);
    const Rgb light = hexRgb(0x7f8a52), mid = hexRgb(0x55653a), dark = hexRgb(0x2e3a26), earth = hexRgb(0x6e6442);
    Rgb c = n < 0.42 ? light : (n < 0.52 ? mid : (n < 0.6 ? earth : dark));
    return scaleRgb(c, 0.93 + 0.12 * fractal(a * 3, b * 3, 3, 5));
}
Rgb underside(double a, double b) { return scaleRgb(hexRgb(0xa9b3b8), 0.95 + 0.08 * fractal(a * 2, b * 2, 3, 9)); }

void drawDrakenBody(Picture& p) {
    using namespace atlas;
    const double xSpan = kDrakenXMax - kDrakenXMin;
    p.paint([&](double s, double t, Rgb& c, double& alpha) {
        if (inside(kDrakenCanopy, s, t)) {
            // tinted glass, its frame opaque
            const double u = across(kDrakenCanopy, s), v = up(kDrakenCanopy, t);
            const bool frame = u < 0.06 || u > 0.96 || std::fabs(u - 0.25) < 0.03 || v < 0.06 || v > 0.94 ||
                               (u > 0.62 && std::fabs(v - 0.5) < 0.02);
            c = frame ? hexRgb(0x3a4030) : mixRgb(hexRgb(0x9fc4d8), hexRgb(0xffffff), 0.3 * (1 - std::fabs(v - 0.5) * 2));
            alpha = frame ? 1.0 : 0.42;
            return;
        }
        if (inside(kDrakenDark, s, t) || (s > 0.84 && t < 0.85)) {
            c = scaleRgb(hexRgb(0x1c1c1e), 0.9 + 0.2 * fractal(s * 40, t * 40, 2, 3));
            return;
        }
        if (inside(kDrakenSide, s, t)) {
            const double x = kDrakenXMin + across(kDrakenSide, s) * xSpan;
            const double y = kDrakenYMin + up(kDrakenSide, t) * (kDrakenYMax - kDrakenYMin);
            c = y > 0.98 ? camouflage(x, y * 2.5) : underside(x, y);
            if (x > 8.25) c = hexRgb(0x3b3f3a);                                       // radome
            if (x < -5.25) c = scaleRgb(hexRgb(0x7b7670), 0.9 + 0.1 * std::sin(y * 40));  // nozzle ring
            return;
        }
        const bool top = inside(kDrakenTop, s, t);
        const UvRect& r = top ? kDrakenTop : kDrakenBottom;
        const double z = -kDrakenZHalf + across(r, s) * 2 * kDrakenZHalf;
        const double x = kDrakenXMin + up(r, t) * xSpan;
        c = top ? camouflage(x, z) : underside(x, z);
        if (x > 8.25) c = hexRgb(0x3b3f3a);
        if (x < -5.25) c = hexRgb(0x7b7670);
        // anti-glare panel ahead of the canopy
        if (top && x > 6.5 && x < 8.25 && std::fabs(z) < 0.3) c = hexRgb(0x1e211c);
    });

    cairo_t* cr = p.cr();
    // panel lines: fuselage frames and wing panels, above and below
    for (const UvRect* r : {&kDrakenTop, &kDrakenBottom}) {
        p.clip(*r);
        p.colour(hexRgb(0x000000), 0.35);
        auto sAt = [&](double z) { return r->s0 + (z + kDrakenZHalf) / (2 * kDrakenZHalf) * (r->s1 - r->s0); };
        auto tAt = [&](double x) { return r->t0 + (x - kDrakenXMin) / (kDrakenXMax - kDrakenXMin) * (r->t1 - r->t0); };
        for (double x : {7.8, 6.8, 4.4, 2.8, 0.6, -1.8, -4.0}) p.line(sAt(-0.75), tAt(x), sAt(0.75), tAt(x), 0.8);
        for (double z : {-3.4, -2.1, -1.3, 1.3, 2.1, 3.4}) p.line(sAt(z), tAt(-4.8), sAt(z), tAt(3.0 - std::fabs(z) * 1.3), 0.8);
        for (double z : {-0.4, 0.4}) p.line(sAt(z), tAt(-5.6), sAt(z), tAt(8.2), 0.6);
        // elevons along the trailing edge
        p.line(sAt(-4.7), tAt(-4.15), sAt(-0.8), tAt(-4.15), 0.8);
        p.line(sAt(0.8), tAt(-4.15), sAt(4.7), tAt(-4.15), 0.8);
        // national markings on both wings: blue disc with three gold crowns
        for (double z : {-3.1, 3.1}) {
            const double s = sAt(z), t = tAt(-2.9);
            p.colour(hexRgb(0xf2c230));
            p.disc(s, t, 8.5);
            p.colour(hexRgb(0x1d4f9c));
            p.disc(s, t, 7.3);
            p.colour(hexRgb(0xf2c230));
            for (int k = 0; k < 3; ++k) {
                const double a = -kPi / 2 + k * 2 * kPi / 3;
                p.disc(s + 3.3 * std::cos(a) / p.size(), t - 3.3 * std::sin(a) / p.size(), 1.7);
            }
        }
    }
    p.clip(kDrakenSide);
    {
        const UvRect& r = kDrakenSide;
        auto sAt = [&](double x) { return r.s0 + (x - kDrakenXMin) / (kDrakenXMax - kDrakenXMin) * (r.s1 - r.s0); };
        auto tAt = [&](double y) { return r.t0 + (y - kDrakenYMin) / (kDrakenYMax - kDrakenYMin) * (r.t1 - r.t0); };
        p.colour(hexRgb(0x000000), 0.35);
        for (double x : {7.8, 6.8, 4.4, 2.8, 0.6, -1.8, -4.0}) p.line(sAt(x), tAt(0.4), sAt(x), tAt(1.85), 0.8);
        p.line(sAt(-5.4), tAt(1.1), sAt(8.2), tAt(1.1), 0.6);
        // rudder hinge line and fin panel
        p.line(sAt(-4.35), tAt(1.9), sAt(-4.9), tAt(3.55), 0.8);
        // roundel on the fin and a yellow-edged warning triangle near the cockpit
        p.colour(hexRgb(0xf2c230));
        p.disc(sAt(-4.0), tAt(2.55), 6.0);
        p.colour(hexRgb(0x1d4f9c));
        p.disc(sAt(-4.0), tAt(2.55), 5.0);
        p.colour(hexRgb(0xc8302a));
        cairo_move_to(cr, p.px(sAt(4.2)), p.py(tAt(1.45)));
        cairo_line_to(cr, p.px(sAt(4.0)), p.py(tAt(1.25)));
        cairo_line_to(cr, p.px(sAt(4.4)), p.py(tAt(1.25)));
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    p.unclip();
}

void drawDrakenGear(Picture& p) {
    using namespace atlas;
    p.paint([&](double s, double t, Rgb& c, double&) {
        if (inside(kGearTyre, s, t)) {
            // rubber with tread grooves around the tyre
            const double v = up(kGearTyre, t);
            const bool groove = std::fabs(v - 0.5) < 0.12 && std::fmod(across(kGearTyre, s) * 64, 1.0) < 0.3;
            c = scaleRgb(hexRgb(0x26272a), (groove ? 0.6 : 1.0) * (0.9 + 0.2 * fractal(s * 60, t * 30, 2, 11)));
        } else if (inside(kGearHub, s, t)) {
            const double dx = across(kGearHub, s) - 0.5, dy = up(kGearHub, t) - 0.5;
            const double r = std::hypot(dx, dy) * 2;
            c = scaleRgb(hexRgb(0xb7bcbf), r < 0.25 ? 0.7 : (r > 0.9 ? 0.55 : 0.95 - 0.2 * r));
        } else if (inside(kGearStrut, s, t)) {
            // polished oleo: a bright band across the round strut
            const double v = across(kGearStrut, s);
            c = scaleRgb(hexRgb(0xc9ced2), 0.6 + 0.4 * std::sin(v * kPi));
        } else if (inside(kGearDoor, s, t)) {
            c = scaleRgb(hexRgb(0xa9b3b8), 0.95 + 0.08 * fractal(s * 20, t * 20, 3, 21));
        } else {
            c = scaleRgb(hexRgb(0x8e9a7a), 0.95 + 0.08 * fractal(s * 20, t * 20, 3, 23));
        }
    });
    p.colour(hexRgb(0x000000), 0.5);
    for (double s : {0.52, 0.98}) p.line(s, 0.52, s, 0.73, 1.2);
    p.colour(hexRgb(0xc8302a));
    p.line(0.5, 0.515, 1.0, 0.515, 3);
    // hub bolts
    p.colour(hexRgb(0x55595c));
    for (int k = 0; k < 6; ++k) {
        const double a = k * kPi / 3;
        p.disc(0.25 + 0.09 * std::cos(a), 0.5 + 0.09 * std::sin(a), 3);
    }
}

void drawDrakenStores(Picture& p) {
    using namespace atlas;
    p.paint([&](double s, double t, Rgb& c, double&) {
        const bool right = t >= kStoreRight.t0;
        const UvRect& r = right ? kStoreRight : kStoreLeft;
        const double u = across(r, s), v = up(r, t);
        // u runs from the nose (0) to the tail (1), v once round
        c = scaleRgb(hexRgb(0x5d6650), 0.92 + 0.1 * fractal(s * 12, t * 12, 3, 41) + 0.08 * std::cos(v * 2 * kPi));
        if (u < 0.12) c = hexRgb(0x2d2f2c);
        if (std::fabs(u - 0.22) < 0.025) c = hexRgb(0xe0b22a);
        if (right && std::fabs(u - 0.29) < 0.015) c = hexRgb(0xe0b22a);
        if (u > 0.9) c = scaleRgb(c, 0.75);
    });
    p.colour(hexRgb(0x000000), 0.4);
    for (const UvRect* r : {&kStoreLeft, &kStoreRight})
        for (double u : {0.45, 0.75}) p.line(r->at(u, 0).s, r->t0, r->at(u, 0).s, r->t1, 0.8);
}

void drawPuff(Picture& p, uint64_t seed) {
    p.paint([&](double s, double t, Rgb& c, double& alpha) {
        const double dx = s * 2 - 1, dy = t * 2 - 1;
        const double r = std::hypot(dx, dy);
        const double n = fractal(s * 6, t * 6, 4, seed);
        // soft round edge, reaching 0 before the square's border
        const double edge = std::clamp((0.98 - r) / 0.5, 0.0, 1.0);
        alpha = edge * edge * (3 - 2 * edge) * (0.55 + 0.45 * n);
        if (r >= 0.98) alpha = 0;
        c = scaleRgb(hexRgb(0xffffff), 0.9 + 0.1 * n);
    });
}

// ---------------------------------------------------------------- bomber

Rgb bareMetal(double a, double b, uint64_t seed) {
    // panels of slightly different tone, with fine streaks
    const double panel = cellValue(int(std::floor(a / 1.6)), int(std::floor(b / 0.9)), seed);
    return scaleRgb(hexRgb(0xb9bec2), 0.9 + 0.1 * panel + 0.05 * fractal(a * 1.5, b * 6, 3, seed + 7));
}

void drawTuFuselage(Picture& p) {
    using namespace atlas;
    const double xSpan = kTuXMax - kTuXMin;
    p.paint([&](double s, double t, Rgb& c, double&) {
        if (inside(kTuNacelle, s, t)) {
            const double u = across(kTuNacelle, s), v = up(kTuNacelle, t);
            c = bareMetal(u * 17, v * 4, 61);
            if (u > 0.875) c = scaleRgb(hexRgb(0x8d9296), 0.9 + 0.1 * v);  // spinner
            else if (u > 0.82) c = scaleRgb(c, 0.85);                   // cowling lip
            // exhaust soot along the lower sides behind the wing
            if (u < 0.45 && std::fabs(std::fabs(v - 0.5) - 0.2) < 0.08) c = scaleRgb(c, 0.55 + 0.6 * u);
            return;
        }
        if (t > kTuNacelle.t1) {
            c = hexRgb(0x202426);
            return;
        }
        const bool rightSide = inside(kTuSideRight, s, t), leftSide = inside(kTuSideLeft, s, t);
        if (rightSide || leftSide) {
            const UvRect& r = rightSide ? kTuSideRight : kTuSideLeft;
            const double fx = rightSide ? across(r, s) : 1 - across(r, s);
            const double x = kTuXMin + fx * xSpan, y = kTuYMin + up(r, t) * (kTuYMax - kTuYMin);
            c = bareMetal(x, y, 71);
            // glazed nose, cockpit windows and the tail gunner's glazing
            if (x > 18.4 && y < 0.5) c = mixRgb(hexRgb(0x2b4256), hexRgb(0x7fa2b8), 0.5 + 0.5 * std::sin(x * 8));
            if (x > 15.6 && x < 17.4 && y > 0.55 && y < 1.05) c = hexRgb(0x22323f);
            if (x < -26.7) c = hexRgb(0x2b4256);
            return;
        }
        const bool top = inside(kTuTop, s, t);
        const UvRect& r = top ? kTuTop : kTuBottom;
        const double x = kTuXMin + across(r, s) * xSpan, z = -kTuZHalf + up(r, t) * 2 * kTuZHalf;
        c = bareMetal(x, z, top ? 81 : 83);
        if (top && x > 15.6 && x < 17.4 && std::fabs(z) < 0.9) c = hexRgb(0x22323f);
        if (!top && x > -8.5 && x < 3.5 && std::fabs(z) < 0.55) c = scaleRgb(c, 0.8);  // bomb bay
    });

    // panel lines: frames along the fuselage and in the nose glazing
    p.colour(hexRgb(0x000000), 0.3);
    for (double x = -27.0; x < 20.0; x += 1.6) {
        const double f = (x - kTuXMin) / xSpan;
        for (const UvRect* r : {&kTuSideRight, &kTuTop, &kTuBottom}) p.line(r->at(f, 0).s, r->t0, r->at(f, 0).s, r->t1, 0.7);
        p.line(kTuSideLeft.at(1 - f, 0).s, kTuSideLeft.t0, kTuSideLeft.at(1 - f, 0).s, kTuSideLeft.t1, 0.7);
    }
    for (double u = 0.05; u < 0.95; u += 0.12) p.line(0, kTuNacelle.at(0, u).t, 1, kTuNacelle.at(0, u).t, 0.6);
    // red tactical number on the nose, both sides
    for (bool right : {true, false}) {
        const UvRect& r = right ? kTuSideRight : kTuSideLeft;
        const double f = (13.2 - kTuXMin) / xSpan;
        const double s = right ? r.at(f, 0).s : r.at(1 - f, 0).s;
        const double t = r.at(0, (0.35 - kTuYMin) / (kTuYMax - kTuYMin)).t;
        cairo_t* cr = p.cr();
        cairo_save(cr);
        selectFace(cr, Face::SansBold, 18);
        cairo_text_extents_t e;
        cairo_text_extents(cr, "21", &e);
        cairo_move_to(cr, p.px(s) - e.width / 2 - e.x_bearing, p.py(t) - e.height / 2 - e.y_bearing);
        // the fuselage picture is stretched along x by the mesh: narrow the digits to match
        cairo_set_source_rgb(cr, 0.75, 0.1, 0.08);
        cairo_show_text(cr, "21");
        cairo_restore(cr);
    }
}

void drawTuWings(Picture& p) {
    using namespace atlas;
    p.paint([&](double s, double t, Rgb& c, double&) {
        if (inside(kTuFin, s, t)) {
            c = bareMetal(across(kTuFin, s) * 12, up(kTuFin, t) * 9, 101);
        } else if (inside(kTuTail, s, t)) {
            c = bareMetal(across(kTuTail, s) * 16, up(kTuTail, t) * 9, 103);
        } else {
            const bool top = inside(kTuWingTop, s, t);
            const UvRect& r = top ? kTuWingTop : kTuWingBottom;
            c = bareMetal(across(r, s) * 50, up(r, t) * 21, top ? 105 : 107);
        }
    });
    cairo_t* cr = p.cr();
    auto wingPoint = [](const UvRect& r, double x, double z) {
        return r.at((z + kTuWingZHalf) / (2 * kTuWingZHalf), (x - kTuWingXMin) / (kTuWingXMax - kTuWingXMin));
    };
    // leading and trailing edge of the right wing (model units), for spars and flaps
    auto le = [](double z) { return 7.63 - (7.63 + 10.5) * z / 24.82; };
    auto te = [](double z) { return -1.55 - (12.55 - 1.55) * z / 24.82; };
    for (const UvRect* r : {&kTuWingTop, &kTuWingBottom}) {
        p.clip(*r);
        p.colour(hexRgb(0x000000), 0.32);
        for (double side : {-1.0, 1.0}) {
            for (double f : {0.15, 0.4, 0.68}) {
                const Vec2 a = wingPoint(*r, le(1.5) + (te(1.5) - le(1.5)) * f, side * 1.5);
                const Vec2 b = wingPoint(*r, le(24.5) + (te(24.5) - le(24.5)) * f, side * 24.5);
                p.line(a.s, a.t, b.s, b.t, 0.8);
            }
            for (double z = 3.0; z < 24.5; z += 2.4) {
                const Vec2 a = wingPoint(*r, le(z), side * z), b = wingPoint(*r, te(z), side * z);
                p.line(a.s, a.t, b.s, b.t, 0.6);
            }
            // flap and aileron line
            const Vec2 a = wingPoint(*r, te(1.5) + 1.0, side * 1.5), b = wingPoint(*r, te(24.0) + 0.7, side * 24.0);
            p.colour(hexRgb(0x000000), 0.5);
            p.line(a.s, a.t, b.s, b.t, 1.0);
            p.colour(hexRgb(0x000000), 0.32);
            // red stars near the tips
            const Vec2 c = wingPoint(*r, (le(19.5) + te(19.5)) / 2, side * 19.5);
            p.colour(hexRgb(0xffffff));
            star(p, c.s, c.t, 9.0, 0);
            cairo_fill(cr);
            p.colour(hexRgb(0xc4161c));
            star(p, c.s, c.t, 7.2, 0);
            cairo_fill(cr);
            p.colour(hexRgb(0x000000), 0.32);
        }
    }
    // fin: rudder line and a red star
    p.clip(kTuFin);
    auto finPoint = [](double x, double y) {
        return kTuFin.at((x - kTuFinXMin) / (kTuFinXMax - kTuFinXMin), (y - kTuFinYMin) / (kTuFinYMax - kTuFinYMin));
    };
    p.colour(hexRgb(0x000000), 0.45);
    const Vec2 r0 = finPoint(-26.2, 1.4), r1 = finPoint(-27.6, 8.7);
    p.line(r0.s, r0.t, r1.s, r1.t, 1.0);
    const Vec2 sc = finPoint(-24.3, 4.3);
    p.colour(hexRgb(0xffffff));
    star(p, sc.s, sc.t, 13, 0);
    cairo_fill(cr);
    p.colour(hexRgb(0xc4161c));
    star(p, sc.s, sc.t, 10.5, 0);
    cairo_fill(cr);
    p.clip(kTuTail);
    p.colour(hexRgb(0x000000), 0.4);
    p.line(kTuTail.s0, kTuTail.at(0, 0.12).t, kTuTail.s1, kTuTail.at(0, 0.12).t, 1.0);
    p.unclip();
}

// Four blades from the hub to the rim of the disc; everything between them transparent.
void drawPropeller(Picture& p) {
    p.paint([](double, double, Rgb& c, double& alpha) {
        c = hexRgb(0x3a3d40);
        alpha = 0;
    });
    cairo_t* cr = p.cr();
    const double cx = p.size() / 2.0, cy = p.size() / 2.0, rim = p.size() / 2.0 - 1;
    for (int k = 0; k < 4; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * kPi / 2 + 0.3);
        // a paddle blade: widest a third of the way out, rounded tip
        cairo_move_to(cr, rim * 0.08, -rim * 0.05);
        cairo_curve_to(cr, rim * 0.35, -rim * 0.13, rim * 0.7, -rim * 0.10, rim * 0.97, -rim * 0.045);
        cairo_curve_to(cr, rim * 1.0, -rim * 0.02, rim * 1.0, rim * 0.02, rim * 0.97, rim * 0.04);
        cairo_curve_to(cr, rim * 0.7, rim * 0.07, rim * 0.35, rim * 0.08, rim * 0.08, rim * 0.05);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -rim * 0.12, 0, rim * 0.08);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.44, 0.46);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.21, 0.22);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
}

Image drawn(PictureId id, void (*draw)(Picture&)) {
    Picture p(pictureInfo(id).width);
    draw(p);
    return p.image();
}

}  // namespace

const std::vector<PictureDrawing>& aircraftPictureDrawings() {
    using P = PictureId;
    static const std::vector<PictureDrawing> drawings = {
        {P::DrakenBody, false, [] { return drawn(P::DrakenBody, drawDrakenBody); }},
        {P::DrakenGear, true, [] { return drawn(P::DrakenGear, drawDrakenGear); }},
        {P::DrakenStores, true, [] { return drawn(P::DrakenStores, drawDrakenStores); }},
        {P::DrakenContrail, false, [] { return drawn(P::DrakenContrail, [](Picture& p) { drawPuff(p, 1201); }); }},
        {P::Tu95Fuselage, true, [] { return drawn(P::Tu95Fuselage, drawTuFuselage); }},
        {P::Tu95Wings, true, [] { return drawn(P::Tu95Wings, drawTuWings); }},
        {P::Tu95Propeller, false, [] { return drawn(P::Tu95Propeller, drawPropeller); }},
        {P::Tu95Contrail, false, [] { return drawn(P::Tu95Contrail, [](Picture& p) { drawPuff(p, 2301); }); }},
    };
    return drawings;
}
