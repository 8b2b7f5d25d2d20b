#pragma once
// Small toolkit for building triangle-soup meshes from lofted sections, fans and plates.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(Vec3 a) { return std::sqrt(dot(a, a)); }
inline Vec3 normalized(Vec3 a) {
    double l = length(a);
    return l > 0 ? a * (1.0 / l) : Vec3{};
}

struct Vec2 {
    double s = 0, t = 0;
};

struct Vertex {
    Vec3 p;
    Vec3 n;
    Vec2 uv;
};

// Texture coordinates of one vertex from its position, the face normal of its triangle and its
// grid parameters (u along the stations, v around the section, both 0..1).
using UvMap = std::function<Vec2(const Vec3& p, const Vec3& faceNormal, double u, double v)>;

// An axis-aligned rectangle of a texture atlas, in s and t.
struct UvRect {
    double s0, t0, s1, t1;
    // a and b are fractions across and up the rectangle, kept inside it
    Vec2 at(double a, double b) const {
        a = a < 0 ? 0 : (a > 1 ? 1 : a);
        b = b < 0 ? 0 : (b > 1 ? 1 : b);
        return {s0 + (s1 - s0) * a, t0 + (t1 - t0) * b};
    }
};

class MeshBuilder {
public:
    // Appends a triangle; its winding is turned to agree with the vertex normals. Triangles
    // with (near) zero area are dropped and reported by the return value.
    bool triangle(Vertex a, Vertex b, Vertex c);

    // A surface through rows of points: rows[i][j], i along the stations, j around each
    // section. closedV joins the last column to the first (a smooth closed section); an open
    // section whose first and last points coincide makes a crease there. A row whose points
    // all coincide is a tip. Normals are smoothed over the grid and point away from each
    // section's centroid, or along outwardHint when it is non-zero.
    void loft(const std::vector<std::vector<Vec3>>& rows, bool closedU, bool closedV, const UvMap& uv,
              Vec3 outwardHint = {});

    // Flat fan over a planar polygon, normal facing `facing`. The hub is the centroid (one
    // triangle per edge) or, with hubOnEdge >= 0, the middle of that edge (one fewer).
    void cap(const std::vector<Vec3>& polygon, Vec3 facing, const UvMap& uv, int hubOnEdge = -1);

    // A flat-shaded convex quad (corners in order), facing `facing`.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 facing, const UvMap& uv);

    // A flat-shaded box between two corners, axis aligned.
    void box(Vec3 lo, Vec3 hi, const UvMap& uv);

    // A thin flat-shaded plate: polygon outline (in order) extruded by +-halfThickness along
    // its normal, with side walls.
    void plate(const std::vector<Vec3>& outline, Vec3 normal, double halfThickness, const UvMap& uv);

    const std::vector<Vertex>& vertices() const { return verts_; }
    std::vector<Vertex>& vertices() { return verts_; }
    int triangleCount() const { return int(verts_.size() / 3); }

    // Scales and moves every vertex (normals follow) so that the bounding box becomes lo..hi.
    void fitBox(Vec3 lo, Vec3 hi);
    // Mirrors in z, keeping triangles counter-clockwise.
    MeshBuilder mirroredZ() const;
    void append(const MeshBuilder& other);

private:
    std::vector<Vertex> verts_;
};

// A body of revolution (or superellipse sections) around an axis parallel to x.
struct Section {
    double x;       // station
    double yc;      // centre height
    double zc;      // centre sideways
    double halfW;   // half width (z)
    double halfH;   // half height (y), upper
    double halfHl;  // half height (y), lower
    double power;   // superellipse exponent, 2 = ellipse
};
std::vector<Vec3> sectionRing(const Section& s, int segments, double phase = 0.0);

// The section at station x, interpolated between the two stations of a table (ordered by
// decreasing x) around it, centred at z = 0; beyond either end, that end's section.
Section sectionAt(const Section* table, int count, double x);

// Airfoil section: chord from xLe to xTe at span position (y, z) with thickness ratio; an open
// loop from the trailing edge over the top to the leading edge and back under the bottom.
// `spanAxis` selects whether the span runs along z (wings) or y (fins).
std::vector<Vec3> airfoilLoop(double xLe, double xTe, double centre, double span, double thickness,
                              int pointsPerSide, bool spanAlongY);

// Throws when the mesh does not have exactly this many vertices (the program draws fixed counts).
void expectCount(const MeshBuilder& mesh, int vertices, const char* name);

// Writes `const MeshTable` definitions and their arrays as C++ text.
std::string meshTableSource(const std::string& name, const MeshBuilder& mesh, bool withTexCoords,
                            int extraTrailingZeros = 0);
