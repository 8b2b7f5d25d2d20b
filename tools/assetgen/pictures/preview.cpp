/*
 * Builds debug previews that mimic how the program shows its pictures. sampleTexture does
 * bilinear, repeat-wrapped lookups with t counted from the bottom row. screenQuad projects an
 * eye-space rectangle through menu::eyeToWindow and fills the window pixels it covers with those
 * samples. Each compose function first lays background, digit or check quads on a Canvas, then
 * lets cairo draw the hands and hit outlines over it. writePicturePreviews loads the BMPs from the
 * texture directory and writes each composition and both terrain mosaics as PNG.
 */
#include "pictures/preview.h"

#include <cairo.h>

#include <cmath>
#include <functional>

#include "common/canvas.h"
#include "common/maths.h"
#include "pictures/menu_layout.h"
#include "pictures/scene_parts.h"
#include "scenery/pictures.h"

namespace {

// ---- Sampling ------------------------------------------------------------------------

int wrapIndex(int i, int n) {
    // C++ % keeps the sign of i, so -1 % 256 is -1; adding n gives 255, which matches GL_REPEAT
    // wrapping.
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Texel (i, j) with j counted from the bottom row, as OpenGL sees the uploaded file.
const uint8_t* texel(const Image& image, int i, int j) {
    // Flips the row, so j = 0 reads the image's last row, and wraps both indices first.
    return image.at(wrapIndex(i, image.width), image.height - 1 - wrapIndex(j, image.height));
}

Image loadPicture(const std::string& dir, PictureId id) { return readBmp(dir + "/" + pictureInfo(id).path); }

// ---- Menu composition -----------------------------------------------------------------

// Paints a screen-parallel quad at depth z (eye x0..x1, y0..y1) with texture coordinates
// s0..s1 and t0..t1 (bottom to top) over the window canvas.
void screenQuad(Canvas& win, const Image& tex, double x0, double x1, double y0, double y1, double z, double s0,
                double s1, double t0, double t1) {
    // a is the top-left corner (x0, y1) and b the bottom-right (x1, y0), so window y grows
    // downward.
    const menu::Point a = menu::eyeToWindow(x0, y1, z), b = menu::eyeToWindow(x1, y0, z);
    for (int py = int(std::floor(a.y)); py <= int(std::ceil(b.y)); ++py) {
        for (int px = int(std::floor(a.x)); px <= int(std::ceil(b.x)); ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            // Only pixel centres inside the half-open box [a, b) are painted, so two quads sharing
            // an edge never both paint a pixel.
            if (cx < a.x || cx >= b.x || cy < a.y || cy >= b.y) continue;
            if (px < 0 || py < 0 || px >= win.width || py >= win.height) continue;
            const double fx = (cx - a.x) / (b.x - a.x), fy = (cy - a.y) / (b.y - a.y);
            double rgba[4];
            // fy runs from 0 at the top to 1 at the bottom, so t goes from t1 down to t0.
            sampleTexture(tex, s0 + (s1 - s0) * fx, t1 + (t0 - t1) * fy, rgba);
            win.blend(px, py, Rgb{rgba[0], rgba[1], rgba[2]}, rgba[3]);
        }
    }
}

Canvas backgroundInWindow(const Image& picture) {
    Canvas win(menu::kWindowWidth, menu::kWindowHeight);
    // The background fills the eye rectangle -32..32 by -24..24 and is cropped horizontally to s
    // from kS0 to kS1.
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
    // A fully transparent canvas receives the layer, which already holds the window image painted
    // under the cairo drawing.
    Canvas out(win.width, win.height, Rgb{}, 0.0);
    layer.compositeOnto(out);
    return canvasToImage(out, false);
}

}  // namespace


void sampleTexture(const Image& image, double s, double t, double rgba[4]) {
    // The 0.5 shift centres sampling on texel centres. For example, s = 0 on a 256-wide picture
    // gives u = -0.5, i = -1 and a = 0.5, so column 255 and column 0 are averaged equally, as
    // GL_REPEAT does.
    const double u = s * image.width - 0.5, v = t * image.height - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const int i = int(fu), j = int(fv);
    const double a = u - fu, b = v - fv;
    const uint8_t* p00 = texel(image, i, j);
    const uint8_t* p10 = texel(image, i + 1, j);
    const uint8_t* p01 = texel(image, i, j + 1);
    const uint8_t* p11 = texel(image, i + 1, j + 1);
    for (int c = 0; c < 4; ++c) {
        // Alpha is interpolated like the colour channels and everything is scaled to [0, 1].
        rgba[c] = ((p00[c] * (1 - a) + p10[c] * a) * (1 - b) + (p01[c] * (1 - a) + p11[c] * a) * b) / 255.0;
    }
}

Image composeMainMenu(const Image& mainPicture, const Image& digits, long score, double widthAngle,
                      double heightAngle, bool hitRects) {
    Canvas win = backgroundInWindow(mainPicture);
    // Score digits: slot i at x 5 - i .. 6 - i, least significant first; a score of 0 is one 0.
    long v = score;
    // At most eight digits are drawn, so only the lowest eight digits of a larger score appear.
    for (int i = 0; i < 8; ++i) {
        if (i > 0 && v == 0) break;
        const int d = int(v % 10);
        v /= 10;
        // The digits picture is a 4 x 4 grid. Digit d sits in column d % 4 and row d / 4 from the
        // top. The negative t range wraps: for d = 6, t runs -0.5..-0.25, which is the same as
        // 0.5..0.75.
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
                // angle is in degrees and is converted for each point. The rotated point is then
                // offset from the pivot and projected at the hand's depth.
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
        // The white hand shows widthAngle and is drawn first; the grey diamond shows heightAngle
        // at its own depth, on top.
        hand(widthAngle, menu::kWhiteHandZ, white, 1.0);
        hand(heightAngle, menu::kGreyHandZ, diamond, 0.97);
        if (hitRects) outlineRects(cr, menu::kMainButtons, 4);
    });
}

Image composeSettings(const Image& settingsPicture, const Image& check, int resolutionIndex, bool hitRects) {
    Canvas win = backgroundInWindow(settingsPicture);
    // The check quad moves down by the chosen resolution's offset.
    const double off = menu::kCheckOffsets[resolutionIndex];
    screenQuad(win, check, menu::kCheckX0, menu::kCheckX1, menu::kCheckY0 - off, menu::kCheckY1 - off,
               menu::kCheckZ, 0.005, 0.995, 0, 1);
    return canvasOverlay(win, [&](cairo_t* cr) {
        if (!hitRects) return;
        outlineRects(cr, menu::kChoices, 8);
        outlineRects(cr, &menu::kBackButton, 1);
        // Each resolution choice gets a yellow dot of radius 1.5 pixels at the centre its check
        // mark would take.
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
    // Up to five digits, least significant at x 3..4, with each further digit one unit to the
    // left.
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && v == 0) break;
        const int d = v % 10;
        v /= 10;
        screenQuad(win, digits, 3.0 - i, 4.0 - i, 10, 11, -20, 0.25 * (d % 4), 0.25 * (d % 4 + 1),
                   -0.25 * (d / 4 + 1), -0.25 * (d / 4));
    }
    // A two-unit quad right of the digits, taken from cells 2 and 3 of the third grid row (t
    // -0.75..-0.5 wraps to 0.25..0.5).
    screenQuad(win, digits, 4, 6, 10, 11, -20, 0.5, 1.0, -0.75, -0.5);
    return canvasToImage(win, false);
}

Image composeTerrainMosaic(const std::vector<Image>& tiles) {
    // Every tile must have the first tile's width, and that width is also used as its height; the
    // output is 2n square.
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

void writePicturePreviews(const std::string& textureDir, const std::string& outDir) {
    const Image mainPic = loadPicture(textureDir, PictureId::MainMenu);
    const Image settings = loadPicture(textureDir, PictureId::Settings);
    const Image digits = loadPicture(textureDir, PictureId::Digits);
    const Image check = loadPicture(textureDir, PictureId::Check);
    // Fixed sample values: score 1234567 fills seven of the eight digit slots, with hand angles
    // 180 and 118 degrees.
    writePng(outDir + "/menu_main.png", composeMainMenu(mainPic, digits, 1234567, 180, 118, false));
    writePng(outDir + "/menu_main_hits.png", composeMainMenu(mainPic, digits, 1234567, 180, 118, true));
    writePng(outDir + "/menu_settings.png", composeSettings(settings, check, 4, false));
    writePng(outDir + "/menu_settings_hits.png", composeSettings(settings, check, 4, true));
    writePng(outDir + "/fps_overlay.png", composeFpsOverlay(digits, 987));
    // The near and the far ground, four tiles each.
    const struct {
        PictureId first;
        const char* name;
    } mosaics[] = {{PictureId::NearGround1, "mosaic_ground2"}, {PictureId::FarGround1, "mosaic_ground3"}};
    for (const auto& mosaic : mosaics) {
        std::vector<Image> tiles;
        // pictureAfter steps i pictures past the first tile, giving tiles _1 to _4 in mosaic
        // order.
        for (int i = 0; i < 4; ++i) tiles.push_back(loadPicture(textureDir, pictureAfter(mosaic.first, i)));
        writePng(outDir + "/" + mosaic.name + ".png", composeTerrainMosaic(tiles));
    }
}
