/*
 * Deterministic hashing, a seeded random generator, and tileable 2-D gradient, fractal and
 * cellular noise for the texture generators. Everything derives from hashMix: hashCoords hashes
 * lattice coordinates with a seed, Rng hashes an advancing counter, gradientNoise picks each
 * lattice point's gradient from that hash, the fbm variants sum octaves of it, and worleyCell
 * places one hashed feature point per cell. Wrapping lattice indices by a period makes a pattern
 * repeat exactly after that many cells, so a texture spanning u and v in [0, 1) tiles without
 * seams.
 */
#include "common/noise.h"

#include <cmath>

// Rounds of xor-shift and multiply spread a small change in the input over all output bits.
uint64_t hashMix(uint64_t v) {
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
    return v ^ (v >> 31);
}

uint64_t hashCoords(int64_t x, int64_t y, uint64_t seed) {
    // x is mixed with the seed before y is added, so swapping the coordinates gives a different
    // hash.
    return hashMix(hashMix(uint64_t(x) * 0x9e3779b97f4a7c15ull ^ seed) + uint64_t(y) * 0xc2b2ae3d27d4eb4full);
}

uint64_t Rng::next() {
    // The same starting state always replays the same sequence.
    state += 0x9e3779b97f4a7c15ull;
    return hashMix(state);
}

// The top 53 bits scaled by 2^-53 give an evenly spaced double in [0, 1).
double Rng::unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

// Both ends are included: pick(1, 6) returns 1 to 6.
int Rng::pick(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }

namespace {

int wrap(int64_t i, int period) {
    // A period of zero or less means no wrapping, which is how non-tiling calls pass through.
    if (period <= 0) return int(i);
    int64_t m = i % period;
    // The C++ remainder keeps the sign, so −1 with period 4 gives −1 and then 3.
    return int(m < 0 ? m + period : m);
}

// Gradient at a lattice point: one of 16 evenly spread unit directions.
double dotGradient(int64_t ix, int64_t iy, double dx, double dy, uint64_t seed) {
    static const double kDirs[16][2] = {
        {1.0, 0.0},        {0.92388, 0.38268},  {0.70711, 0.70711},  {0.38268, 0.92388},
        {0.0, 1.0},        {-0.38268, 0.92388}, {-0.70711, 0.70711}, {-0.92388, 0.38268},
        {-1.0, 0.0},       {-0.92388, -0.38268}, {-0.70711, -0.70711}, {-0.38268, -0.92388},
        {0.0, -1.0},       {0.38268, -0.92388}, {0.70711, -0.70711}, {0.92388, -0.38268}};
    // The top four bits of the hash choose one of the 16 directions.
    const double* g = kDirs[hashCoords(ix, iy, seed) >> 60];
    return g[0] * dx + g[1] * dy;
}

// 6t⁵ − 15t⁴ + 10t³ has zero slope and curvature at 0 and 1, so neighbouring cells join smoothly;
// fade(0.5) is 0.5.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

}  // namespace

double gradientNoise(double x, double y, int periodX, int periodY, uint64_t seed) {
    // floor rather than truncation, so −0.3 falls in cell −1 with offset 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int64_t x0 = int64_t(fx), y0 = int64_t(fy);
    const double dx = x - fx, dy = y - fy;
    // Only the lattice indices are wrapped, for hashing; the offsets stay unwrapped, so at x equal
    // to the period the gradients are those at 0 and the pattern joins up.
    const int64_t ax = wrap(x0, periodX), bx = wrap(x0 + 1, periodX);
    const int64_t ay = wrap(y0, periodY), by = wrap(y0 + 1, periodY);
    const double n00 = dotGradient(ax, ay, dx, dy, seed);
    const double n10 = dotGradient(bx, ay, dx - 1.0, dy, seed);
    const double n01 = dotGradient(ax, by, dx, dy - 1.0, seed);
    const double n11 = dotGradient(bx, by, dx - 1.0, dy - 1.0, seed);
    const double u = fade(dx), v = fade(dy);
    const double a = n00 + (n10 - n00) * u;
    const double b = n01 + (n11 - n01) * u;
    // Scaled so that the result spans about [-1, 1].
    return (a + (b - a) * v) * 1.41421356;
}

double fbm(double u, double v, int cellsX, int cellsY, int octaves, double gain, uint64_t seed,
           bool tile) {
    double sum = 0.0, norm = 0.0, amp = 1.0;
    for (int k = 0; k < octaves; ++k) {
        // Each octave doubles the cells and multiplies the amplitude by gain; dividing by the
        // amplitude sum keeps the range near [−1, 1], e.g. gain 0.5 over 3 octaves gives a norm of
        // 1.75.
        const int cx = cellsX << k, cy = cellsY << k;
        // A different seed per octave keeps the octaves from being aligned copies of each other.
        sum += amp * gradientNoise(u * cx, v * cy, tile ? cx : 0, tile ? cy : 0, seed + 1013u * k);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

double fbmTileU(double u, double v, int cellsX, int cellsY, int octaves, double gain, uint64_t seed) {
    double sum = 0.0, norm = 0.0, amp = 1.0;
    for (int k = 0; k < octaves; ++k) {
        const int cx = cellsX << k, cy = cellsY << k;
        // Period cx in u and 0 in v: the result repeats across u only.
        sum += amp * gradientNoise(u * cx, v * cy, cx, 0, seed + 1013u * k);
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

double ridgedFbm(double u, double v, int cellsX, int cellsY, int octaves, double gain,
                 uint64_t seed, bool tile) {
    double sum = 0.0, norm = 0.0, amp = 1.0;
    for (int k = 0; k < octaves; ++k) {
        const int cx = cellsX << k, cy = cellsY << k;
        // A different per-octave seed step from fbm, so the same seed gives unrelated patterns in
        // the two.
        const double n = gradientNoise(u * cx, v * cy, tile ? cx : 0, tile ? cy : 0, seed + 7919u * k);
        // 1 − |n| peaks where the noise crosses zero, giving sharp ridges in roughly [0, 1].
        sum += amp * (1.0 - std::fabs(n));
        norm += amp;
        amp *= gain;
    }
    return sum / norm;
}

double worleyCell(double u, double v, int cells, uint64_t seed, uint64_t& cellId, double& second) {
    // Distances are in cell units, and only the 3x3 block of cells around the point is searched
    // for its feature points.
    const double x = u * cells, y = v * cells;
    const int64_t cx = int64_t(std::floor(x)), cy = int64_t(std::floor(y));
    double best = 1e9;
    second = 1e9;
    cellId = 0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int64_t gx = cx + i, gy = cy + j;
            // The hash uses wrapped cell indices, while positions use the unwrapped ones, so
            // distances across the tile border come out right.
            const uint64_t h = hashCoords(wrap(gx, cells), wrap(gy, cells), seed);
            // Low 16 bits give the feature point's x offset within its cell, the next 16 its y
            // offset.
            const double px = double(gx) + double(h & 0xffff) / 65536.0;
            const double py = double(gy) + double((h >> 16) & 0xffff) / 65536.0;
            const double d = std::hypot(px - x, py - y);
            // Keeps the nearest and second-nearest distances; cellId is the hash of the nearest
            // cell, equal for every point closest to that cell's feature point.
            if (d < best) {
                second = best;
                best = d;
                cellId = h;
            } else if (d < second) {
                second = d;
            }
        }
    }
    return best;
}

double worley(double u, double v, int cells, uint64_t seed) {
    uint64_t cellId = 0;
    double second = 0;
    // Only the nearest distance is returned; the cell id and second distance are discarded.
    return worleyCell(u, v, cells, seed, cellId, second);
}
