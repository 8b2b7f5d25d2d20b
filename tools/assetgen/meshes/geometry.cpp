/*
 * Builds triangle-soup meshes and writes them out as C++ tables. A MeshBuilder keeps one flat
 * vertex list, three vertices per triangle. loft, cap, quad, box and plate all add faces through
 * triangle(), which drops near-zero-area faces, sets the winding to agree with the vertex normals
 * and creases sharp corners. Pieces are built, combined with mirroredZ and append, then scaled
 * with fitBox. After that, expectCount checks the fixed vertex count and meshTableSource prints
 * the arrays. sectionRing, airfoilLoop and sectionAt produce the point rows that loft consumes.
 */
#include "meshes/geometry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "common/maths.h"

namespace {

// Unnormalised: its length is twice the triangle's area, which is what the area threshold in
// triangle() relies on.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) { return cross(b - a, c - a); }

// An empty list gives the zero vector rather than dividing by zero.
Vec3 centroid(const std::vector<Vec3>& pts) {
    Vec3 c;
    for (const Vec3& p : pts) c = c + p;
    return pts.empty() ? c : c * (1.0 / double(pts.size()));
}

// A row counts as a tip when every point lies within 1e-9 of its first point.
bool isTip(const std::vector<Vec3>& row) {
    for (const Vec3& p : row)
        if (length(p - row[0]) > 1e-9) return false;
    return true;
}

}  // namespace

bool MeshBuilder::triangle(Vertex a, Vertex b, Vertex c) {
    Vec3 fn = faceNormal(a.p, b.p, c.p);
    // 1e-6 square units: far above float rounding of the written tables
    if (length(fn) < 2e-6) return false;
    // Swapping b and c reverses the winding, so the face normal now agrees with the summed vertex
    // normals.
    if (dot(fn, a.n + b.n + c.n) < 0) {
        std::swap(b, c);
        fn = fn * -1.0;
    }
    // where a smoothed normal leans past the face (at sharp joins), crease the corner
    const Vec3 unit = normalized(fn);
    // A cosine below 0.05 (about 87 degrees) means the smoothed normal barely faces this triangle,
    // so that corner takes the flat face normal instead.
    for (Vertex* v : {&a, &b, &c})
        if (dot(unit, v->n) < 0.05) v->n = unit;
    verts_.push_back(a);
    verts_.push_back(b);
    verts_.push_back(c);
    return true;
}

void MeshBuilder::loft(const std::vector<std::vector<Vec3>>& rows, bool closedU, bool closedV, const UvMap& uv,
                       Vec3 outwardHint) {
    // rows[0] must be non-empty, and every row is read as if it had M points.
    const int R = int(rows.size());
    const int M = int(rows[0].size());
    std::vector<std::vector<Vec3>> normals(R, std::vector<Vec3>(M));
    std::vector<Vec3> centres(R);
    for (int i = 0; i < R; ++i) centres[i] = centroid(rows[i]);

    auto at = [&](int i, int j) -> const Vec3& { return rows[i][j]; };
    double orientation = 0;
    for (int i = 0; i < R; ++i) {
        // Open ends clamp the neighbour index, so the tangents there are one-sided. For R = 5
        // open, row 0 uses rows 1 and 0, and row 4 uses rows 4 and 3.
        int ip = i + 1, im = i - 1;
        if (closedU) {
            ip = (ip + R) % R;
            im = (im + R) % R;
        } else {
            ip = std::min(ip, R - 1);
            im = std::max(im, 0);
        }
        for (int j = 0; j < M; ++j) {
            int jp = j + 1, jm = j - 1;
            if (closedV) {
                jp = (jp + M) % M;
                jm = (jm + M) % M;
            } else {
                jp = std::min(jp, M - 1);
                jm = std::max(jm, 0);
            }
            Vec3 du = at(ip, j) - at(im, j);
            Vec3 dv = at(i, jp) - at(i, jm);
            Vec3 n = cross(du, dv);
            // Tip normals point from the next section inward (row 1 for a first-row tip, otherwise
            // the previous row) to the tip. They stay out of the orientation vote and are never
            // flipped.
            if (isTip(rows[i])) {
                // the point of a nose or tail: the axis leaving the neighbouring section
                const int nb = (i == 0) ? 1 : i - 1;
                n = at(i, j) - centres[nb];
                normals[i][j] = normalized(n);
                continue;
            }
            normals[i][j] = normalized(n);
            Vec3 ref = length(outwardHint) > 0 ? outwardHint : at(i, j) - centres[i];
            // Each non-tip normal votes with its projection on the outward reference, so the sign
            // of the sum decides one flip for the whole grid.
            orientation += dot(normals[i][j], ref);
        }
    }
    // The cross product's sign depends on the direction of the parameters; turn all outwards.
    if (orientation < 0)
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < M; ++j)
                if (!isTip(rows[i])) normals[i][j] = normals[i][j] * -1.0;

    // A closed direction adds the band that joins the last row or column back to the first.
    const int iEnd = closedU ? R : R - 1;
    const int jEnd = closedV ? M : M - 1;
    for (int i = 0; i < iEnd; ++i) {
        const int i1 = (i + 1) % R;
        for (int j = 0; j < jEnd; ++j) {
            const int j1 = (j + 1) % M;
            // Closed directions divide by the count, so the wrapping band ends at exactly 1. For M
            // = 16 closed, the last band runs v = 15/16..1.
            const double u0 = double(i) / (closedU ? R : R - 1), u1 = double(i + 1) / (closedU ? R : R - 1);
            const double v0 = double(j) / (closedV ? M : M - 1), v1 = double(j + 1) / (closedV ? M : M - 1);
            const int idx[4][2] = {{i, j}, {i1, j}, {i1, j1}, {i, j1}};
            const double uu[4] = {u0, u1, u1, u0}, vv[4] = {v0, v0, v1, v1};
            const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& t : tris) {
                Vertex v[3];
                for (int k = 0; k < 3; ++k) {
                    v[k].p = rows[idx[t[k]][0]][idx[t[k]][1]];
                    v[k].n = normals[idx[t[k]][0]][idx[t[k]][1]];
                }
                // The face normal handed to the UV map is turned the same way triangle() will turn
                // it, so maps that pick a picture by facing see the outward side.
                Vec3 fn = normalized(faceNormal(v[0].p, v[1].p, v[2].p));
                if (dot(fn, v[0].n + v[1].n + v[2].n) < 0) fn = fn * -1.0;
                for (int k = 0; k < 3; ++k) v[k].uv = uv(v[k].p, fn, uu[t[k]], vv[t[k]]);
                // The result is ignored. Next to a tip row the first triangle of each quad has two
                // coincident corners and is dropped, so a tip band gives one triangle per column.
                triangle(v[0], v[1], v[2]);
            }
        }
    }
}

void MeshBuilder::cap(const std::vector<Vec3>& polygon, Vec3 facing, const UvMap& uv, int hubOnEdge) {
    // With hubOnEdge, the fan triangle over that edge has zero area (the hub lies on it) and is
    // dropped by triangle(), which is the "one fewer".
    const Vec3 c = hubOnEdge < 0 ? centroid(polygon)
                                 : (polygon[hubOnEdge] + polygon[(hubOnEdge + 1) % polygon.size()]) * 0.5;
    const Vec3 n = normalized(facing);
    const int m = int(polygon.size());
    for (int k = 0; k < m; ++k) {
        // In UV parameters the hub sits at (0.5, 0.5) and rim point k at (1, k/m). Every vertex
        // shares the facing normal, so the cap shades flat.
        Vertex a{c, n, uv(c, n, 0.5, 0.5)};
        Vertex b{polygon[k], n, uv(polygon[k], n, 1.0, double(k) / m)};
        Vertex d{polygon[(k + 1) % m], n, uv(polygon[(k + 1) % m], n, 1.0, double(k + 1) / m)};
        triangle(a, b, d);
    }
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, const UvMap& uv) {
    const Vec3 n = normalized(facing);
    // The corners get grid parameters (0,0), (1,0), (1,1) and (0,1) in the order given.
    Vertex va{a, n, uv(a, n, 0, 0)}, vb{b, n, uv(b, n, 1, 0)}, vc{c, n, uv(c, n, 1, 1)}, vd{d, n, uv(d, n, 0, 1)};
    triangle(va, vb, vc);
    triangle(va, vc, vd);
}

void MeshBuilder::box(Vec3 lo, Vec3 hi, const UvMap& uv) {
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each face is given its outward axis. triangle() then fixes the winding, so the corner order
    // need not be consistent.
    quad(c[0], c[1], c[2], c[3], {0, 0, -1}, uv);
    quad(c[4], c[5], c[6], c[7], {0, 0, 1}, uv);
    quad(c[0], c[1], c[5], c[4], {0, -1, 0}, uv);
    quad(c[3], c[2], c[6], c[7], {0, 1, 0}, uv);
    quad(c[0], c[3], c[7], c[4], {-1, 0, 0}, uv);
    quad(c[1], c[2], c[6], c[5], {1, 0, 0}, uv);
}

void MeshBuilder::plate(const std::vector<Vec3>& outline, Vec3 normal, double halfThickness, const UvMap& uv) {
    const Vec3 n = normalized(normal);
    std::vector<Vec3> top, bottom;
    for (const Vec3& p : outline) {
        top.push_back(p + n * halfThickness);
        bottom.push_back(p - n * halfThickness);
    }
    // Four-corner outlines become two triangles per face through quad, instead of a four-triangle
    // fan from cap.
    if (outline.size() == 4) {
        quad(top[0], top[1], top[2], top[3], n, uv);
        quad(bottom[0], bottom[1], bottom[2], bottom[3], n * -1.0, uv);
    } else {
        cap(top, n, uv);
        cap(bottom, n * -1.0, uv);
    }
    const Vec3 c = centroid(outline);
    const int m = int(outline.size());
    for (int k = 0; k < m; ++k) {
        const int k1 = (k + 1) % m;
        Vec3 mid = (outline[k] + outline[k1]) * 0.5;
        Vec3 edge = outline[k1] - outline[k];
        Vec3 side = normalized(cross(edge, n));
        // The wall normal is flipped to point away from the outline's centroid, which gives
        // outward walls for convex outlines.
        if (dot(side, mid - c) < 0) side = side * -1.0;
        quad(bottom[k], bottom[k1], top[k1], top[k], side, uv);
    }
}

// Needs at least one vertex and a non-zero extent on every axis, since each scale factor divides
// by the current extent.
void MeshBuilder::fitBox(Vec3 lo, Vec3 hi) {
    Vec3 bmin{1e30, 1e30, 1e30}, bmax{-1e30, -1e30, -1e30};
    for (const Vertex& v : verts_) {
        bmin = {std::min(bmin.x, v.p.x), std::min(bmin.y, v.p.y), std::min(bmin.z, v.p.z)};
        bmax = {std::max(bmax.x, v.p.x), std::max(bmax.y, v.p.y), std::max(bmax.z, v.p.z)};
    }
    if (std::getenv("ASSETGEN_VERBOSE"))
        std::fprintf(stderr, "fit %.3f..%.3f %.3f..%.3f %.3f..%.3f -> %.2f..%.2f %.2f..%.2f %.2f..%.2f\n", bmin.x, bmax.x,
                     bmin.y, bmax.y, bmin.z, bmax.z, lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    const Vec3 s{(hi.x - lo.x) / (bmax.x - bmin.x), (hi.y - lo.y) / (bmax.y - bmin.y), (hi.z - lo.z) / (bmax.z - bmin.z)};
    for (Vertex& v : verts_) {
        v.p = {lo.x + (v.p.x - bmin.x) * s.x, lo.y + (v.p.y - bmin.y) * s.y, lo.z + (v.p.z - bmin.z) * s.z};
        // normals follow the inverse transpose of the scaling
        v.n = normalized({v.n.x / s.x, v.n.y / s.y, v.n.z / s.z});
    }
}

MeshBuilder MeshBuilder::mirroredZ() const {
    MeshBuilder m;
    for (size_t i = 0; i < verts_.size(); i += 3) {
        // A reflection reverses handedness, so swapping the second and third vertex keeps each
        // triangle's winding consistent with its mirrored normal.
        const size_t order[3] = {i, i + 2, i + 1};
        for (size_t k : order) {
            Vertex v = verts_[k];
            v.p.z = -v.p.z;
            v.n.z = -v.n.z;
            m.verts_.push_back(v);
        }
    }
    return m;
}

void MeshBuilder::append(const MeshBuilder& other) {
    verts_.insert(verts_.end(), other.verts_.begin(), other.verts_.end());
}

std::vector<Vec3> sectionRing(const Section& s, int segments, double phase) {
    std::vector<Vec3> ring;
    // The exponent 2/power makes power 2 a plain ellipse (exponent 1). Point k = 0 is the top (yc
    // + halfH, zc), and the ring continues towards +z.
    const double e = 2.0 / s.power;
    for (int k = 0; k < segments; ++k) {
        const double th = 2.0 * kPi * k / segments + phase;
        const double sn = std::sin(th), cs = std::cos(th);
        const double z = s.zc + s.halfW * (sn < 0 ? -1 : 1) * std::pow(std::fabs(sn), e);
        const double hh = cs >= 0 ? s.halfH : s.halfHl;
        const double y = s.yc + hh * (cs < 0 ? -1 : 1) * std::pow(std::fabs(cs), e);
        ring.push_back({s.x, y, z});
    }
    return ring;
}

std::vector<Vec3> airfoilLoop(double xLe, double xTe, double centre, double span, double thickness,
                              int pointsPerSide, bool spanAlongY) {
    auto half = [&](double c) {
        // symmetric section, closed trailing edge
        return 5.0 * thickness *
               (0.2969 * std::sqrt(c) - 0.1260 * c - 0.3516 * c * c + 0.2843 * c * c * c - 0.1036 * c * c * c * c);
    };
    const double chord = xLe - xTe;
    std::vector<Vec3> loop;
    auto put = [&](double c, double side) {
        const double x = xLe - chord * c;
        const double off = side * half(c) * std::fabs(chord);
        loop.push_back(spanAlongY ? Vec3{x, span, centre + off} : Vec3{x, centre + off, span});
    };
    // Cosine spacing crowds points at both edges. The first pass runs from the trailing edge (c =
    // 1) over the +side to the leading edge, and the second returns along the -side, giving 2 *
    // pointsPerSide + 1 points.
    for (int k = pointsPerSide; k >= 0; --k) put(0.5 * (1 - std::cos(kPi * k / pointsPerSide)), 1.0);
    for (int k = 1; k <= pointsPerSide; ++k) put(0.5 * (1 - std::cos(kPi * k / pointsPerSide)), -1.0);
    return loop;
}

namespace {

void appendArray(std::string& out, const std::string& name, const std::vector<double>& values) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "static const float %s[%zu] = {\n", name.c_str(), values.size());
    out += buf;
    for (size_t i = 0; i < values.size(); ++i) {
        double v = values[i];
        std::snprintf(buf, sizeof buf, "%.5f", v);
        std::string text = buf;
        // Values that round to zero from below would otherwise print as a signed zero.
        if (text == "-0.00000") text = "0.00000";
        // Six values go on each line, each indented line closed after the sixth value or the last
        // one.
        out += (i % 6 == 0) ? "    " : " ";
        out += text + "f,";
        if (i % 6 == 5 || i + 1 == values.size()) out += "\n";
    }
    out += "};\n\n";
}

}  // namespace

std::string meshTableSource(const std::string& name, const MeshBuilder& mesh, bool withTexCoords,
                            int extraTrailingZeros) {
    std::vector<double> pos, nor, tex;
    for (const Vertex& v : mesh.vertices()) {
        pos.insert(pos.end(), {v.p.x, v.p.y, v.p.z});
        nor.insert(nor.end(), {v.n.x, v.n.y, v.n.z});
        tex.insert(tex.end(), {v.uv.s, v.uv.t});
    }
    // Zeros are added to positions and normals only. The MeshTable count written below still
    // counts only the real vertices.
    for (int k = 0; k < extraTrailingZeros; ++k) {
        pos.push_back(0.0);
        nor.push_back(0.0);
    }
    std::string out;
    appendArray(out, name + "Positions", pos);
    appendArray(out, name + "Normals", nor);
    if (withTexCoords) appendArray(out, name + "TexCoords", tex);
    char buf[256];
    std::snprintf(buf, sizeof buf, "const MeshTable %s = {%zu, %sPositions, %sNormals, %s};\n\n", name.c_str(),
                  mesh.vertices().size(), name.c_str(), name.c_str(),
                  withTexCoords ? (name + "TexCoords").c_str() : "nullptr");
    out += buf;
    return out;
}

void expectCount(const MeshBuilder& mesh, int vertices, const char* name) {
    // Compares vertices, but the message reports triangles (vertices / 3).
    if (int(mesh.vertices().size()) != vertices)
        throw std::runtime_error(std::string(name) + ": " + std::to_string(mesh.triangleCount()) + " triangles, want " +
                                 std::to_string(vertices / 3));
}

Section sectionAt(const Section* table, int count, double x) {
    // The table runs from largest x down. Stations past the first or last row return that row
    // unchanged.
    if (x >= table[0].x) return table[0];
    for (int i = 0; i + 1 < count; ++i) {
        const Section& a = table[i];
        const Section& b = table[i + 1];
        if (x <= a.x && x >= b.x) {
            // f runs from 0 at a to 1 at b. For a.x = 8.55, b.x = 7.80 and x = 8.175, f = 0.5 and
            // every field is the midpoint. The result takes the queried x and zc = 0.
            const double f = (a.x - x) / (a.x - b.x);
            auto mix = [f](double p, double q) { return p + (q - p) * f; };
            return {x, mix(a.yc, b.yc), 0.0, mix(a.halfW, b.halfW), mix(a.halfH, b.halfH), mix(a.halfHl, b.halfHl),
                    mix(a.power, b.power)};
        }
    }
    return table[count - 1];
}
