// The runway scene of scene 1 and its plain sky.
//
// runway.bmp and grass_runway.bmp are repeated 50 times along the runway (the picture's
// columns, s) and shown once across it (rows, t: the top row is the -z edge); ground.bmp
// is repeated 50 x 50 times. Every noise therefore repeats exactly once across the picture
// along each repeated direction, and all sizes are worked out in world units: a runway
// picture covers 40 x 16 units, the grass strip's 41.28 x 64 units, the ground's 84 x 84.
#include <cmath>

#include "common/maths.h"
#include "common/noise.h"
#include "pictures/scene_parts.h"

namespace {

constexpr int kSize = 256;

double paintWear(double u, double v, uint64_t seed) {
    // Paint that has worn away in places: 1 = fresh, lower where tyres scrubbed it.
    return 0.78 + 0.22 * smoothstep(-0.5, 0.4, fbm(u, v, 12, 6, 3, 0.6, seed, true));
}

}  // namespace

Image makeRunwayPicture() {
    // 40 units along (columns), 16 units across (rows): row r is at z = -8 + (r + 0.5) / 16.
    Canvas canvas(kSize, kSize);
    const Rgb asphalt = hexRgb(0x45474a), dark = hexRgb(0x2c2e31), light = hexRgb(0x5d5f61),
              paint = hexRgb(0xe9e7dc), rubber = hexRgb(0x232323);
    for (int y = 0; y < kSize; ++y) {
        const double z = -8.0 + (y + 0.5) / 16.0;
        const double az = std::fabs(z);
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            const double along = u * 40.0;
            // Patches of newer and older asphalt, then fine aggregate.
            const double patch = fbm(u, v, 5, 2, 3, 0.5, 11, true);
            const double grain = fbm(u, v, 64, 26, 2, 0.5, 12, true);
            Rgb c = mixRgb(asphalt, patch > 0 ? light : dark, std::fabs(patch) * 0.55);
            c = scaleRgb(c, 1.0 + 0.07 * grain);
            // Worn shoulders beyond the edge lines, paler and dustier.
            c = mixRgb(c, hexRgb(0x6a6a66), smoothstep(7.4, 7.8, az) * 0.45);
            // Rubber left by the main gear in two bands either side of the centre.
            const double track = std::exp(-std::pow((az - 2.6) / 1.1, 2.0));
            const double streak = smoothstep(-0.2, 0.6, fbm(u, v, 3, 24, 3, 0.55, 13, true));
            c = mixRgb(c, rubber, 0.45 * track * streak);
            c = mixRgb(c, rubber, 0.18 * std::exp(-std::pow(az / 0.9, 2.0)) * streak);
            // Edge lines: solid, 0.45 units wide, their outer edge 0.6 units inside the edge.
            const double edge = smoothstep(6.92, 7.0, az) * (1.0 - smoothstep(7.37, 7.45, az));
            // Centre line: a 24-unit dash and a 16-unit gap, 0.45 units wide.
            const double dash = smoothstep(7.7, 8.0, along) * (1.0 - smoothstep(31.7, 32.0, along));
            const double centre = (1.0 - smoothstep(0.19, 0.25, az)) * dash;
            const double wear = paintWear(u, v, 14);
            c = mixRgb(c, paint, std::max(edge, centre) * wear);
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}

Image makeRunwayGrassPicture() {
    // 41.28 units along (columns), 64 units across (rows): row r is at z = -32 + (r + 0.5) / 4.
    // The runway covers |z| <= 8; its verge of gravel follows, then mown grass in stripes
    // along the runway, fading out at the strip's long edges into the ground around it.
    Canvas canvas(kSize, kSize);
    const Rgb grassLight = hexRgb(0x6f8f3c), grassDark = hexRgb(0x557631), gravel = hexRgb(0x8d8574),
              under = hexRgb(0x4a4a48), soil = hexRgb(0x6b6443);
    for (int y = 0; y < kSize; ++y) {
        const double z = -32.0 + (y + 0.5) / 4.0;
        const double az = std::fabs(z);
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            const double along = u * 41.28;
            // Mowing stripes 4 units wide, alternating, slightly wavy.
            const double wave = 0.35 * fbm(u, v, 4, 2, 2, 0.5, 21, true);
            const double stripe = 0.5 + 0.5 * std::sin((z + wave) * kPi / 4.0);
            Rgb c = mixRgb(grassDark, grassLight, smoothstep(0.25, 0.75, stripe));
            const double clump = fbm(u, v, 14, 22, 4, 0.55, 22, true);
            c = scaleRgb(c, 1.0 + 0.12 * clump);
            c = mixRgb(c, soil, 0.25 * smoothstep(0.25, 0.7, fbm(u, v, 6, 10, 3, 0.5, 23, true)));
            // Gravel verge 1.6 units wide along the runway edge.
            const double verge = 1.0 - smoothstep(9.2, 9.8, az + 0.3 * fbm(u, v, 16, 24, 2, 0.5, 24, true));
            const double pebbles = fbm(u, v, 40, 62, 2, 0.6, 25, true);
            c = mixRgb(c, scaleRgb(gravel, 1.0 + 0.12 * pebbles), verge);
            // Under the runway itself: plain dark asphalt colour, in case depth precision
            // lets the strip show through in the distance.
            c = mixRgb(c, under, 1.0 - smoothstep(7.6, 8.1, az));
            canvas.at(x, y) = c;
            // Edge lights every 20.64 units, 1.2 units outside the runway edge.
            const double lx = std::fmod(along + 10.32, 20.64) - 10.32;
            const double light = std::exp(-(lx * lx + std::pow(az - 9.0, 2.0)) / 0.04);
            canvas.blend(x, y, hexRgb(0xfff3c4), light);
            // Fade out over the last 6 units of each long edge.
            canvas.alphaAt(x, y) = smoothstep(32.0, 26.0, az + 1.2 * fbm(u, v, 8, 12, 2, 0.5, 26, true));
        }
    }
    // The fade reaches zero before the edges, so the wrapped rows of linear filtering at
    // t = 0 and t = 1 agree.
    for (int x = 0; x < kSize; ++x) {
        for (int y : {0, 1, kSize - 2, kSize - 1}) canvas.alphaAt(x, y) = 0.0;
    }
    return canvasToImage(canvas, false);
}

Image makeRunwayGroundPicture() {
    // A meadow 84 x 84 units, repeating both ways. Only gentle structure: from the runway it
    // is seen up to 800 units away without mipmaps, where strong fine detail would sparkle.
    Canvas canvas(kSize, kSize);
    const Rgb base = hexRgb(0x5f7d35), lush = hexRgb(0x4b6b2b), dry = hexRgb(0x8a8a4a), earth = hexRgb(0x6e6240);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize, v = (y + 0.5) / kSize;
            const double large = fbm(u, v, 3, 3, 4, 0.5, 31, true);
            const double mid = fbm(u, v, 9, 9, 3, 0.5, 32, true);
            const double fine = fbm(u, v, 48, 48, 2, 0.5, 33, true);
            Rgb c = mixRgb(base, large > 0 ? dry : lush, std::min(1.0, std::fabs(large) * 1.2));
            c = mixRgb(c, earth, 0.35 * smoothstep(0.35, 0.75, mid));
            c = scaleRgb(c, 1.0 + 0.07 * fine + 0.05 * mid);
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}

Image makeSky1Picture() {
    // One wall of the plain sky box: 1600 units wide at 800 units from the viewer, from 5
    // units below the ground (t = 0.005) to 700 above (t = 0.995). Row r from the top is at
    // height h = -5 + 705 * ((1 - (r + 0.5) / 256) - 0.005) / 0.99. The ground hides the
    // rows below h = 0, so the horizon sits just above the bottom (about row 251). The walls
    // meet the next wall with this picture's opposite edge, so everything repeats across.
    Canvas canvas(kSize, kSize);
    // Top: the window's clear colour, which shows above the roofless box.
    const Rgb top = Rgb{0.424, 0.639, 0.725};
    const Rgb mid = hexRgb(0x8fbfd6), horizon = hexRgb(0xd3e3e6);
    const Rgb hillFar = hexRgb(0x8fa8b0), hillNear = hexRgb(0x5f7a72), trees = hexRgb(0x3e5544);
    for (int y = 0; y < kSize; ++y) {
        const double t = 1.0 - (y + 0.5) / kSize;
        const double h = -5.0 + 705.0 * (t - 0.005) / 0.99;
        const double elev = std::atan2(std::max(h, 0.0), 800.0) * 180.0 / kPi;  // degrees
        for (int x = 0; x < kSize; ++x) {
            const double u = (x + 0.5) / kSize;
            Rgb c = mixRgb(horizon, mid, smoothstep(0.0, 9.0, elev));
            c = mixRgb(c, top, smoothstep(6.0, 40.0, elev));
            // Fair-weather cumulus on a layer 150 units above the eye, in cells of 200
            // units: a row at height h sees the layer at depth 800 * 150 / h, so across the
            // wall's 1600 units it spans 1200 / h cells. That count is blended between the
            // two nearest powers of two so that every row still repeats across the picture.
            if (h > 2.0) {
                const double cells = 1200.0 / h, depthCells = 600.0 / h;
                const double level = std::log2(cells);
                const int k = int(std::floor(level));
                const double f = level - k;
                auto layer = [&](int c) {
                    return fbmTileU(u, depthCells / c, c, c, 5, 0.5, 41);
                };
                const double n = (1.0 - f) * layer(1 << k) + f * layer(1 << (k + 1));
                const double density = smoothstep(0.02, 0.36, n);
                const double fadeHigh = 1.0 - smoothstep(20.0, 36.0, elev);
                const double fadeLow = smoothstep(0.4, 5.0, elev);
                // Lit tops, grey-blue bases; denser parts read brighter.
                const double shade = smoothstep(0.1, 0.55, n);
                const Rgb cloud = mixRgb(hexRgb(0xa9bccb), hexRgb(0xfdfdfc), shade);
                c = mixRgb(c, mixRgb(cloud, horizon, 0.6 * (1.0 - fadeLow)), density * fadeHigh * 0.95);
            }
            // Distant hills: a ridge line from periodic noise, hazy blue.
            const double ridge = 6.0 + 22.0 * (0.5 + 0.5 * fbm(u, 0.5, 5, 1, 4, 0.5, 43, true));
            const double hill = smoothstep(ridge + 0.8, ridge - 0.8, h);
            c = mixRgb(c, mixRgb(hillFar, horizon, 0.25), hill);
            // Nearer wooded hills and a tree line, darker and greener.
            const double ridge2 = 2.5 + 12.0 * (0.5 + 0.5 * fbm(u, 0.25, 9, 1, 4, 0.55, 44, true));
            const double hill2 = smoothstep(ridge2 + 0.7, ridge2 - 0.7, h);
            c = mixRgb(c, hillNear, hill2);
            const double crowns = 1.5 + 3.0 * (0.5 + 0.5 * fbm(u, 0.75, 40, 1, 2, 0.5, 45, true));
            c = mixRgb(c, trees, smoothstep(crowns + 0.6, crowns - 0.6, h));
            canvas.at(x, y) = c;
        }
    }
    return canvasToImage(canvas, false);
}
