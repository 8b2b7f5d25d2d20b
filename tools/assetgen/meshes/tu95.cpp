// The four-engined turboprop bomber: a long slender round fuselage with a stepped cockpit
// and glazed nose, four long nacelles with spinners, swept wings, a swept tailplane and a
// tall swept fin.
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "common/maths.h"
#include "meshes/models.h"

namespace {

// Fuselage sections, nose to tail: station, centre height, -, half width, upper and lower
// half height, superellipse exponent.
const Section kFuselage[] = {
    {20.16, -0.30, 0, 0.0, 0.0, 0.0, 2.0},    {19.75, -0.26, 0, 0.42, 0.40, 0.42, 2.0},
    {18.90, -0.17, 0, 0.84, 0.82, 0.88, 2.0}, {17.70, -0.11, 0, 1.15, 1.14, 1.20, 2.0},
    {16.40, -0.08, 0, 1.32, 1.45, 1.30, 2.0}, {15.20, -0.08, 0, 1.40, 1.36, 1.32, 2.0},
    {12.00, -0.08, 0, 1.40, 1.30, 1.32, 2.0}, {6.00, -0.08, 0, 1.40, 1.30, 1.32, 2.0},
    {-2.00, -0.08, 0, 1.40, 1.30, 1.32, 2.0}, {-9.00, -0.05, 0, 1.36, 1.28, 1.28, 2.0},
    {-15.00, 0.04, 0, 1.22, 1.16, 1.12, 2.0}, {-20.00, 0.18, 0, 1.00, 0.96, 0.88, 2.0},
    {-24.00, 0.32, 0, 0.76, 0.74, 0.68, 2.0}, {-26.60, 0.40, 0, 0.56, 0.55, 0.52, 2.0},
    {-27.50, 0.42, 0, 0.34, 0.34, 0.32, 2.0}, {-27.84, 0.42, 0, 0.0, 0.0, 0.0, 2.0},
};
constexpr int kFuselageSegments = 26;

Section fuselageAt(double x) { return sectionAt(kFuselage, int(std::size(kFuselage)), x); }

double fuselageHalfWidth(double x, double y) {
    const Section s = fuselageAt(x);
    const double h = y >= s.yc ? s.halfH : s.halfHl;
    const double r = std::fabs(y - s.yc) / h;
    return r >= 1 ? 0 : s.halfW * std::sqrt(1 - r * r);
}

double fuselageTop(double x, double z) {
    const Section s = fuselageAt(x);
    const double r = std::fabs(z) / s.halfW;
    return r >= 1 ? s.yc : s.yc + s.halfH * std::sqrt(1 - r * r);
}

Vec2 fuselageUv(const Vec3& p, const Vec3& fn) {
    using namespace atlas;
    const double fx = (p.x - kTuXMin) / (kTuXMax - kTuXMin);
    const double fy = (p.y - kTuYMin) / (kTuYMax - kTuYMin);
    const double fz = (p.z + kTuZHalf) / (2 * kTuZHalf);
    if (fn.z > 0.62) return kTuSideRight.at(fx, fy);
    // seen from the left the nose points left: mirror so that lettering reads correctly
    if (fn.z < -0.62) return kTuSideLeft.at(1 - fx, fy);
    return (fn.y >= 0 ? kTuTop : kTuBottom).at(fx, fz);
}
const UvMap kFuselageUv = [](const Vec3& p, const Vec3& fn, double, double) { return fuselageUv(p, fn); };

// One engine: spinner, cowling with its chin intake, long nacelle ending in a point behind
// the wing. `front` is the x of the front propeller disc, (y, z) the engine axis.
struct Nacelle {
    double front, y, z, tail;
};

MeshBuilder buildNacelle(const Nacelle& n, int segments) {
    struct Station {
        double dx, r, chin, lift;  // from the front disc, radius, extra depth below, axis rise
    };
    const Station st[] = {{0.75, 0.0, 0.0, 0.0},   {0.45, 0.26, 0.0, 0.0},  {-0.15, 0.44, 0.0, 0.0},
                          {-1.00, 0.50, 0.0, 0.0}, {-1.30, 0.70, 0.10, 0.0}, {-2.40, 0.78, 0.16, 0.02},
                          {-4.80, 0.76, 0.10, 0.05}, {-7.50, 0.66, 0.02, 0.08}};
    std::vector<std::vector<Vec3>> rows;
    for (const Station& s : st) {
        const double x = n.front + s.dx;
        if (s.r == 0.0) {
            rows.push_back(std::vector<Vec3>(segments, Vec3{x, n.y, n.z}));
        } else {
            rows.push_back(sectionRing({x, n.y + s.lift, n.z, s.r, s.r, s.r + s.chin, 2.0}, segments));
        }
    }
    // taper to the tail point
    const double len = n.front - 7.5 - n.tail;
    rows.push_back(sectionRing({n.tail + 0.35 * len, n.y + 0.1, n.z, 0.42, 0.42, 0.42, 2.0}, segments));
    rows.push_back(std::vector<Vec3>(segments, Vec3{n.tail, n.y + 0.12, n.z}));
    const double x0 = n.tail, x1 = n.front + 0.75;
    const UvMap uv = [x0, x1](const Vec3& p, const Vec3&, double, double v) {
        return atlas::kTuNacelle.at((p.x - x0) / (x1 - x0), v);
    };
    MeshBuilder m;
    m.loft(rows, false, true, uv);
    return m;
}

// A low dome (gun barbette, blister) on the fuselage surface.
void addDome(MeshBuilder& m, double x, double z, bool below, double radius, double height, int segments) {
    const Section s = fuselageAt(x);
    const double yBase = below ? s.yc - s.halfHl + 0.1 : fuselageTop(x, z) - 0.1;
    const double dir = below ? -1.0 : 1.0;
    std::vector<std::vector<Vec3>> rows;
    rows.push_back(sectionRing({0, 0, 0, radius, radius, radius, 2.0}, segments));
    rows.push_back(sectionRing({0, 0, 0, radius * 0.8, radius * 0.8, radius * 0.8, 2.0}, segments));
    rows.push_back(std::vector<Vec3>(segments, Vec3{}));
    // rings lie in the horizontal plane: map section (y, z) onto (x, z)
    const double heights[] = {0.0, height * 0.65, height};
    for (int i = 0; i < 3; ++i)
        for (Vec3& p : rows[i]) p = {x + (p.y), yBase + dir * heights[i], z + p.z};
    m.loft(rows, false, true, kFuselageUv);
}

// A probe or pitot: a slim cone from `from` forward to `tip`.
void addProbe(MeshBuilder& m, Vec3 from, Vec3 tip, double radius, int segments, int bands) {
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= bands; ++i) {
        const double f = 0.8 * i / bands;
        const Vec3 c = from + (tip - from) * f;
        std::vector<Vec3> ring = sectionRing({0, 0, 0, radius, radius, radius, 2.0}, segments);
        for (Vec3& p : ring) p = {c.x, c.y + p.y, c.z + p.z};
        rows.push_back(ring);
    }
    rows.push_back(std::vector<Vec3>(segments, tip));
    m.loft(rows, false, true, kFuselageUv);
}

MeshBuilder buildFuselage() {
    MeshBuilder m;
    std::vector<std::vector<Vec3>> rows;
    for (const Section& s : kFuselage) {
        if (s.halfW == 0.0)
            rows.push_back(std::vector<Vec3>(kFuselageSegments, Vec3{s.x, s.yc, 0}));
        else
            rows.push_back(sectionRing(s, kFuselageSegments));
    }
    m.loft(rows, false, true, kFuselageUv);
    const Nacelle nacelles[] = {{8.9, -0.54, 6.33, -7.6}, {5.7, -0.36, 12.15, -8.2}};
    for (const Nacelle& n : nacelles) {
        MeshBuilder right = buildNacelle(n, 16);
        m.append(right);
        m.append(right.mirroredZ());
    }
    return m;
}

// Gun barbettes above and below and a refuelling probe above the nose: their resolution
// is chosen so that the fuselage ends at exactly `triangles`.
void addDetails(MeshBuilder& m, int triangles) {
    const int left = triangles - m.triangleCount();
    for (int dome = 14; dome >= 8; --dome) {
        const int rest = left - 3 * 3 * dome;
        for (int bands = 1; bands <= 4; ++bands) {
            const int probe = rest / (2 * bands + 1);
            if (rest <= 0 || rest % (2 * bands + 1) != 0 || probe < 6 || probe > 16) continue;
            addDome(m, 3.0, 0.0, false, 0.55, 0.25, dome);
            addDome(m, -8.0, 0.0, true, 0.55, 0.26, dome);
            addDome(m, -19.5, 0.0, false, 0.5, 0.24, dome);
            addProbe(m, {17.8, 0.95, 0}, {20.1, 0.55, 0}, 0.09, probe, bands);
            return;
        }
    }
    throw std::runtime_error("tu95Fuselage: no detail resolution fills " + std::to_string(left) + " triangles");
}

// Wing surfaces: planform stations of the right side and the airfoil resolution.
struct Station {
    double z, le, te, y, thickness;
};
const Station kWing[] = {
    {0.0, 7.63, -1.55, -0.12, 0.135}, {6.33, 3.05, -4.20, -0.02, 0.11}, {12.15, -1.30, -6.75, 0.08, 0.10},
    {18.50, -5.90, -9.70, 0.19, 0.09}, {24.82, -10.50, -12.55, 0.30, 0.08},
};
const Station kTailplane[] = {{0.0, -21.2, -27.2, 0.60, 0.10}, {7.40, -25.60, -27.95, 0.66, 0.08}};
struct FinStation {
    double y, le, te;
};
const FinStation kFin[] = {{1.0, -17.6, -27.3}, {3.2, -20.8, -27.7}, {5.4, -23.2, -28.05}, {7.3, -24.9, -28.35},
                           {8.87, -26.2, -28.52}};

Vec2 wingUv(const Vec3& p, const Vec3& fn) {
    using namespace atlas;
    return (fn.y >= 0 ? kTuWingTop : kTuWingBottom)
        .at((p.z + kTuWingZHalf) / (2 * kTuWingZHalf), (p.x - kTuWingXMin) / (kTuWingXMax - kTuWingXMin));
}

MeshBuilder buildRightSurface(const Station* st, int count, int points, int capHub, const UvMap& uv) {
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i < count; ++i) {
        std::vector<Vec3> loop = airfoilLoop(st[i].le, st[i].te, st[i].y, st[i].z, st[i].thickness, points, false);
        if (i == 0)
            for (Vec3& p : loop) p.z = fuselageHalfWidth(p.x, p.y) - 0.05;
        rows.push_back(loop);
    }
    MeshBuilder m;
    m.loft(rows, false, false, uv);
    m.cap(rows.back(), {0, 0, 1}, uv, capHub);
    return m;
}

MeshBuilder buildWings() {
    const UvMap wing = [](const Vec3& p, const Vec3& fn, double, double) { return wingUv(p, fn); };
    const UvMap tail = [](const Vec3& p, const Vec3&, double, double) {
        using namespace atlas;
        return kTuTail.at((p.z + kTuTailZHalf) / (2 * kTuTailZHalf), (p.x - kTuTailXMin) / (kTuTailXMax - kTuTailXMin));
    };
    const UvMap fin = [](const Vec3& p, const Vec3&, double, double) {
        using namespace atlas;
        return kTuFin.at((p.x - kTuFinXMin) / (kTuFinXMax - kTuFinXMin), (p.y - kTuFinYMin) / (kTuFinYMax - kTuFinYMin));
    };
    MeshBuilder m;
    MeshBuilder w = buildRightSurface(kWing, 5, 4, -1, wing);
    m.append(w);
    m.append(w.mirroredZ());
    MeshBuilder t = buildRightSurface(kTailplane, 2, 4, 4, tail);
    m.append(t);
    m.append(t.mirroredZ());

    std::vector<std::vector<Vec3>> rows;
    for (const FinStation& f : kFin) {
        std::vector<Vec3> loop = airfoilLoop(f.le, f.te, 0.0, f.y, 0.09, 4, true);
        if (&f == &kFin[0])
            for (Vec3& p : loop) p.y = fuselageTop(p.x, p.z) - 0.04;
        rows.push_back(loop);
    }
    MeshBuilder f;
    f.loft(rows, false, false, fin);
    f.cap(rows.back(), {0, 1, 0}, fin, 4);
    m.append(f);
    return m;
}

}  // namespace

Tu95Meshes buildTu95() {
    Tu95Meshes t;
    t.fuselage = buildFuselage();
    addDetails(t.fuselage, 1912);
    t.fuselage.fitBox({-27.84, -1.51, -12.93}, {20.16, 1.37, 12.93});
    expectCount(t.fuselage, 5736, "tu95Fuselage");

    t.wings = buildWings();
    t.wings.fitBox({-28.52, -0.67, -24.82}, {7.63, 8.87, 24.82});
    expectCount(t.wings, 783, "tu95Wings");
    return t;
}
