#include "pictures/preview.h"

#include <cairo.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>

#include "common/canvas.h"
#include "common/maths.h"
#include "meshes/geometry.h"
#include "pictures/menu_layout.h"
#include "pictures/scene_parts.h"

namespace {

// ---- Sampling ------------------------------------------------------------------------

int wrapIndex(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Texel (i, j) with j counted from the bottom row, as OpenGL sees the uploaded file.
const uint8_t* texel(const Image& image, int i, int j) {
    return image.at(wrapIndex(i, image.width), image.height - 1 - wrapIndex(j, image.height));
}

// ---- A tiny fixed-function pipeline for the scene views ------------------------------

// Column-major 4 x 4 matrix, as OpenGL stores it.
struct Mat4 {
    double m[16];
    static Mat4 identity() {
        Mat4 r{};
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
        return r;
    }
    Mat4 operator*(const Mat4& b) const {
        Mat4 r{};
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double s = 0.0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[c * 4 + k];
                r.m[c * 4 + row] = s;
            }
        return r;
    }
    Vec3 apply(const Vec3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
};

Mat4 translate(double x, double y, double z) {
    Mat4 r = Mat4::identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// glRotatef about a unit axis.
Mat4 rotate(double degrees, double x, double y, double z) {
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    Mat4 r = Mat4::identity();
    r.m[0] = x * x * k + c;
    r.m[1] = y * x * k + z * s;
    r.m[2] = x * z * k - y * s;
    r.m[4] = x * y * k - z * s;
    r.m[5] = y * y * k + c;
    r.m[6] = y * z * k + x * s;
    r.m[8] = x * z * k + y * s;
    r.m[9] = y * z * k - x * s;
    r.m[10] = z * z * k + c;
    return r;
}

Mat4 transform(const Vec3& pos, const Vec3& rot) {
    return translate(pos.x, pos.y, pos.z) * rotate(rot.x, 1, 0, 0) * rotate(rot.y, 0, 1, 0) *
           rotate(rot.z, 0, 0, 1);
}

struct Corner {
    double s, t;
    Vec3 p;
};

class View {
public:
    View(int w, int h) : w_(w), h_(h), colour_(size_t(w) * h), depth_(size_t(w) * h, 1e30) {}

    void clear(const Rgb& c) {
        std::fill(colour_.begin(), colour_.end(), c);
        std::fill(depth_.begin(), depth_.end(), 1e30);
    }

    // One textured quad (two triangles 0-1-2 and 0-2-3) under modelview `mv`, colour
    // factor `light` (the clamped lit colour), back faces culled when `cull`.
    void quad(const Mat4& mv, const Image* tex, const Corner (&c)[4], bool blend, bool depthWrite, bool cull,
              double light = 1.0) {
        Vec3 e[4];
        for (int i = 0; i < 4; ++i) e[i] = mv.apply(c[i].p);
        triangle(e, c, 0, 1, 2, tex, blend, depthWrite, cull, light);
        triangle(e, c, 0, 2, 3, tex, blend, depthWrite, cull, light);
    }

    Image image() const {
        Image out(w_, h_);
        for (int i = 0; i < w_ * h_; ++i) {
            out.rgba[i * 4 + 0] = uint8_t(std::lround(clamp01(colour_[i].r) * 255));
            out.rgba[i * 4 + 1] = uint8_t(std::lround(clamp01(colour_[i].g) * 255));
            out.rgba[i * 4 + 2] = uint8_t(std::lround(clamp01(colour_[i].b) * 255));
            out.rgba[i * 4 + 3] = 255;
        }
        return out;
    }

private:
    void triangle(const Vec3* e, const Corner (&c)[4], int i0, int i1, int i2, const Image* tex, bool blend,
                  bool depthWrite, bool cull, double light) {
        const Vec3 a = e[i0], b = e[i1], d = e[i2];
        const Vec3 ab = b - a, ad = d - a;
        const Vec3 n = cross(ab, ad);
        // Counter-clockwise as seen from the eye when the normal faces the eye.
        if (cull && dot(n, a) >= 0.0) return;
        const double th = std::tan(kPi / 6.0), aspect = double(w_) / h_;
        for (int py = 0; py < h_; ++py) {
            for (int px = 0; px < w_; ++px) {
                const Vec3 dir{(2.0 * (px + 0.5) / w_ - 1.0) * th * aspect, (1.0 - 2.0 * (py + 0.5) / h_) * th, -1.0};
                // Moller-Trumbore.
                const Vec3 pv = cross(dir, ad);
                const double det = dot(ab, pv);
                if (std::fabs(det) < 1e-12) continue;
                const double inv = 1.0 / det;
                const Vec3 tv{-a.x, -a.y, -a.z};
                const double u = dot(tv, pv) * inv;
                if (u < 0.0 || u > 1.0) continue;
                const Vec3 qv = cross(tv, ab);
                const double v = dot(dir, qv) * inv;
                if (v < 0.0 || u + v > 1.0) continue;
                const double dist = dot(ad, qv) * inv;  // eye depth, since dir.z = -1
                if (dist < 1.0 || dist > 2048.0) continue;
                const size_t k = size_t(py) * w_ + px;
                if (dist >= depth_[k]) continue;
                const double s = c[i0].s + u * (c[i1].s - c[i0].s) + v * (c[i2].s - c[i0].s);
                const double t = c[i0].t + u * (c[i1].t - c[i0].t) + v * (c[i2].t - c[i0].t);
                double rgba[4] = {1, 1, 1, 1};
                if (tex) sampleTexture(*tex, s, t, rgba);
                const Rgb src{rgba[0] * light, rgba[1] * light, rgba[2] * light};
                colour_[k] = blend ? mixRgb(colour_[k], src, rgba[3]) : src;
                if (depthWrite) depth_[k] = dist;
            }
        }
    }

    int w_, h_;
    std::vector<Rgb> colour_;
    std::vector<double> depth_;
};

struct SceneState {
    Vec3 cameraPos, cameraRot, sceneryPos, sceneryRot;
    enum { Runway, TerrainNear, TerrainFar, Clouds } backdrop;
    double cloudOffset;
};

const std::map<std::string, SceneState>& views() {
    static const std::map<std::string, SceneState> table = {
        // Scene 1 at the start of the run, and while climbing (with regular ticks).
        {"s1_takeoff_start", {{0, 0, -16}, {24, -30, 0}, {980, -0.3f, 0}, {0, 0, 0}, SceneState::Runway, 0}},
        {"s1_level_12s", {{0, 0, -16}, {0, -30, 0}, {-181, -7.8, 0}, {0, 0, 0}, SceneState::Runway, 0}},
        {"s1_climb_17s", {{0, 0, -23.2}, {0, 60, 0}, {-650, -28.8, 0}, {0, 0, 0}, SceneState::Runway, 0}},
        // Scene 2 over the near tiles, then over the far tiles.
        {"s2_near_18_5s", {{0, 0, -13}, {0, -90, -70}, {516, -78, 0}, {0, 0, 0}, SceneState::TerrainNear, 0}},
        {"s2_near_21_9s", {{0, 0, -13}, {0, -90, -70}, {-200, -316, 0}, {0, 0, 0}, SceneState::TerrainNear, 0}},
        {"s2_far_22_1s", {{0, 0, -13}, {0, -90, -70.0}, {-221, -323, -1}, {0.17, -0.1, 0}, SceneState::TerrainFar, 0}},
        {"s2_far_26s", {{0, 0, -13}, {0, -90, -71}, {-1061, -603, -40}, {7, -4, 0}, SceneState::TerrainFar, 0}},
        // Cloud sky: scene 3 looking down, scene 3 orbit, scene 5 forward, scene 7 orbit.
        {"s3_down", {{0, 0, -55}, {90, 90, 0}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 0.4}},
        {"s3_orbit", {{0, 0, -60}, {10, 260, 0}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 0.9}},
        {"s4_cross", {{0, 0, 50}, {35, 190, 0}, {0, 100, -80}, {0, 0, 0}, SceneState::Clouds, 0.1}},
        {"s5_forward", {{0, 0, -5}, {0, 90, 2}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 0.3}},
        {"s7_orbit", {{0, 0, -80}, {55, 220, 0}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 1.2}},
        {"s7_orbit_sun", {{0, 0, -70}, {20, 20, 0}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 1.6}},
        // Looking up at the sun from the middle of the box.
        {"sun_up", {{0, 0, 0}, {-45, 18, 0}, {0, 0, 0}, {0, 0, 0}, SceneState::Clouds, 0}},
    };
    return table;
}

Image loadPicture(const std::string& dir, const std::string& name) { return readBmp(dir + "/" + name); }

void drawRunwayScene(View& view, const std::string& dir, const SceneState& st) {
    static std::map<std::string, Image> cache;
    auto tex = [&](const std::string& name) -> const Image* {
        auto it = cache.find(dir + name);
        if (it == cache.end()) it = cache.emplace(dir + name, loadPicture(dir, name)).first;
        return &it->second;
    };
    // Plain sky: camera rotation and the scenery's height only.
    const Mat4 sky = translate(0, st.sceneryPos.y, 0) * rotate(st.cameraRot.x, 1, 0, 0) *
                     rotate(st.cameraRot.y, 0, 1, 0) * rotate(st.cameraRot.z, 0, 0, 1);
    const Image* s1 = tex("runway/sky1.bmp");
    const Corner walls[4][4] = {
        {{0.005, 0.995, {-800, 700, -800}}, {0.995, 0.995, {-800, 700, 800}}, {0.995, 0.005, {-800, -5, 800}}, {0, 0.005, {-800, -5, -800}}},
        {{0, 0.005, {-800, -5, -800}}, {0.995, 0.005, {800, -5, -800}}, {0.995, 0.995, {800, 700, -800}}, {0.005, 0.995, {-800, 700, -800}}},
        {{0, 0.005, {800, -5, -800}}, {0.995, 0.005, {800, -5, 800}}, {0.995, 0.995, {800, 700, 800}}, {0.005, 0.995, {800, 700, -800}}},
        {{0.005, 0.995, {-800, 700, 800}}, {0.995, 0.995, {800, 700, 800}}, {0.995, 0.005, {800, -5, 800}}, {0, 0.005, {-800, -5, 800}}},
    };
    for (const auto& w : walls) view.quad(sky, s1, w, false, true, true);
    const Mat4 mv = transform(st.cameraPos, st.cameraRot) * transform(st.sceneryPos, st.sceneryRot);
    const Corner ground[4] = {{0.005, 0, {-2100, -0.2, 2100}}, {50, 0, {2100, -0.2, 2100}},
                              {50, 50, {2100, -0.2, -2100}}, {0.005, 50, {-2100, -0.2, -2100}}};
    const Corner grass[4] = {{0.005, 0, {-1032, -0.04, 32}}, {50, 0, {1032, -0.04, 32}},
                             {50, 1, {1032, -0.04, -32}}, {0.005, 1, {-1032, -0.04, -32}}};
    const Corner runway[4] = {{0.005, 0, {-1000, 0, 8}}, {50, 0, {1000, 0, 8}}, {50, 1, {1000, 0, -8}},
                              {0.005, 1, {-1000, 0, -8}}};
    view.quad(mv, tex("runway/ground.bmp"), ground, true, true, true);
    view.quad(mv, tex("runway/grass_runway.bmp"), grass, true, true, true);
    view.quad(mv, tex("runway/runway.bmp"), runway, true, true, true);
}

void drawTerrainScene(View& view, const std::string& dir, const SceneState& st, bool far) {
    const double L = far ? 2100 : 700;
    const std::string set = far ? "ground3/ground3_" : "ground2/ground2_";
    std::vector<Image> tiles;
    for (int i = 1; i <= 4; ++i) tiles.push_back(loadPicture(dir, set + std::to_string(i) + ".bmp"));
    const Mat4 mv = transform(st.cameraPos, st.cameraRot) * transform(st.sceneryPos, st.sceneryRot);
    const Corner q[4][4] = {
        {{0.002, 0, {0, 0, L}}, {0.998, 0, {0, 0, 0}}, {0.998, 1, {-L, 0, 0}}, {0.002, 1, {-L, 0, L}}},
        {{0.002, 0, {0, 0, 0}}, {0.998, 0, {0, 0, -L}}, {0.998, 1, {-L, 0, -L}}, {0.002, 1, {-L, 0, 0}}},
        {{0.002, 0, {L, 0, L}}, {0.998, 0, {L, 0, 0}}, {0.998, 1, {0, 0, 0}}, {0.002, 1, {0, 0, L}}},
        {{0.002, 0, {L, 0, 0}}, {0.998, 0, {L, 0, -L}}, {0.998, 1, {0, 0, -L}}, {0.002, 1, {0, 0, 0}}},
    };
    for (int i = 0; i < 4; ++i) view.quad(mv, &tiles[i], q[i], true, true, true);
}

void drawCloudScene(View& view, const std::string& dir, const SceneState& st) {
    auto pic = [&](const char* name) { return loadPicture(dir, std::string("sky2/") + name); };
    const Image ground = pic("sky2_ground.bmp"), wall = pic("sky2.bmp"), top = pic("sky2_top.bmp"),
                border = pic("sky2_cloud_border.bmp"), l1 = pic("sky2_cloudl1.bmp"), l2 = pic("sky2_cloudl2.bmp"),
                l3 = pic("sky2_cloudl3.bmp"), sun = pic("sun.bmp");
    const Mat4 mv = transform(st.cameraPos, st.cameraRot) * transform(st.sceneryPos, st.sceneryRot);
    const double u = st.cloudOffset;
    auto q = [&](const Image& img, std::initializer_list<Corner> cs) {
        Corner c[4];
        int i = 0;
        for (const Corner& k : cs) c[i++] = k;
        view.quad(mv, &img, c, true, false, true);
    };
    q(ground, {{0.002, 0.6 * u + 0.002, {-700, -500, -700}}, {0.998, 0.6 * u + 0.002, {-700, -500, 700}},
               {0.998, 0.6 * u + 0.998, {700, -500, 700}}, {0.002, 0.6 * u + 0.998, {700, -500, -700}}});
    q(wall, {{0.002, 0.998, {-500, 500, -500}}, {0.998, 0.998, {-500, 500, 500}}, {0.998, 0.002, {-500, -500, 500}}, {0.002, 0.002, {-500, -500, -500}}});
    q(wall, {{0.002, 0.002, {-500, -500, -500}}, {0.998, 0.002, {500, -500, -500}}, {0.998, 0.998, {500, 500, -500}}, {0.002, 0.998, {-500, 500, -500}}});
    q(wall, {{0.002, 0.002, {500, -500, -500}}, {0.998, 0.002, {500, -500, 500}}, {0.998, 0.998, {500, 500, 500}}, {0.002, 0.998, {500, 500, -500}}});
    q(wall, {{0.002, 0.998, {-500, 500, 500}}, {0.998, 0.998, {500, 500, 500}}, {0.998, 0.002, {500, -500, 500}}, {0.002, 0.002, {-500, -500, 500}}});
    q(top, {{0.002, 0.998, {500, 500, -500}}, {0.998, 0.998, {500, 500, 500}}, {0.998, 0.002, {-500, 500, 500}}, {0.002, 0.002, {-500, 500, -500}}});
    const struct {
        const Image* img;
        double y, k;
    } layers[3] = {{&l3, -213, 0.6}, {&l2, -203, 0.8}, {&l1, -193, 1.0}};
    for (const auto& l : layers)
        q(*l.img, {{0, l.k * u, {-500, l.y, -500}}, {1, l.k * u, {-500, l.y, 500}}, {1, l.k * u + 1, {500, l.y, 500}}, {0, l.k * u + 1, {500, l.y, -500}}});
    q(border, {{0, 0, {-501, -192, -501}}, {1, 0, {-501, -192, 501}}, {1, 1, {501, -192, 501}}, {0, 1, {501, -192, -501}}});
    Mat4 sm = mv * translate(100, 490, -300);
    sm.m[0] = sm.m[5] = sm.m[10] = 1;
    sm.m[1] = sm.m[2] = sm.m[4] = sm.m[6] = sm.m[8] = sm.m[9] = 0;
    const Corner sc[4] = {{0, 1, {-35, -35, 0}}, {1, 1, {35, -35, 0}}, {1, 0, {35, 35, 0}}, {0, 0, {-35, 35, 0}}};
    view.quad(sm, &sun, sc, true, false, true);
}

// ---- Menu composition -----------------------------------------------------------------

// Paints a screen-parallel quad at depth z (eye x0..x1, y0..y1) with texture coordinates
// s0..s1 and t0..t1 (bottom to top) over the window canvas.
void screenQuad(Canvas& win, const Image& tex, double x0, double x1, double y0, double y1, double z, double s0,
                double s1, double t0, double t1) {
    const menu::Point a = menu::eyeToWindow(x0, y1, z), b = menu::eyeToWindow(x1, y0, z);
    for (int py = int(std::floor(a.y)); py <= int(std::ceil(b.y)); ++py) {
        for (int px = int(std::floor(a.x)); px <= int(std::ceil(b.x)); ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            if (cx < a.x || cx >= b.x || cy < a.y || cy >= b.y) continue;
            if (px < 0 || py < 0 || px >= win.width || py >= win.height) continue;
            const double fx = (cx - a.x) / (b.x - a.x), fy = (cy - a.y) / (b.y - a.y);
            double rgba[4];
            sampleTexture(tex, s0 + (s1 - s0) * fx, t1 + (t0 - t1) * fy, rgba);
            win.blend(px, py, Rgb{rgba[0], rgba[1], rgba[2]}, rgba[3]);
        }
    }
}

Canvas backgroundInWindow(const Image& picture) {
    Canvas win(menu::kWindowWidth, menu::kWindowHeight);
    screenQuad(win, picture, -32, 32, -24, 24, menu::kBackgroundZ, menu::kS0, menu::kS1, 0, 1);
    return win;
}

void outlineRects(cairo_t* cr, const menu::Rect* rects, int count) {
    for (int i = 0; i < count; ++i) {
        const menu::Rect& r = rects[i];
        cairo_rectangle(cr, r.x0 + 0.5, r.y0 + 0.5, r.x1 - r.x0, r.y1 - r.y0);
    }
    cairo_set_source_rgba(cr, 1.0, 0.1, 0.3, 0.85);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

Image canvasOverlay(const Canvas& win, const std::function<void(cairo_t*)>& draw) {
    CairoLayer layer(win.width, win.height);
    paintImage(layer.cr(), canvasToImage(win, false));
    draw(layer.cr());
    Canvas out(win.width, win.height, Rgb{}, 0.0);
    layer.compositeOnto(out);
    return canvasToImage(out, false);
}

}  // namespace


void sampleTexture(const Image& image, double s, double t, double rgba[4]) {
    const double u = s * image.width - 0.5, v = t * image.height - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const int i = int(fu), j = int(fv);
    const double a = u - fu, b = v - fv;
    const uint8_t* p00 = texel(image, i, j);
    const uint8_t* p10 = texel(image, i + 1, j);
    const uint8_t* p01 = texel(image, i, j + 1);
    const uint8_t* p11 = texel(image, i + 1, j + 1);
    for (int c = 0; c < 4; ++c) {
        rgba[c] = ((p00[c] * (1 - a) + p10[c] * a) * (1 - b) + (p01[c] * (1 - a) + p11[c] * a) * b) / 255.0;
    }
}

Image composeMainMenu(const Image& mainPicture, const Image& digits, long score, double widthAngle,
                      double heightAngle, bool hitRects) {
    Canvas win = backgroundInWindow(mainPicture);
    // Score digits: slot i at x 5 - i .. 6 - i, least significant first; a score of 0 is one 0.
    long v = score;
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && v == 0) break;
        const int d = int(v % 10);
        v /= 10;
        const int m = d % 4, n = d / 4;
        screenQuad(win, digits, 5.0 - i, 6.0 - i, menu::kScoreY0, menu::kScoreY1, menu::kScoreZ, 0.25 * m,
                   0.25 * (m + 1), -0.25 * (n + 1), -0.25 * n);
    }
    return canvasOverlay(win, [&](cairo_t* cr) {
        // The hands, lit to white by the menu light.
        auto hand = [&](double angle, double z, const double (*pts)[2], double grey) {
            cairo_new_path(cr);
            for (int k = 0; k < 4; ++k) {
                // glRotatef(angle, 0, 0, -1) applied to the hand's local point.
                const double lx = pts[k][0], ly = pts[k][1];
                const double a = angle * kPi / 180.0;
                const double rx = lx * std::cos(a) + ly * std::sin(a);
                const double ry = -lx * std::sin(a) + ly * std::cos(a);
                const menu::Point w = menu::eyeToWindow(menu::kPivotX + rx, menu::kPivotY + ry, z);
                if (k == 0) cairo_move_to(cr, w.x, w.y);
                else cairo_line_to(cr, w.x, w.y);
            }
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, grey, grey, grey);
            cairo_fill(cr);
        };
        const double white[4][2] = {{-0.5, 0}, {-0.1, -3.5}, {0.1, -3.5}, {0.5, 0}};
        const double diamond[4][2] = {{-1, 0}, {0, -3}, {1, 0}, {0, 1}};
        hand(widthAngle, menu::kWhiteHandZ, white, 1.0);
        hand(heightAngle, menu::kGreyHandZ, diamond, 0.97);
        if (hitRects) outlineRects(cr, menu::kMainButtons, 4);
    });
}

Image composeSettings(const Image& settingsPicture, const Image& check, int resolutionIndex, bool hitRects) {
    Canvas win = backgroundInWindow(settingsPicture);
    const double off = menu::kCheckOffsets[resolutionIndex];
    screenQuad(win, check, menu::kCheckX0, menu::kCheckX1, menu::kCheckY0 - off, menu::kCheckY1 - off,
               menu::kCheckZ, 0.005, 0.995, 0, 1);
    return canvasOverlay(win, [&](cairo_t* cr) {
        if (!hitRects) return;
        outlineRects(cr, menu::kChoices, 8);
        outlineRects(cr, &menu::kBackButton, 1);
        for (double o : menu::kCheckOffsets) {
            const menu::Point c = menu::eyeToWindow((menu::kCheckX0 + menu::kCheckX1) / 2,
                                                    (menu::kCheckY0 + menu::kCheckY1) / 2 - o, menu::kCheckZ);
            cairo_arc(cr, c.x, c.y, 1.5, 0, 2 * kPi);
            cairo_set_source_rgba(cr, 1.0, 1.0, 0.0, 0.9);
            cairo_fill(cr);
        }
    });
}

Image composeFpsOverlay(const Image& digits, int fps) {
    Canvas win(menu::kWindowWidth, menu::kWindowHeight, hexRgb(0x6ca3b9));
    int v = fps;
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && v == 0) break;
        const int d = v % 10;
        v /= 10;
        screenQuad(win, digits, 3.0 - i, 4.0 - i, 10, 11, -20, 0.25 * (d % 4), 0.25 * (d % 4 + 1),
                   -0.25 * (d / 4 + 1), -0.25 * (d / 4));
    }
    screenQuad(win, digits, 4, 6, 10, 11, -20, 0.5, 1.0, -0.75, -0.5);
    return canvasToImage(win, false);
}

Image composeTerrainMosaic(const std::vector<Image>& tiles) {
    const int n = tiles[0].width;
    Image out(2 * n, 2 * n);
    // Tile 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right.
    const int ox[4] = {0, n, 0, n}, oy[4] = {0, 0, n, n};
    for (int k = 0; k < 4; ++k)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const uint8_t* p = tiles[k].at(x, y);
                uint8_t* q = out.at(ox[k] + x, oy[k] + y);
                for (int c = 0; c < 4; ++c) q[c] = p[c];
            }
    return out;
}

std::vector<std::string> previewViewNames() {
    std::vector<std::string> names;
    for (const auto& kv : views()) names.push_back(kv.first);
    return names;
}

Image renderSceneView(const std::string& textureDir, const std::string& name) {
    const auto it = views().find(name);
    if (it == views().end()) throw std::runtime_error("no preview view " + name);
    const SceneState& st = it->second;
    View view(menu::kWindowWidth, menu::kWindowHeight);
    // The window's clear colour.
    view.clear(Rgb{0.424, 0.639, 0.725});
    switch (st.backdrop) {
        case SceneState::Runway: drawRunwayScene(view, textureDir, st); break;
        case SceneState::TerrainNear: drawTerrainScene(view, textureDir, st, false); break;
        case SceneState::TerrainFar: drawTerrainScene(view, textureDir, st, true); break;
        case SceneState::Clouds: drawCloudScene(view, textureDir, st); break;
    }
    return view.image();
}

void writePicturePreviews(const std::string& textureDir, const std::string& outDir) {
    const Image mainPic = loadPicture(textureDir, "menu/main.bmp");
    const Image settings = loadPicture(textureDir, "menu/settings.bmp");
    const Image digits = loadPicture(textureDir, "menu/digits.bmp");
    const Image check = loadPicture(textureDir, "menu/check.bmp");
    writePng(outDir + "/menu_main.png", composeMainMenu(mainPic, digits, 1234567, 180, 118, false));
    writePng(outDir + "/menu_main_hits.png", composeMainMenu(mainPic, digits, 1234567, 180, 118, true));
    writePng(outDir + "/menu_settings.png", composeSettings(settings, check, 4, false));
    writePng(outDir + "/menu_settings_hits.png", composeSettings(settings, check, 4, true));
    writePng(outDir + "/fps_overlay.png", composeFpsOverlay(digits, 987));
    for (int set = 2; set <= 3; ++set) {
        std::vector<Image> tiles;
        for (int i = 1; i <= 4; ++i)
            tiles.push_back(loadPicture(textureDir, "ground" + std::to_string(set) + "/ground" + std::to_string(set) +
                                                        "_" + std::to_string(i) + ".bmp"));
        writePng(outDir + "/mosaic_ground" + std::to_string(set) + ".png", composeTerrainMosaic(tiles));
    }
    for (const std::string& name : previewViewNames())
        writePng(outDir + "/view_" + name + ".png", renderSceneView(textureDir, name));
}
