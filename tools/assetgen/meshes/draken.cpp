// The delta-winged fighter: a slender round fuselage with a bubble canopy, side intakes at
// the wing roots, a double-delta wing, one swept fin, a tricycle gear with a tail wheel,
// two slender stores and an exhaust cone.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "common/maths.h"
#include "meshes/models.h"

namespace {

// Fuselage cross-sections from nose to tail: station, centre height, -, half width, upper
// and lower half heights, superellipse exponent. A zero-width row is the nose point.
const Section kFuselage[] = {
    {8.95, 0.98, 0.0, 0.0, 0.0, 0.0, 2.0},
    {8.55, 0.99, 0.0, 0.15, 0.15, 0.15, 2.0},
    {7.80, 1.01, 0.0, 0.30, 0.31, 0.31, 2.0},
    {6.80, 1.05, 0.0, 0.43, 0.44, 0.45, 2.2},
    {5.60, 1.08, 0.0, 0.53, 0.50, 0.57, 2.5},
    {4.40, 1.10, 0.0, 0.64, 0.62, 0.70, 2.4},
    {2.80, 1.10, 0.0, 0.74, 0.72, 0.77, 2.3},
    {0.60, 1.10, 0.0, 0.76, 0.74, 0.77, 2.3},
    {-1.80, 1.12, 0.0, 0.73, 0.70, 0.72, 2.3},
    {-4.00, 1.15, 0.0, 0.64, 0.60, 0.62, 2.2},
    {-5.83, 1.17, 0.0, 0.47, 0.46, 0.46, 2.0},
};
constexpr int kFuselageSegments = 16;

Section fuselageAt(double x) { return sectionAt(kFuselage, int(std::size(kFuselage)), x); }

// Half width of the fuselage at station x and height y (0 above or below it).
double fuselageHalfWidth(double x, double y) {
    const Section s = fuselageAt(x);
    const double h = y >= s.yc ? s.halfH : s.halfHl;
    const double r = std::fabs(y - s.yc) / h;
    if (r >= 1) return 0;
    return s.halfW * std::pow(1 - std::pow(r, s.power), 1.0 / s.power);
}

// Height of the fuselage's top at station x and sideways position z.
double fuselageTop(double x, double z) {
    const Section s = fuselageAt(x);
    const double r = std::fabs(z) / s.halfW;
    if (r >= 1) return s.yc;
    return s.yc + s.halfH * std::pow(1 - std::pow(r, s.power), 1.0 / s.power);
}

// Body picture: above, below or from the side, chosen per triangle by its facing.
Vec2 bodyUv(const Vec3& p, const Vec3& fn) {
    using namespace atlas;
    const double fx = (p.x - kDrakenXMin) / (kDrakenXMax - kDrakenXMin);
    if (std::fabs(fn.z) > 0.72) {
        const double fy = (p.y - kDrakenYMin) / (kDrakenYMax - kDrakenYMin);
        return kDrakenSide.at(fx, fy);
    }
    const double fz = (p.z + kDrakenZHalf) / (2 * kDrakenZHalf);
    return (fn.y >= 0 ? kDrakenTop : kDrakenBottom).at(fz, fx);
}
const UvMap kBodyUv = [](const Vec3& p, const Vec3& fn, double, double) { return bodyUv(p, fn); };
const UvMap kDarkUv = [](const Vec3&, const Vec3&, double u, double v) {
    return atlas::kDrakenDark.at(0.2 + 0.6 * u, 0.2 + 0.6 * v);
};

// Leading and trailing edge of the right wing at span z: inner delta, then outer delta.
struct Planform {
    double z, le, te;
};
const Planform kWing[] = {
    {0.0, 4.55, -4.90}, {1.30, 1.80, -4.88}, {2.10, -0.45, -4.86}, {3.40, -2.40, -4.82}, {4.76, -4.05, -4.78},
};
constexpr double kWingHeight = 0.93;
constexpr double kWingThickness = 0.05;
constexpr int kAirfoilPoints = 5;

MeshBuilder buildFuselage() {
    MeshBuilder m;
    std::vector<std::vector<Vec3>> rows;
    for (const Section& s : kFuselage) rows.push_back(sectionRing(s, kFuselageSegments));
    m.loft(rows, false, true, kBodyUv);
    // nozzle: a dark disc just inside the last ring
    Section nozzle = kFuselage[sizeof kFuselage / sizeof kFuselage[0] - 1];
    m.cap(sectionRing(nozzle, kFuselageSegments), {-1, 0, 0}, kDarkUv, 0);
    return m;
}

// Right wing; the root row sits just inside the fuselage wall.
MeshBuilder buildRightWing() {
    MeshBuilder m;
    std::vector<std::vector<Vec3>> rows;
    for (const Planform& w : kWing) {
        std::vector<Vec3> loop = airfoilLoop(w.le, w.te, kWingHeight, w.z, kWingThickness, kAirfoilPoints, false);
        if (w.z == 0.0)
            for (Vec3& p : loop) p.z = std::max(0.05, fuselageHalfWidth(p.x, p.y) - 0.04);
        rows.push_back(loop);
    }
    m.loft(rows, false, false, kBodyUv);
    m.cap(rows.back(), {0, 0, 1}, kBodyUv);
    return m;
}

// Intake fairing on the right side: a half shell against the fuselage from the lip back
// into the wing root, open towards the fuselage.
MeshBuilder buildRightIntake(int segments) {
    MeshBuilder m;
    const double stations[] = {4.75, 4.2, 3.0, 1.4};
    const double widths[] = {0.34, 0.36, 0.30, 0.10};
    const double heights[] = {0.30, 0.31, 0.24, 0.08};
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i < 4; ++i) {
        const double x = stations[i];
        const double yc = kWingHeight + 0.08;
        const double wall = fuselageHalfWidth(x, yc) - 0.12;
        std::vector<Vec3> row;
        for (int k = 0; k <= segments; ++k) {
            const double a = kPi * k / segments;  // top, outboard, bottom
            row.push_back({x, yc + heights[i] * std::cos(a), wall + widths[i] * std::sin(a)});
        }
        // the ends tuck into the fuselage wall
        row.front().z = fuselageHalfWidth(x, row.front().y) - 0.03;
        row.back().z = fuselageHalfWidth(x, row.back().y) - 0.03;
        rows.push_back(row);
    }
    m.loft(rows, false, false, kBodyUv, {0, 0, 1});
    std::vector<Vec3> lip = rows.front();
    m.cap(lip, {1, 0, 0}, kDarkUv);
    return m;
}

// Fin on the spine, swept; the root row sits just inside the spine.
MeshBuilder buildFin() {
    struct FinStation {
        double y, le, te;
    };
    const FinStation fin[] = {{1.6, -0.90, -5.35}, {2.3, -2.55, -5.45}, {3.0, -3.65, -5.55}, {3.62, -4.35, -5.62}};
    MeshBuilder m;
    std::vector<std::vector<Vec3>> rows;
    for (const FinStation& f : fin) {
        std::vector<Vec3> loop = airfoilLoop(f.le, f.te, 0.0, f.y, 0.06, kAirfoilPoints, true);
        if (f.y < 2.0)
            for (Vec3& p : loop) p.y = fuselageTop(p.x, p.z) - 0.03;
        rows.push_back(loop);
    }
    m.loft(rows, false, false, kBodyUv);
    m.cap(rows.back(), {0, 1, 0}, kBodyUv, kAirfoilPoints);
    return m;
}

// Pitot boom on the nose point: a slim cone with `segments` sides.
void addPitot(MeshBuilder& m, int segments) {
    std::vector<std::vector<Vec3>> rows;
    rows.push_back(sectionRing({8.70, 0.98, 0, 0.06, 0.06, 0.06, 2.0}, segments));
    rows.push_back(sectionRing({8.98, 0.98, 0, 0.03, 0.03, 0.03, 2.0}, segments));
    rows.push_back(std::vector<Vec3>(segments, Vec3{9.28, 0.98, 0}));
    MeshBuilder p;
    p.loft(rows, false, true, kBodyUv);
    m.append(p);
}

MeshBuilder buildBody() {
    MeshBuilder m = buildFuselage();
    MeshBuilder wing = buildRightWing();
    m.append(wing);
    m.append(wing.mirroredZ());
    MeshBuilder intake = buildRightIntake(4);
    m.append(intake);
    m.append(intake.mirroredZ());
    m.append(buildFin());
    return m;
}

MeshBuilder buildCanopy() {
    // front point, three frames, rear point; each frame an arch from the left sill to the right
    struct Frame {
        double x, top, halfW;
    };
    const Frame frames[] = {{6.59, 1.56, 0.0}, {6.05, 1.98, 0.24}, {5.45, 2.18, 0.30}, {5.00, 2.12, 0.28},
                            {4.66, 1.62, 0.0}};
    const int arch = 4;
    std::vector<std::vector<Vec3>> rows;
    for (const Frame& f : frames) {
        std::vector<Vec3> row;
        for (int k = 0; k <= arch; ++k) {
            const double a = kPi * k / arch - kPi / 2;  // -90 (left sill) .. 90 (right sill)
            const double sill = 1.52;
            if (f.halfW == 0.0) {
                row.push_back({f.x, f.top, 0.0});
            } else {
                row.push_back({f.x, sill + (f.top - sill) * std::cos(a), f.halfW * std::sin(a)});
            }
        }
        rows.push_back(row);
    }
    MeshBuilder m;
    const UvMap uv = [](const Vec3&, const Vec3&, double u, double v) { return atlas::kDrakenCanopy.at(u, v); };
    m.loft(rows, false, false, uv, {0, 1, 0});
    return m;
}

// A tyre as a torus about an axle along z, with flat hub discs on both faces.
void addWheel(MeshBuilder& m, Vec3 centre, double radius, double tyre, double width, int around, int tube) {
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i < around; ++i) {
        const double a = 2 * kPi * i / around;
        const Vec3 dir{std::cos(a), std::sin(a), 0};
        std::vector<Vec3> ring;
        for (int k = 0; k < tube; ++k) {
            const double b = 2 * kPi * k / tube;
            const double rr = radius - tyre + tyre * std::cos(b);
            ring.push_back(centre + dir * rr + Vec3{0, 0, width * std::sin(b)});
        }
        rows.push_back(ring);
    }
    const UvMap tyreUv = [](const Vec3&, const Vec3&, double u, double v) { return atlas::kGearTyre.at(u, v); };
    // the tube's own centre line is the outward reference, so use the per-section centroid
    m.loft(rows, true, true, tyreUv);
    for (double side : {-1.0, 1.0}) {
        std::vector<Vec3> disc;
        for (int i = 0; i < around; ++i) {
            const double a = 2 * kPi * i / around;
            disc.push_back(centre + Vec3{std::cos(a), std::sin(a), 0} * (radius - tyre) + Vec3{0, 0, side * width * 0.6});
        }
        const double r = radius - tyre;
        const UvMap hubUv = [centre, r](const Vec3& p, const Vec3&, double, double) {
            return atlas::kGearHub.at(0.5 + 0.5 * (p.x - centre.x) / r, 0.5 + 0.5 * (p.y - centre.y) / r);
        };
        m.cap(disc, {0, 0, side}, hubUv);
    }
}

// A round strut between two points.
void addStrut(MeshBuilder& m, Vec3 a, Vec3 b, double radius, int segments, int bands) {
    const Vec3 axis = normalized(b - a);
    Vec3 side = normalized(cross(axis, {0, 0, 1}));
    if (length(side) < 0.5) side = normalized(cross(axis, {1, 0, 0}));
    const Vec3 up = cross(side, axis);
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= bands; ++i) {
        const Vec3 c = a + (b - a) * (double(i) / bands);
        std::vector<Vec3> ring;
        for (int k = 0; k < segments; ++k) {
            const double t = 2 * kPi * k / segments;
            ring.push_back(c + side * (radius * std::cos(t)) + up * (radius * std::sin(t)));
        }
        rows.push_back(ring);
    }
    const UvMap uv = [](const Vec3&, const Vec3&, double u, double v) { return atlas::kGearStrut.at(v, u); };
    m.loft(rows, false, true, uv);
    m.cap(rows.front(), a - b, uv);
}

// A gear door: a thin plate hanging in the plane x-y at sideways position z.
void addDoor(MeshBuilder& m, double x0, double x1, double yTop, double yBottom, double z, bool inside) {
    const UvRect r = inside ? atlas::kGearDoorInside : atlas::kGearDoor;
    const UvMap uv = [r, x0, x1, yTop, yBottom](const Vec3& p, const Vec3&, double, double) {
        return r.at((p.x - x0) / (x1 - x0), (p.y - yBottom) / (yTop - yBottom));
    };
    m.plate({{x0, yTop, z}, {x1, yTop, z}, {x1 - 0.1, yBottom, z}, {x0 + 0.1, yBottom, z}}, {0, 0, 1}, 0.02, uv);
}

MeshBuilder buildGear() {
    MeshBuilder m;
    // main wheels under the wing roots, legs up into the wing, doors outboard
    for (double side : {-1.0, 1.0}) {
        const double z = 1.36 * side;
        addWheel(m, {0.0, -0.04, z}, 0.33, 0.11, 0.11, 16, 7);
        addStrut(m, {0.0, -0.04, z - 0.16 * side}, {0.35, 1.09, z - 0.22 * side}, 0.07, 8, 1);
        addStrut(m, {0.0, -0.04, z - 0.2 * side}, {0.0, -0.04, z + 0.08 * side}, 0.04, 6, 1);
        addDoor(m, -0.25, 0.55, 0.86, 0.35, 2.19 * side - 0.02 * side, false);
    }
    // nose wheel and leg
    addWheel(m, {3.9, -0.12, 0.0}, 0.25, 0.08, 0.09, 14, 6);
    addStrut(m, {3.9, -0.12, -0.13}, {3.9, -0.12, 0.13}, 0.04, 6, 1);
    addStrut(m, {3.9, -0.12, 0.14}, {4.1, 0.9, 0.14}, 0.055, 8, 1);
    addStrut(m, {3.9, -0.12, -0.14}, {4.1, 0.9, -0.14}, 0.055, 8, 1);
    addDoor(m, 3.55, 4.24, 0.55, 0.08, 0.3, false);
    addDoor(m, 3.55, 4.24, 0.55, 0.08, -0.3, false);
    // retractable tail wheel under the rear fuselage
    addWheel(m, {-3.72, 0.32, 0.0}, 0.17, 0.06, 0.06, 10, 4);
    addStrut(m, {-3.72, 0.32, 0.08}, {-3.3, 0.75, 0.08}, 0.04, 6, 1);
    addStrut(m, {-3.72, 0.32, -0.08}, {-3.3, 0.75, -0.08}, 0.04, 6, 1);
    return m;
}

// Taxi lamp on the nose leg, facing forward: a shallow cone with `segments` sides.
void addLamp(MeshBuilder& m, int segments) {
    std::vector<std::vector<Vec3>> rows;
    std::vector<Vec3> ring = sectionRing({4.02, 0.45, 0.0, 0.08, 0.08, 0.08, 2.0}, segments);
    rows.push_back(ring);
    rows.push_back(std::vector<Vec3>(segments, Vec3{4.14, 0.45, 0.0}));
    const UvMap uv = [](const Vec3&, const Vec3&, double u, double v) { return atlas::kGearHub.at(0.5 + 0.1 * u, v); };
    MeshBuilder lamp;
    lamp.loft(rows, false, true, uv);
    m.append(lamp);
}

MeshBuilder buildLeftStore() {
    struct Station {
        double x, r;
    };
    const Station prof[] = {{3.49, 0.0}, {3.30, 0.085}, {3.05, 0.14}, {2.70, 0.165}, {1.80, 0.165},
                            {1.10, 0.16}, {0.90, 0.14}, {0.78, 0.09}, {0.73, 0.0}};
    std::vector<std::vector<Vec3>> rows;
    for (const Station& s : prof) {
        if (s.r == 0.0) {
            rows.push_back(std::vector<Vec3>(12, Vec3{s.x, 0.765, -1.49}));
        } else {
            rows.push_back(sectionRing({s.x, 0.765, -1.49, s.r, s.r, s.r, 2.0}, 12));
        }
    }
    MeshBuilder m;
    const UvMap uv = [](const Vec3&, const Vec3&, double u, double v) { return atlas::kStoreLeft.at(u, v); };
    m.loft(rows, false, true, uv);
    return m;
}

MeshBuilder buildFlame() {
    std::vector<std::vector<Vec3>> rows;
    rows.push_back(std::vector<Vec3>(5, Vec3{-5.73, 1.17, 0}));
    rows.push_back(sectionRing({-6.10, 1.17, 0.005, 0.383, 0.383, 0.383, 2.0}, 5));
    rows.push_back(std::vector<Vec3>(5, Vec3{-10.72, 1.0, 0}));
    MeshBuilder m;
    const UvMap none = [](const Vec3&, const Vec3&, double, double) { return Vec2{}; };
    m.loft(rows, false, true, none);
    return m;
}

}  // namespace

DrakenMeshes buildDraken() {
    DrakenMeshes d;
    d.body = buildBody();
    // the pitot boom takes the triangles left in the body's budget
    const int left = 662 - d.body.triangleCount();
    if (left < 9 || left % 3 != 0) throw std::runtime_error("drakenBody: over budget by " + std::to_string(-left));
    addPitot(d.body, left / 3);
    d.body.fitBox({-5.83, 0.33, -4.76}, {9.28, 3.62, 4.76});
    expectCount(d.body, 1986, "drakenBody");

    d.canopy = buildCanopy();
    d.canopy.fitBox({4.66, 1.52, -0.30}, {6.59, 2.18, 0.30});
    expectCount(d.canopy, 72, "drakenCanopy");

    d.gear = buildGear();
    const int gearLeft = 1054 - d.gear.triangleCount();
    if (gearLeft < 6) throw std::runtime_error("drakenGear: " + std::to_string(gearLeft) + " left");
    addLamp(d.gear, gearLeft);
    d.gear.fitBox({-3.89, -0.37, -2.19}, {4.24, 1.09, 2.19});
    expectCount(d.gear, 3162, "drakenGear");

    d.storeLeft = buildLeftStore();
    d.storeLeft.fitBox({0.73, 0.60, -1.66}, {3.49, 0.93, -1.32});
    d.storeRight = d.storeLeft.mirroredZ();
    for (Vertex& v : d.storeRight.vertices()) v.uv.t += atlas::kStoreRight.t0 - atlas::kStoreLeft.t0;
    expectCount(d.storeLeft, 504, "drakenStoreLeft");

    d.flame = buildFlame();
    d.flame.fitBox({-10.72, 0.86, -0.36}, {-5.73, 1.55, 0.37});
    expectCount(d.flame, 30, "drakenFlame");
    return d;
}
