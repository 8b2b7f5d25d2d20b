// Where the propeller faces and contrail puffs land, read back through GL feedback: the
// triangles as GL transforms, culls and clips them, before any pixel is drawn. Views are
// orthographic so that sizes on screen are plain multiples of model units.
#include <cmath>
#include <functional>
#include <vector>

#include "aircraft/draken.h"
#include "aircraft/tu95.h"
#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"

namespace {

struct FedVertex {
    float x, y, z;  // window px with y up, depth 0..1
    float s, t;
};
using FedPolygon = std::vector<FedVertex>;

std::vector<FedPolygon> feedbackOf(void (*draw)()) {
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer too small";
    std::vector<FedPolygon> polygons;
    // Per vertex in RGBA mode: x y z, r g b a, s t r q.
    constexpr int kVertexFloats = 11;
    for (GLint i = 0; i < used;) {
        const GLint token = GLint(buffer[i++]);
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        const int count = int(buffer[i++]);
        FedPolygon polygon;
        for (int k = 0; k < count; ++k, i += kVertexFloats) {
            polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 2], buffer[i + 7], buffer[i + 8]});
        }
        polygons.push_back(polygon);
    }
    return polygons;
}

double areaOf(const FedPolygon& p) {
    double twice = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        const FedVertex& a = p[k];
        const FedVertex& b = p[(k + 1) % p.size()];
        twice += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(twice) / 2.0;
}

// Total screen area of the polygons all of whose vertices pass `belongs`.
double areaWhere(const std::vector<FedPolygon>& polygons, const std::function<bool(const FedVertex&)>& belongs) {
    double area = 0.0;
    for (const FedPolygon& p : polygons) {
        bool all = true;
        for (const FedVertex& v : p) all = all && belongs(v);
        if (all) area += areaOf(p);
    }
    return area;
}

struct Projected {
    double x, y, z;
};

Projected project(const float point[3]) {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    Projected p{};
    gluProject(point[0], point[1], point[2], modelview, projection, viewport, &p.x, &p.y, &p.z);
    return p;
}

class AircraftGeometryTest : public RenderTest {
protected:
    // An orthographic view `unitsAcross` wide, looking at `centre` from `eyeOffset` away.
    void lookAt(float unitsAcross, const float centre[3], const float eyeOffset[3], const float up[3]) {
        pixelsPerUnit = kWidth / unitsAcross;
        lookAtOrtho(unitsAcross, centre, eyeOffset, up);
    }

    // Screen area of the camera-facing squares of half-side `halfSide` units centred on
    // `centre` (aircraft units).
    double puffAreaAt(const std::vector<FedPolygon>& polygons, const float centre[3], float halfSide) const {
        const Projected c = project(centre);
        const double h = halfSide * pixelsPerUnit;
        return areaWhere(polygons, [&](const FedVertex& v) {
            return std::fabs(std::fabs(v.x - c.x) - h) < 0.5 && std::fabs(std::fabs(v.y - c.y) - h) < 0.5;
        });
    }

    float pixelsPerUnit = 1.0f;
};

const float kUp[3] = {0.0f, 1.0f, 0.0f};
// From above with this up, the nose points to the screen's right.
const float kLeftWingUp[3] = {0.0f, 0.0f, -1.0f};
const float kFromAhead[3] = {300.0f, 0.0f, 0.0f};
const float kFromBehind[3] = {-300.0f, 0.0f, 0.0f};
const float kFromAbove[3] = {0.0f, 300.0f, 0.0f};
const float kFromRight[3] = {0.0f, 0.0f, 300.0f};
const float kOrigin[3] = {0.0f, 0.0f, 0.0f};

// Half the side of a disc, units: its corners lie this times sqrt(2) from the hub.
constexpr float kDiscHalfSide = 2.8f;

struct Disc {
    float hub[3];
    bool front;  // front discs turn counter-clockwise seen from ahead, rear ones clockwise
};
const Disc kDiscs[] = {
    {{4.7f, -0.36f, -12.15f}, false}, {{4.7f, -0.36f, 12.15f}, false}, {{5.7f, -0.36f, -12.15f}, true},
    {{5.7f, -0.36f, 12.15f}, true},   {{7.9f, -0.54f, -6.33f}, false}, {{7.9f, -0.54f, 6.33f}, false},
    {{8.9f, -0.54f, -6.33f}, true},   {{8.9f, -0.54f, 6.33f}, true},
};

// The fed-back triangles of one disc: every vertex a corner of the square about its hub,
// in the hub's depth plane, carrying a corner of the picture.
std::function<bool(const FedVertex&)> cornerOfDisc(const Projected& hub, double cornerRadiusPx) {
    return [=](const FedVertex& v) {
        const bool pictureCorner = (v.s == 0.0f || v.s == 1.0f) && (v.t == 0.0f || v.t == 1.0f);
        return pictureCorner && std::fabs(std::hypot(v.x - hub.x, v.y - hub.y) - cornerRadiusPx) < 0.5 &&
               std::fabs(v.z - hub.z) < 1e-4;
    };
}

TEST_F(AircraftGeometryTest, EachPropellerDiscShowsOneFaceFromAheadAndOneFromBehind) {
    const struct {
        const char* name;
        const float* eyeOffset;
    } views[] = {{"ahead", kFromAhead}, {"behind", kFromBehind}};
    for (const auto& view : views) {
        for (float angle : {0.0f, 30.0f, 360.0f}) {
            tu95PropellerAngle = angle;
            lookAt(64.0f, kOrigin, view.eyeOffset, kUp);
            const std::vector<FedPolygon> polygons = feedbackOf(drawTu95);
            const double side = 2.0 * kDiscHalfSide * pixelsPerUnit;
            for (const Disc& disc : kDiscs) {
                const auto belongs = cornerOfDisc(project(disc.hub), kDiscHalfSide * std::sqrt(2.0) * pixelsPerUnit);
                EXPECT_NEAR(areaWhere(polygons, belongs), side * side, 0.01 * side * side)
                    << "from " << view.name << ", angle " << angle << ", hub z " << disc.hub[2] << " x "
                    << disc.hub[0];
            }
        }
    }
}

TEST_F(AircraftGeometryTest, DiscPictureIsUprightUnmirroredFromBehindAndTurnsWithTheAngle) {
    // Where the picture's top-left corner (s 0, t 1) sits about the hub, in degrees counter-
    // clockwise from the screen's right: at angle 0 upper left from behind, and upper
    // right from ahead, where the picture is mirrored. Front discs turn counter-clockwise
    // as seen from ahead, rear discs clockwise; seen from behind the senses swap.
    const struct {
        const char* name;
        const float* eyeOffset;
        float angle;
        float frontCorner;
        float rearCorner;
    } cases[] = {
        {"behind", kFromBehind, 0.0f, 135.0f, 135.0f}, {"ahead", kFromAhead, 0.0f, 45.0f, 45.0f},
        {"behind", kFromBehind, 30.0f, 105.0f, 165.0f}, {"ahead", kFromAhead, 30.0f, 75.0f, 15.0f},
    };
    for (const auto& c : cases) {
        tu95PropellerAngle = c.angle;
        lookAt(64.0f, kOrigin, c.eyeOffset, kUp);
        const std::vector<FedPolygon> polygons = feedbackOf(drawTu95);
        for (const Disc& disc : kDiscs) {
            const Projected hub = project(disc.hub);
            const auto belongs = cornerOfDisc(hub, kDiscHalfSide * std::sqrt(2.0) * pixelsPerUnit);
            int corners = 0;
            for (const FedPolygon& p : polygons) {
                bool all = true;
                for (const FedVertex& v : p) all = all && belongs(v);
                if (!all) continue;
                for (const FedVertex& v : p) {
                    if (v.s != 0.0f || v.t != 1.0f) continue;
                    ++corners;
                    const double degrees = std::atan2(v.y - hub.y, v.x - hub.x) * 180.0 / M_PI;
                    EXPECT_NEAR(degrees, disc.front ? c.frontCorner : c.rearCorner, 0.5)
                        << "from " << c.name << ", angle " << c.angle << ", hub z " << disc.hub[2] << " x "
                        << disc.hub[0];
                }
            }
            EXPECT_GE(corners, 1) << "from " << c.name << ", hub z " << disc.hub[2] << " x " << disc.hub[0];
        }
    }
}

TEST_F(AircraftGeometryTest, BomberEnginesShareEachPuffSoTheFirstDrawsItAt150AndTheOthersAt0) {
    for (float& d : tu95ContrailParticles) d = 60.0f;
    tu95ContrailParticles[0] = 150.0f;
    const float viewCentre[3] = {-85.0f, 0.0f, 0.0f};
    lookAt(200.0f, viewCentre, kFromAbove, kLeftWingUp);
    const std::vector<FedPolygon> polygons = feedbackOf(drawTu95);

    // Puff centres: emitter moved back by the distance and the set-back of 25 units.
    const struct {
        const char* engine;
        float centre[3];
        float halfSide;
        bool drawn;
    } cases[] = {
        {"1 at 150", {-170.3f, -0.36f, -12.15f}, 2.0f, true},
        {"2 at 0", {-16.3f, -0.54f, -6.33f}, 1.0f, true},
        {"3 at 0", {-16.3f, -0.54f, 6.33f}, 1.0f, true},
        {"4 at 0", {-20.3f, -0.36f, 12.15f}, 1.0f, true},
        {"1 at 0", {-20.3f, -0.36f, -12.15f}, 1.0f, false},
        {"2 at 150", {-166.3f, -0.54f, -6.33f}, 2.0f, false},
        {"3 at 150", {-166.3f, -0.54f, 6.33f}, 2.0f, false},
        {"4 at 150", {-170.3f, -0.36f, 12.15f}, 2.0f, false},
    };
    for (const auto& c : cases) {
        const double side = 2.0 * c.halfSide * pixelsPerUnit;
        EXPECT_NEAR(puffAreaAt(polygons, c.centre, c.halfSide), c.drawn ? side * side : 0.0, 0.01 * side * side)
            << "engine " << c.engine;
    }
    EXPECT_EQ(tu95ContrailParticles[0], 0.0f);
}

TEST_F(AircraftGeometryTest, FighterRowStartsTenUnitsBackAtNozzleHeightAndFacesTheCamera) {
    drakenContrailOn = 1;
    for (float& d : drakenContrailParticles) d = 140.0f;
    drakenContrailParticles[0] = 0.0f;
    drakenContrailParticles[1] = 50.0f;
    drakenContrailParticles[2] = 120.0f;
    const struct {
        float distance;
        float halfSide;
    } cases[] = {{0.0f, 1.0f}, {50.0f, 1.5f}, {120.0f, 2.0f}};
    const struct {
        const char* name;
        const float* eyeOffset;
        const float* up;
    } views[] = {{"side", kFromRight, kUp}, {"above", kFromAbove, kLeftWingUp}};
    const float viewCentre[3] = {-70.0f, 0.0f, 0.0f};
    for (const auto& view : views) {
        lookAt(200.0f, viewCentre, view.eyeOffset, view.up);
        const std::vector<FedPolygon> polygons = feedbackOf(drawDraken);
        for (const auto& c : cases) {
            const float centre[3] = {-c.distance - 10.0f, 1.0f, 0.0f};
            const double side = 2.0 * c.halfSide * pixelsPerUnit;
            EXPECT_NEAR(puffAreaAt(polygons, centre, c.halfSide), side * side, 0.01 * side * side)
                << "from " << view.name << ", d " << c.distance;
        }
    }
}

}  // namespace
