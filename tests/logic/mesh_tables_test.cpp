// Invariants of the eight embedded aircraft meshes, checked on the compiled tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "aircraft/meshes/meshes.h"

namespace {

// Double-precision vector for the geometry checks; table values are widened to double as they are
// read.
struct V3 {
    double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 crossp(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dotp(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return std::sqrt(dotp(a, a)); }

// Positions and normals are flat arrays of three values per vertex, so vertex i starts at index
// 3i.
V3 pos(const MeshTable& m, int i) { return {m.positions[3 * i], m.positions[3 * i + 1], m.positions[3 * i + 2]}; }
V3 nor(const MeshTable& m, int i) { return {m.normals[3 * i], m.normals[3 * i + 1], m.normals[3 * i + 2]}; }
// Triangle t uses vertices 3t, 3t+1 and 3t+2. The cross product of its two edges from corner 0
// points to the side from which the corners run counter-clockwise, and its length is twice the
// triangle's area.
V3 faceNormal(const MeshTable& m, int t) {
    return crossp(sub(pos(m, 3 * t + 1), pos(m, 3 * t)), sub(pos(m, 3 * t + 2), pos(m, 3 * t)));
}

struct MeshCase {
    const char* name;
    const MeshTable& mesh;
    int vertices;
    bool textured;
    std::array<double, 6> box;  // x, y, z ranges (min, max)
};

// Every vertex count is a multiple of three, e.g. 1986 = 3 * 662, because the meshes are plain
// triangle lists. The left store's z range is the right one's negated.
const MeshCase kMeshes[] = {
    {"drakenBody", drakenBody, 1986, true, {-5.83, 9.28, 0.33, 3.62, -4.76, 4.76}},
    {"drakenCanopy", drakenCanopy, 72, true, {4.66, 6.59, 1.52, 2.18, -0.30, 0.30}},
    {"drakenGear", drakenGear, 3162, true, {-3.89, 4.24, -0.37, 1.09, -2.19, 2.19}},
    {"drakenStoreRight", drakenStoreRight, 504, true, {0.73, 3.49, 0.60, 0.93, 1.32, 1.66}},
    {"drakenStoreLeft", drakenStoreLeft, 504, true, {0.73, 3.49, 0.60, 0.93, -1.66, -1.32}},
    {"drakenFlame", drakenFlame, 30, false, {-10.72, -5.73, 0.86, 1.55, -0.36, 0.37}},
    {"tu95Fuselage", tu95Fuselage, 5736, true, {-27.84, 20.16, -1.51, 1.37, -12.93, 12.93}},
    {"tu95Wings", tu95Wings, 783, true, {-28.52, 7.63, -0.67, 8.87, -24.82, 24.82}},
};

class MeshTableTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(MeshTableTest, CountBoxAndTexCoords) {
    const MeshCase& c = GetParam();
    const MeshTable& m = c.mesh;
    ASSERT_EQ(m.vertexCount, c.vertices);
    ASSERT_EQ(m.texCoords != nullptr, c.textured);
    // Min and max start beyond any coordinate, so the first vertex sets both.
    double lo[3] = {1e9, 1e9, 1e9}, hi[3] = {-1e9, -1e9, -1e9};
    for (int i = 0; i < m.vertexCount; ++i)
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], double(m.positions[3 * i + a]));
            hi[a] = std::max(hi[a], double(m.positions[3 * i + a]));
        }
    for (int a = 0; a < 3; ++a) {
        // box[2a] is the minimum and box[2a+1] the maximum on axis a, each allowed 0.005 either
        // way.
        EXPECT_NEAR(lo[a], c.box[2 * a], 0.005) << "axis " << a;
        EXPECT_NEAR(hi[a], c.box[2 * a + 1], 0.005) << "axis " << a;
    }
    // Textured meshes hold two values per vertex, and each must lie within 0 to 1.
    if (m.texCoords != nullptr)
        for (int i = 0; i < 2 * m.vertexCount; ++i) {
            ASSERT_GE(m.texCoords[i], 0.0f) << "vertex " << i / 2;
            ASSERT_LE(m.texCoords[i], 1.0f) << "vertex " << i / 2;
        }
}

TEST_P(MeshTableTest, UnitNormalsSmoothWhereSmooth) {
    const MeshTable& m = GetParam().mesh;
    int smooth = 0;
    for (int i = 0; i < m.vertexCount; ++i) ASSERT_NEAR(len(nor(m, i)), 1.0, 1e-4) << "vertex " << i;
    for (int t = 0; t < m.vertexCount / 3; ++t) {
        const V3 a = nor(m, 3 * t), b = nor(m, 3 * t + 1), c = nor(m, 3 * t + 2);
        // A triangle counts as smooth when either of the other corners' normals differs from
        // corner 0's by more than 0.001. drakenBody's 662 triangles need more than 331 such
        // triangles.
        if (len(sub(a, b)) > 1e-3 || len(sub(a, c)) > 1e-3) ++smooth;
    }
    // curved surfaces dominate every mesh; flat shading throughout would be a fault
    EXPECT_GT(smooth, m.vertexCount / 3 / 2);
}

// Counter-clockwise towards the normals, and not degenerate.
TEST_P(MeshTableTest, TrianglesWoundTowardsTheirNormals) {
    const MeshTable& m = GetParam().mesh;
    // A positive dot product puts each corner normal within 90 degrees of the face normal. The
    // length bound rejects triangles with near-zero area.
    for (int t = 0; t < m.vertexCount / 3; ++t) {
        const V3 f = faceNormal(m, t);
        ASSERT_GT(len(f), 1e-6) << "degenerate triangle " << t;
        for (int k = 0; k < 3; ++k) ASSERT_GT(dotp(f, nor(m, 3 * t + k)), 0.0) << "triangle " << t << " vertex " << k;
    }
}

// Groups triangles into connected parts by shared corner positions.
std::vector<int> partsOf(const MeshTable& m) {
    // Union-find over triangles: the first triangle to use a position owns it, and later triangles
    // with that position are joined to the owner's set.
    const int n = m.vertexCount / 3;
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int a) {
        while (parent[a] != a) a = parent[a] = parent[parent[a]];
        return a;
    };
    std::map<std::array<long, 3>, int> owner;
    for (int i = 0; i < m.vertexCount; ++i) {
        const V3 p = pos(m, i);
        // Positions are rounded to 1e-4 before comparison, e.g. x = 1.23456 gives lround(12345.6)
        // = 12346, so corners that differ only by float noise still match.
        const std::array<long, 3> key{std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4)};
        auto it = owner.find(key);
        if (it == owner.end())
            owner[key] = i / 3;
        else
            parent[find(i / 3)] = find(it->second);
    }
    std::vector<int> part(n);
    // A last find per triangle gives every triangle in one connected part the same root index.
    for (int t = 0; t < n; ++t) part[t] = find(t);
    return part;
}

// Distance along the ray to the triangle, or a negative value when it misses.
double rayHit(V3 o, V3 d, V3 a, V3 b, V3 c) {
    // Möller–Trumbore: det near zero means the ray runs parallel to the plane. u and v are
    // barycentric weights that must lie inside the triangle. The result is in units of d's length
    // and is negative when the triangle lies behind the origin.
    const V3 e1 = sub(b, a), e2 = sub(c, a);
    const V3 p = crossp(d, e2);
    const double det = dotp(e1, p);
    if (std::fabs(det) < 1e-12) return -1;
    const V3 s = sub(o, a);
    const double u = dotp(s, p) / det;
    if (u < 0 || u > 1) return -1;
    const V3 q = crossp(s, e1);
    const double v = dotp(d, q) / det;
    if (v < 0 || u + v > 1) return -1;
    return dotp(e2, q) / det;
}

// A triangle faces outwards when a ray leaving it along its normal does not first meet the
// inside (a back face) of the part it belongs to.
TEST_P(MeshTableTest, TrianglesFaceOutwards) {
    const MeshTable& m = GetParam().mesh;
    const std::vector<int> part = partsOf(m);
    const int n = m.vertexCount / 3;
    int inward = 0;
    for (int t = 0; t < n; ++t) {
        const V3 f = faceNormal(m, t);
        // The ray direction is the unit face normal.
        const V3 dir{f.x / len(f), f.y / len(f), f.z / len(f)};
        const V3 a = pos(m, 3 * t), b = pos(m, 3 * t + 1), c = pos(m, 3 * t + 2);
        // The origin is the centroid moved 1e-4 along the normal, and the triangle itself is
        // skipped below as well.
        const V3 o{(a.x + b.x + c.x) / 3 + dir.x * 1e-4, (a.y + b.y + c.y) / 3 + dir.y * 1e-4,
                   (a.z + b.z + c.z) / 3 + dir.z * 1e-4};
        double nearest = 1e9;
        int hit = -1;
        for (int u = 0; u < n; ++u) {
            // Only triangles in the same connected part count, so a separate part nearby cannot
            // mark this one inward.
            if (u == t || part[u] != part[t]) continue;
            const double d = rayHit(o, dir, pos(m, 3 * u), pos(m, 3 * u + 1), pos(m, 3 * u + 2));
            // Hits within 1e-6 of the origin are ignored, and only the nearest remaining hit is
            // kept.
            if (d > 1e-6 && d < nearest) {
                nearest = d;
                hit = u;
            }
        }
        // A nearest hit whose face normal points along the ray is a back face, meaning the ray
        // started inside its part.
        if (hit >= 0 && dotp(faceNormal(m, hit), dir) > 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
}

INSTANTIATE_TEST_SUITE_P(AllMeshes, MeshTableTest, ::testing::ValuesIn(kMeshes),
                         [](const ::testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.name); });

// Right vertex k of each triangle matches left vertex order[k], with z negated in both position
// and normal. At least one second texture coordinate must differ between the two stores.
TEST(MeshTables, RightStoreIsLeftStoreMirrored) {
    ASSERT_EQ(drakenStoreRight.vertexCount, drakenStoreLeft.vertexCount);
    bool texturesDiffer = false;
    for (int t = 0; t < drakenStoreLeft.vertexCount / 3; ++t) {
        // mirroring reverses the winding: corners 1 and 2 trade places
        const int order[3] = {0, 2, 1};
        for (int k = 0; k < 3; ++k) {
            const V3 r = pos(drakenStoreRight, 3 * t + k), l = pos(drakenStoreLeft, 3 * t + order[k]);
            ASSERT_FLOAT_EQ(r.x, l.x);
            ASSERT_FLOAT_EQ(r.y, l.y);
            ASSERT_FLOAT_EQ(r.z, -l.z);
            const V3 rn = nor(drakenStoreRight, 3 * t + k), ln = nor(drakenStoreLeft, 3 * t + order[k]);
            ASSERT_FLOAT_EQ(rn.z, -ln.z);
            if (drakenStoreRight.texCoords[2 * (3 * t + k) + 1] != drakenStoreLeft.texCoords[2 * (3 * t + order[k]) + 1])
                texturesDiffer = true;
        }
    }
    EXPECT_TRUE(texturesDiffer);
}

TEST(MeshTables, WingArraysEndInOneUnusedZero) {
    // Index 3 * 783 lies just past the last vertex's three values, and it must be zero.
    EXPECT_EQ(tu95Wings.positions[3 * 783], 0.0f);
    EXPECT_EQ(tu95Wings.normals[3 * 783], 0.0f);
}

// The drawing places the contrail, propellers and puffs at fixed offsets: the models must
// put the nozzle and the engines there.
TEST(MeshTables, FighterNozzleAtTheContrailHeight) {
    // middle of the tail ring's extent
    double yLo = 1e9, yHi = -1e9, zLo = 1e9, zHi = -1e9;
    for (int i = 0; i < drakenBody.vertexCount; ++i) {
        const V3 p = pos(drakenBody, i);
        // Only vertices behind x = -5.8 count. The body's minimum x is -5.83, so this keeps just
        // the tail ring.
        if (p.x > -5.8) continue;
        yLo = std::min(yLo, p.y), yHi = std::max(yHi, p.y);
        zLo = std::min(zLo, p.z), zHi = std::max(zHi, p.z);
    }
    ASSERT_LT(yLo, yHi);
    EXPECT_NEAR((yLo + yHi) / 2, 1.0, 0.25);
    EXPECT_NEAR((zLo + zHi) / 2, 0.0, 0.01);
    // the flame ends beside the first puff at (-10, 1, 0)
    double tipX = 0, tipY = 0;
    // The search starts at 0 because the flame lies wholly at negative x (-10.72 to -5.73 in its
    // box). The smallest x found is its tip.
    for (int i = 0; i < drakenFlame.vertexCount; ++i)
        if (pos(drakenFlame, i).x < tipX) {
            tipX = pos(drakenFlame, i).x;
            tipY = pos(drakenFlame, i).y;
        }
    EXPECT_NEAR(tipY, 1.0, 0.1);
}

struct Engine {
    double frontDisc, y, z;
};
// Each entry is an engine axis at height y and span z, with its front disc at x. The engines come
// in pairs mirrored in z.
const Engine kEngines[] = {{5.7, -0.36, -12.15}, {5.7, -0.36, 12.15}, {8.9, -0.54, -6.33}, {8.9, -0.54, 6.33}};

TEST(MeshTables, PropellerHubsOnTheNacelleFronts) {
    for (const Engine& e : kEngines) {
        // the spinner's point lies on the engine axis just ahead of the front disc, and the
        // nacelle surrounds the rear disc
        double foremost = -1e9;
        double nearRear = 1e9;
        for (int i = 0; i < tu95Fuselage.vertexCount; ++i) {
            const V3 p = pos(tu95Fuselage, i);
            // off is a vertex's radial distance from this engine's axis.
            const double off = std::hypot(p.y - e.y, p.z - e.z);
            // The foremost vertex within 0.05 of the axis is the spinner point. It must lie ahead
            // of the front disc, but by less than 1.2.
            if (off < 0.05) foremost = std::max(foremost, p.x);
            // Near x = frontDisc - 1, within 0.4 either way, some vertex must lie within 0.25 of
            // radius 0.5, so the nacelle surrounds that ring.
            if (std::fabs(p.x - (e.frontDisc - 1.0)) < 0.4) nearRear = std::min(nearRear, std::fabs(off - 0.5));
        }
        EXPECT_GT(foremost, e.frontDisc) << "engine at z " << e.z;
        EXPECT_LT(foremost, e.frontDisc + 1.2) << "engine at z " << e.z;
        EXPECT_LT(nearRear, 0.25) << "engine at z " << e.z;
    }
}

TEST(MeshTables, BomberPuffsStartBehindTheAircraft) {
    // first puff centres of the four rows
    const V3 puffs[] = {{-20.3, -0.36, -12.15}, {-16.3, -0.54, -6.33}, {-16.3, -0.54, 6.33}, {-20.3, -0.36, 12.15}};
    // Each row shares an engine's y and z. It starts 26 units behind the outer front discs (5.7 to
    // -20.3) and 25.2 behind the inner ones (8.9 to -16.3).
    for (const V3& puff : puffs) {
        double aft = 1e9;
        for (const MeshTable* m : {&tu95Fuselage, &tu95Wings})
            for (int i = 0; i < m->vertexCount; ++i) {
                const V3 p = pos(*m, i);
                // aft is the rearmost x of any fuselage or wing vertex within 1 unit of the row's
                // y and z.
                if (std::fabs(p.z - puff.z) < 1.0 && std::fabs(p.y - puff.y) < 1.0) aft = std::min(aft, p.x);
            }
        // puff radius 1 at d = 0: it must not sit inside the nacelle or the wing
        EXPECT_GT(aft, puff.x + 1.0) << "puff at z " << puff.z;
    }
}

}  // namespace
