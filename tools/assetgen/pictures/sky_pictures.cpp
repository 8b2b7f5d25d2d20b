// The cloud sky of scenes 3 to 9: a 1000-unit box (walls and top) standing on a
// wider ground 500 units below the middle, three cloud layers scrolling along t at about
// y = -200, a border that hides the layers' square edges, and the sun.
//
// All four walls show one picture, whose opposite edges meet at the box corners, so it
// repeats across; the top's edges meet the walls' top row. The layers and the ground scroll
// along t and are drawn with s from 0 to 1, so they repeat both ways. The layers' far edge
// meets the walls at the height of the horizon haze, which is also the border's colour.
// Below the deck everything is seen only through gaps in the layers: the walls' lower part
// is the haze under the deck, darkening to the land's mean colour at their foot, and the
// ground fades into that same colour where it meets the walls, so no edge of the box shows.
#include <algorithm>
#include <cmath>

#include "common/maths.h"
#include "common/noise.h"
#include "pictures/scene_parts.h"

namespace {

constexpr int kSize = 256;
// Colours shared where surfaces meet.
const Rgb kHaze = hexRgb(0xe3ecf1);      // horizon haze over the cloud deck
const Rgb kWallTop = hexRgb(0x4f86c2);   // the walls' top row and the top's edges
const Rgb kZenith = hexRgb(0x2f64a8);
const Rgb kGroundHaze = hexRgb(0x9cb0b9);  // land seen through 300 units of air under the deck
const Rgb kUnderDeck = hexRgb(0xc6d4de);   // haze just under the deck, in its shade

// Wall colour at height y (-500 .. 500), the walls being 500 units from the middle, over
// the foot colour `foot` (the land's mean seen through the haze).
Rgb wallColour(double y, const Rgb& foot) {
    // Haze alone from below the deck to well above it, so that where the deck's edge meets
    // the wall (higher on screen at the box's corners) no line shows.
    const Rgb low = hexRgb(0xb9d4e8), mid = hexRgb(0x77a7d6);
    // A long ramp from the foot: seen from above, the lower wall is foreshortened into a
    // few pixels next to the ground, and a short one reads as a crease.
    Rgb c = mixRgb(foot, kUnderDeck, smoothstep(-480.0, -260.0, y));
    c = mixRgb(c, kHaze, smoothstep(-300.0, -215.0, y));
    c = mixRgb(c, low, smoothstep(-150.0, -20.0, y));
    c = mixRgb(c, mid, smoothstep(-40.0, 250.0, y));
    return mixRgb(c, kWallTop, smoothstep(200.0, 500.0, y));
}

// Height of the walls' row r (top row first): t runs from 0.002 at y = -500 to 0.998 at 500.
double wallRowHeight(int r) {
    const double t = 1.0 - (r + 0.5) / kSize;
    return -500.0 + 1000.0 * (t - 0.002) / 0.996;
}

// The land under the deck at (u, v) of the ground picture, seen through the haze: fields,
// woods, a river, and patches of low mist. Repeats once per unit both ways.
Rgb hazedLand(double u, double v) {
    // Fields: the cells of a cellular pattern, each its own crop colour, with a darker
    // line where two cells meet.
    uint64_t id = 0;
    double second = 0.0;
    const double near = worleyCell(u, v, 20, 901, id, second);
    const Rgb crops[6] = {hexRgb(0x7d9450), hexRgb(0xa39a63), hexRgb(0x6a8646),
                          hexRgb(0x8b7a58), hexRgb(0x98a15c), hexRgb(0x758c52)};
    Rgb c = scaleRgb(crops[(id >> 33) % 6], 0.94 + 0.12 * double((id >> 40) & 255) / 255.0);
    c = scaleRgb(c, 1.0 - 0.12 * (1.0 - smoothstep(0.0, 0.06, second - near)));
    // Woods.
    const double wood = smoothstep(0.03, 0.09, fbm(u, v, 4, 4, 5, 0.55, 905, true));
    c = mixRgb(c, hexRgb(0x3f5a37), wood);
    // A river winding along t, repeating with the picture.
    const double riverU = 0.5 + 0.16 * std::sin(2 * kPi * v) + 0.06 * std::sin(4 * kPi * v + 1.3) +
                          0.03 * fbm(0.5, v, 1, 6, 3, 0.5, 906, true);
    const double dist = std::fabs(u - riverU) * 1400.0;
    c = mixRgb(c, hexRgb(0x4d6f7e), smoothstep(14.0, 8.0, dist));
    // Haze of 300 units of air, then soft patches of mist lying on the land.
    c = mixRgb(c, kGroundHaze, 0.74);
    const double mist = smoothstep(-0.05, 0.45, fbm(u, v, 3, 3, 5, 0.55, 907, true));
    return mixRgb(c, hexRgb(0xbfcdd5), 0.55 * mist);
}

// Mean colour of the land, which the ground fades into at its sides and the walls show at
// their foot, so the two meet without a line whatever the ground's scroll.
Rgb groundEdgeColour() {
    static const Rgb mean = [] {
        Rgb sum;
        const int n = 128;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const Rgb c = hazedLand((x + 0.5) / n, (y + 0.5) / n);
                sum.r += c.r;
                sum.g += c.g;
                sum.b += c.b;
            }
        }
        return scaleRgb(sum, 1.0 / (n * n));
    }();
    return mean;
}

// One cloud layer's look, on the unit square, repeating both ways.
struct LayerStyle {
    int cells;        // noise cells across the picture for the cloud masses
    int puffCells;    // cellular cells for the billows on top of them
    double coverage;  // added to the density: higher gives more cloud
    double billow;    // weight of the billows
    double softness;  // width of the alpha ramp at the cloud edges
    uint64_t seed;
};

// Cloud thickness (0 or below: clear sky): masses from warped fbm, cauliflower billows
// from cellular noise on top.
double cloudThickness(const LayerStyle& style, double u, double v) {
    const double wu = 0.05 * fbm(u, v, 4, 4, 3, 0.5, style.seed + 1, true);
    const double wv = 0.05 * fbm(u, v, 4, 4, 3, 0.5, style.seed + 2, true);
    const double mass = fbm(u + wu, v + wv, style.cells, style.cells, 5, 0.5, style.seed, true);
    const double puff1 = 1.0 - worley(u + wu, v + wv, style.puffCells, style.seed + 3);
    const double puff2 = 1.0 - worley(u, v, style.puffCells * 2, style.seed + 4);
    return mass + style.coverage + style.billow * (0.65 * puff1 + 0.35 * puff2 - 0.55);
}

}  // namespace

Image makeSky2WallPicture() {
    const Rgb foot = groundEdgeColour();
    Canvas canvas(kSize, kSize);
    for (int r = 0; r < kSize; ++r) {
        const double y = wallRowHeight(r);
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (r + 0.5) / kSize;
            Rgb c = wallColour(y, foot);
            // Faint cirrus high up, streaked along the horizon, gone before the top row.
            const double band = smoothstep(60.0, 180.0, y) * (1.0 - smoothstep(330.0, 430.0, y));
            const double streak = smoothstep(0.05, 0.5, fbm(u, v, 3, 10, 5, 0.55, 801, true));
            c = mixRgb(c, hexRgb(0xeef4fa), 0.35 * band * streak);
            // Under the deck, low stratus banks lying along the horizon; none at the foot
            // (which meets the ground) nor at the deck (which meets the border's edge).
            const double under = smoothstep(-430.0, -350.0, y) * (1.0 - smoothstep(-280.0, -225.0, y));
            const double bank = smoothstep(-0.1, 0.4, fbm(u, v, 4, 8, 4, 0.5, 802, true));
            c = mixRgb(c, hexRgb(0xdde6ec), 0.45 * under * bank);
            canvas.at(x, r) = c;
        }
    }
    return canvasToImage(canvas, false);
}

Image makeSky2TopPicture() {
    // s runs along z and t along x: the sun (100, 490, -300) lies over column 51.5, row 102.5.
    Canvas canvas(kSize, kSize);
    const double sunCol = 256.0 * (0.5 + (-300.0 / 1000.0) * 0.996);
    const double sunRow = 256.0 * (1.0 - (0.5 + (100.0 / 1000.0) * 0.996));
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double a = (x + 0.5) / kSize * 2.0 - 1.0, b = (y + 0.5) / kSize * 2.0 - 1.0;
            // 0 at the middle, exactly 1 all along the edges, round near the middle.
            const double edge = 1.0 - (1.0 - a * a) * (1.0 - b * b);
            Rgb c = mixRgb(kZenith, kWallTop, std::pow(edge, 0.8));
            const double d = std::hypot(x + 0.5 - sunCol, y + 0.5 - sunRow);
            const double glow = 0.55 * std::exp(-0.5 * std::pow(d / 15.0, 2.0)) + 0.25 * std::exp(-0.5 * std::pow(d / 7.0, 2.0));
            c = mixRgb(c, hexRgb(0xfff6dc), std::min(1.0, glow) * (1.0 - edge * edge));
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}

Image makeSky2GroundPicture() {
    // Farmland 500 units below, 1400 units across the picture, seen through haze and mist.
    // It scrolls along t, so every pattern repeats once across the picture both ways. Across
    // s only the middle (the box's floor, s from 0.144 to 0.856) is ever seen; towards the
    // walls at z = -500 and 500 the land goes into the walls' foot colour.
    const Rgb edge = groundEdgeColour();
    Canvas canvas(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            Rgb c = hazedLand(u, v);
            const double side = std::fabs(u - 0.5);
            c = mixRgb(c, edge, smoothstep(0.2, 0.34, side));
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}

Image makeCloudLayerPicture(int layer) {
    // Layer 1 (top, fastest): scattered cumulus; 2: broken cloud; 3 (bottom): a deck with
    // holes. The thickness is treated as a height field lit from the sun's side (the sun
    // stands towards +x and -z: up and to the left in the picture), so every billow has a
    // bright flank and a blue-grey shaded one; thin edges stay translucent.
    const LayerStyle kStyles[3] = {
        {5, 12, -0.17, 0.55, 0.10, 1101},
        {4, 10, -0.06, 0.45, 0.14, 1201},
        {4, 8, 0.27, 0.40, 0.24, 1301},
    };
    const LayerStyle& style = kStyles[std::clamp(layer, 1, 3) - 1];
    Canvas canvas(kSize, kSize, Rgb{}, 0.0);
    const Rgb lit = hexRgb(0xffffff), shade = hexRgb(0x8ea2b8), body = hexRgb(0xdfe6ee);
    const double e = 1.0 / kSize;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            const double d = cloudThickness(style, u, v);
            // Slope of the thickness along the direction of the sun (up-left in the picture).
            const double dx = cloudThickness(style, u + e, v) - cloudThickness(style, u - e, v);
            const double dy = cloudThickness(style, u, v + e) - cloudThickness(style, u, v - e);
            const double facing = std::clamp((dx + dy) * -9.0, -1.0, 1.0);
            Rgb c = mixRgb(body, lit, smoothstep(0.0, 0.25, d));
            c = facing > 0 ? mixRgb(c, lit, facing * 0.8) : mixRgb(c, shade, -facing * 0.75);
            // Crevices between billows sit lower and catch less light.
            c = mixRgb(c, shade, 0.25 * (1.0 - smoothstep(0.02, 0.2, d)));
            canvas.at(x, y) = c;
            canvas.alphaAt(x, y) = 0.97 * smoothstep(0.0, style.softness, d);
        }
    }
    return canvasToImage(canvas, false);
}

Image makeCloudBorderPicture() {
    // Clear in the middle (over the camera), then a thin veil of the deck's colour that
    // thickens outwards, so the deck reads denser towards the horizon and the gaps far off
    // close up; fully opaque horizon haze on the edge rows and columns.
    Canvas canvas(kSize, kSize, kHaze, 0.0);
    const Rgb deck = hexRgb(0xeaf0f4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            const double a = std::fabs(u - 0.5) * 2.0, b = std::fabs(v - 0.5) * 2.0;
            // Rounded square distance from the middle: 1 on the edges.
            const double r = std::pow(std::pow(a, 6.0) + std::pow(b, 6.0), 1.0 / 6.0);
            const double wobble = 0.06 * fbm(u, v, 6, 6, 4, 0.5, 1401, true);
            const double rr = std::min(1.0, r) + wobble * (1.0 - r);
            const double veil = 0.55 * smoothstep(0.3, 0.8, rr);
            const double alpha = veil + (1.0 - veil) * smoothstep(0.7, 0.98, rr);
            canvas.at(x, y) = mixRgb(deck, kHaze, smoothstep(0.75, 1.0, r));
            canvas.alphaAt(x, y) = std::max(alpha, smoothstep(0.985, 1.0, r));
        }
    }
    return canvasToImage(canvas, false);
}

Image makeSunPicture() {
    // 128 x 128: a white disc, a warm corona and a wide glow whose alpha reaches 0 before
    // the picture's edge (the quad's corners must not show).
    const int n = 128;
    Canvas canvas(n, n, Rgb{}, 0.0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x + 0.5 - n / 2.0, y + 0.5 - n / 2.0) / (n / 2.0);  // 0..1 at the edge
            const double disc = smoothstep(0.2, 0.17, d);
            const double corona = std::exp(-std::pow(d / 0.27, 2.0));
            const double glow = 0.55 * std::exp(-std::pow(d / 0.55, 2.0)) * smoothstep(1.0, 0.8, d);
            const double alpha = std::min(1.0, disc + 0.85 * corona + glow);
            const Rgb warm = hexRgb(0xffe7b0), core = hexRgb(0xfffdf6);
            canvas.at(x, y) = mixRgb(warm, core, std::max(disc, corona));
            canvas.alphaAt(x, y) = alpha * smoothstep(1.0, 0.95, d);
        }
    }
    return canvasToImage(canvas, false);
}
