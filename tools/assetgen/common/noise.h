#pragma once
#include <cstdint>

// Deterministic randomness and gradient noise for the generated pictures. Everything here
// is plain integer hashing and double arithmetic: the same inputs give the same bits on
// every run, with no global state, time or threads involved.

// Mixes a 64-bit value (splitmix64 finaliser).
uint64_t hashMix(uint64_t v);

// Hash of integer lattice coordinates and a seed.
uint64_t hashCoords(int64_t x, int64_t y, uint64_t seed);

// Small random number generator (splitmix64); not std::mt19937 with its distributions,
// whose results are not pinned down by the standard.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(hashMix(seed + 0x9e3779b97f4a7c15ull)) {}
    uint64_t next();
    // Uniform in [0, 1).
    double unit();
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform integer in [lo, hi].
    int pick(int lo, int hi);
};

// Gradient (Perlin-style) noise in about [-1, 1] at (x, y) in lattice units. With a
// period p > 0 along an axis the noise repeats every p lattice units along it, so a
// picture that spans whole periods tiles without a seam; 0 means no repetition.
double gradientNoise(double x, double y, int periodX, int periodY, uint64_t seed);

// Fractal sum of `octaves` layers of gradient noise: octave k has frequency 2^k times the
// base and amplitude gain^k; the result is normalised to about [-1, 1]. The base lattice
// is `cellsX` x `cellsY` cells across the unit square (u, v in [0, 1)); when `tile` is
// set, every octave repeats exactly once per unit along each axis.
double fbm(double u, double v, int cellsX, int cellsY, int octaves, double gain, uint64_t seed,
           bool tile);

// As fbm, repeating once per unit along u only (v runs on without repetition).
double fbmTileU(double u, double v, int cellsX, int cellsY, int octaves, double gain, uint64_t seed);

// Ridged variant of fbm (1 - |noise| per octave), in about [0, 1]: sharp crests, used for
// cloud edges and rivers of light on water.
double ridgedFbm(double u, double v, int cellsX, int cellsY, int octaves, double gain,
                 uint64_t seed, bool tile);

// Cellular (Worley) distance to the nearest random feature point, in cell units, on a
// lattice of `cells` x `cells` cells across the unit square, repeating once per unit.
double worley(double u, double v, int cells, uint64_t seed);

// As worley, also giving a hash of the nearest feature point (the same for every point of
// its cell, also across the wrap) and the distance to the second nearest one.
double worleyCell(double u, double v, int cells, uint64_t seed, uint64_t& cellId, double& second);
