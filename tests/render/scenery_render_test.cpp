// The terrain, the airfield and the two skies on the offscreen context: cameras placed
// around them, small single-colour or four-colour test textures in place of the pictures,
// pixels read back and told apart by hue.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/gl.h"
#include "core/state.h"
#include "render_fixture.h"
#include "scenery/runway.h"
#include "scenery/sky.h"
#include "scenery/terrain.h"

namespace {

// ---- Colours ----

enum class Hue { Red, Green, Blue, Yellow, Magenta, Cyan, Orange, Purple, White, Clear, Other };

struct HueEntry {
    Hue hue;
    const char* name;
    Rgba texel;
};

// Lighting scales all three channels alike, so a hue is recognised by its channel ratios.
const HueEntry hueTable[] = {
    {Hue::Red, "red", {255, 0, 0, 255}},          {Hue::Green, "green", {0, 255, 0, 255}},
    {Hue::Blue, "blue", {0, 0, 255, 255}},        {Hue::Yellow, "yellow", {255, 255, 0, 255}},
    {Hue::Magenta, "magenta", {255, 0, 255, 255}}, {Hue::Cyan, "cyan", {0, 255, 255, 255}},
    {Hue::Orange, "orange", {255, 128, 0, 255}},  {Hue::Purple, "purple", {128, 0, 255, 255}},
    {Hue::White, "white", {255, 255, 255, 255}},
};

const Rgba kTransparent = {0, 0, 0, 0};

std::string nameOf(Hue hue) {
    if (hue == Hue::Clear) return "clear";
    for (const HueEntry& e : hueTable)
        if (e.hue == hue) return e.name;
    return "other";
}

Rgba texelOf(Hue hue) {
    for (const HueEntry& e : hueTable)
        if (e.hue == hue) return e.texel;
    return kTransparent;
}

Hue hueOf(const Rgba& c) {
    if (near(c, kClearColour, 3)) return Hue::Clear;
    const int brightest = std::max({c.r, c.g, c.b});
    if (brightest < 40) return Hue::Other;
    Hue best = Hue::Other;
    double bestDistance = 0.02;
    for (const HueEntry& e : hueTable) {
        const int top = std::max({e.texel.r, e.texel.g, e.texel.b});
        const double dr = double(c.r) / brightest - double(e.texel.r) / top;
        const double dg = double(c.g) / brightest - double(e.texel.g) / top;
        const double db = double(c.b) / brightest - double(e.texel.b) / top;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = e.hue;
        }
    }
    return best;
}

// ---- Test textures ----

// Nearest texels repeating like the pictures; rows are listed from t = 0 upwards.
unsigned int makeTexture(int width, int height, const std::vector<Rgba>& texels) {
    std::vector<unsigned char> bytes;
    for (const Rgba& t : texels) bytes.insert(bytes.end(), {(unsigned char)t.r, (unsigned char)t.g, (unsigned char)t.b, (unsigned char)t.a});
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

unsigned int solid(Hue hue) { return makeTexture(1, 1, {texelOf(hue)}); }

// Four colours, one per quarter of the picture: red at low s and t, green at high s and
// low t, blue at low s and high t, yellow at high s and t.
unsigned int quarters() {
    return makeTexture(2, 2, {texelOf(Hue::Red), texelOf(Hue::Green), texelOf(Hue::Blue), texelOf(Hue::Yellow)});
}

// ---- Cameras ----

struct Vec3 {
    double x, y, z;
};

const Vec3 kNorthUp = {0, 0, -1};  // screen up for cameras looking straight up or down
const Vec3 kWorldUp = {0, 1, 0};

class SceneryTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        for (unsigned int* name : allTextureNames()) *name = 0;
    }

    // The names die with the context: leave none behind for other tests.
    void TearDown() override {
        for (unsigned int* name : allTextureNames()) *name = 0;
        RenderTest::TearDown();
    }

    static std::vector<unsigned int*> allTextureNames() {
        std::vector<unsigned int*> names = {&runwayTexture,      &runwayGrassTexture, &runwayGroundTexture,
                                            &sky1Texture,        &sky2WallTexture,    &sky2GroundTexture,
                                            &sky2TopTexture,     &cloudBorderTexture, &cloudLayer1Texture,
                                            &cloudLayer2Texture, &cloudLayer3Texture, &sunTexture};
        for (unsigned int& n : ground2Textures) names.push_back(&n);
        for (unsigned int& n : ground3Textures) names.push_back(&n);
        return names;
    }

    // Clears the frame and places the eye; roll turns the picture on the screen.
    void look(const Vec3& eye, const Vec3& target, const Vec3& up, float rollDegrees = 0.0f) {
        beginFrame();
        glRotatef(rollDegrees, 0, 0, 1);
        gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
    }

    // From height units straight above the point, which lands in the middle of the screen.
    void lookDownAt(const Vec3& p, double height) { look({p.x, p.y + height, p.z}, p, kNorthUp); }

    // Window pixel of a world point under the current matrices, y from the top.
    static void screenOf(const Vec3& p, int& x, int& y) {
        GLdouble model[16], projection[16];
        GLint viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, model);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        GLdouble wx = 0, wy = 0, wz = 0;
        gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz);
        x = int(std::floor(wx));
        y = kHeight - 1 - int(std::floor(wy));
    }

    static Hue hueAt(const Vec3& p) {
        int x = 0, y = 0;
        screenOf(p, x, y);
        return hueOf(pixelAt(x, y));
    }

    // How many pixels of the frame show each hue.
    static std::map<Hue, int> hueCounts() {
        std::vector<unsigned char> frame(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        std::map<Hue, int> counts;
        for (size_t i = 0; i < frame.size(); i += 4) ++counts[hueOf({frame[i], frame[i + 1], frame[i + 2], 255})];
        return counts;
    }

    static Hue hueAtCentre() { return hueOf(pixelAt(kWidth / 2, kHeight / 2)); }
};

// ---- Terrain ----

class SceneryTerrainTest : public SceneryTest {};

TEST_F(SceneryTerrainTest, EachTileShowsItsOwnPictureFromAboveOnly) {
    const Hue nearSet[4] = {Hue::Red, Hue::Green, Hue::Blue, Hue::Yellow};
    const Hue farSet[4] = {Hue::Magenta, Hue::Cyan, Hue::Orange, Hue::Purple};
    for (int i = 0; i < 4; ++i) {
        ground2Textures[i] = solid(nearSet[i]);
        ground3Textures[i] = solid(farSet[i]);
    }
    // One point in each quadrant, in tile order: (-x, +z), (-x, -z), (+x, +z), (+x, -z).
    const Vec3 probes[4] = {{-300, 0, 300}, {-300, 0, -300}, {300, 0, 300}, {300, 0, -300}};
    const Hue none[4] = {Hue::Clear, Hue::Clear, Hue::Clear, Hue::Clear};
    struct Case {
        const char* name;
        int set;
        double eyeY;
        const Hue* expected;
    };
    const Case cases[] = {
        {"near set from above", 1, 1000, nearSet},
        {"far set from above", 0, 1000, farSet},
        {"near set from below", 1, -1000, none},
        {"far set from below", 0, -1000, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terrainSet = c.set;
        look({0, c.eyeY, 0}, {0, 0, 0}, kNorthUp);
        drawTerrain();
        maybeSave((std::string("scenery_terrain_") + (c.eyeY > 0 ? "above_" : "below_") + std::to_string(c.set)).c_str());
        for (int tile = 0; tile < 4; ++tile) EXPECT_EQ(nameOf(hueAt(probes[tile])), nameOf(c.expected[tile])) << "tile " << tile + 1;
        if (c.eyeY < 0) {
            EXPECT_EQ(pixelsDifferingFrom(kClearColour, 3, kWidth, kHeight), 0);
        }
    }
}

TEST_F(SceneryTerrainTest, NearSetCovers1400AndFarSet4200Units) {
    for (unsigned int& name : ground2Textures) name = solid(Hue::Red);
    for (unsigned int& name : ground3Textures) name = solid(Hue::Red);
    struct Case {
        int set;
        double halfSide;
    };
    const Case cases[] = {{1, 700}, {0, 2100}};
    const Vec3 outwards[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Case& c : cases) {
        terrainSet = c.set;
        for (const Vec3& d : outwards) {
            // 10 units inside the edge, then 10 units outside it.
            for (double along : {c.halfSide - 10, c.halfSide + 10}) {
                SCOPED_TRACE("set " + std::to_string(c.set) + " at " + std::to_string(along) + " along (" +
                             std::to_string(d.x) + ", " + std::to_string(d.z) + ")");
                lookDownAt({d.x * along, 0, d.z * along}, 100);
                drawTerrain();
                EXPECT_EQ(nameOf(hueAtCentre()), nameOf(along < c.halfSide ? Hue::Red : Hue::Clear));
            }
        }
    }
}

TEST_F(SceneryTerrainTest, FourPicturesFaceTheSameWayAsOneMosaic) {
    for (unsigned int& name : ground2Textures) name = quarters();
    for (unsigned int& name : ground3Textures) name = quarters();
    // Within every tile s grows from its +z edge to its -z edge and t from its +x edge to
    // its -x edge; offsets are in quarters of the tile side from the tile's (-x, -z) corner.
    struct Spot {
        double quarterX, quarterZ;
        Hue expected;
    };
    const Spot spots[] = {
        {3, 3, Hue::Red},     // near +x and +z: low s, low t
        {3, 1, Hue::Green},   // near +x and -z: high s, low t
        {1, 3, Hue::Blue},    // near -x and +z: low s, high t
        {1, 1, Hue::Yellow},  // near -x and -z: high s, high t
    };
    struct Set {
        int set;
        double side;
    };
    for (const Set& s : {Set{1, 700}, Set{0, 2100}}) {
        terrainSet = s.set;
        for (double cornerX : {-s.side, 0.0}) {
            for (double cornerZ : {-s.side, 0.0}) {
                for (const Spot& spot : spots) {
                    const Vec3 p = {cornerX + spot.quarterX * s.side / 4, 0, cornerZ + spot.quarterZ * s.side / 4};
                    SCOPED_TRACE("set " + std::to_string(s.set) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")");
                    lookDownAt(p, 100);
                    drawTerrain();
                    EXPECT_EQ(nameOf(hueAtCentre()), nameOf(spot.expected));
                }
            }
        }
    }
}

// ---- Airfield ----

class SceneryRunwayTest : public SceneryTest {
protected:
    void paintSolid() {
        runwayGroundTexture = solid(Hue::Blue);
        runwayGrassTexture = solid(Hue::Green);
        runwayTexture = solid(Hue::Red);
    }
};

TEST_F(SceneryRunwayTest, SurfacesAreSeenFromAboveOnly) {
    paintSolid();
    struct Case {
        const char* name;
        Vec3 eye, target;
        Hue centre;
    };
    const Case cases[] = {
        {"above the runway", {0, 30, 0}, {0, 0, 0}, Hue::Red},
        {"low over the grass, looking along it", {-900, 2, 20}, {0, 0, 20}, Hue::Green},
        {"below the ground looking down", {0, -0.5, 0}, {0, -100, 0}, Hue::Clear},
        {"below the ground looking up", {0, -0.5, 0}, {0, 100, 0}, Hue::Clear},
        {"below the ground looking across", {0, -10, 300}, {0, -10, -300}, Hue::Clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look(c.eye, c.target, std::abs(c.eye.x - c.target.x) + std::abs(c.eye.z - c.target.z) > 0 ? kWorldUp : kNorthUp);
        drawRunway();
        EXPECT_EQ(nameOf(hueAtCentre()), nameOf(c.centre));
        if (c.centre == Hue::Clear) {
            EXPECT_EQ(pixelsDifferingFrom(kClearColour, 3, kWidth, kHeight), 0);
        }
    }
}

TEST_F(SceneryRunwayTest, RunwayCoversGrassStripWhichCoversGround) {
    paintSolid();
    struct Probe {
        double x, z;
        Hue expected;
    };
    // Runway |x| < 1000, |z| < 8; grass |x| < 1032, |z| < 32; ground |x|, |z| < 2100.
    const Probe probes[] = {
        {0, 0, Hue::Red},        {500, 7, Hue::Red},        {-999, -7, Hue::Red},
        {500, 9, Hue::Green},    {500, -9, Hue::Green},     {500, 31, Hue::Green},
        {1001, 0, Hue::Green},   {-1031, 0, Hue::Green},    {500, 33, Hue::Blue},
        {-500, -33, Hue::Blue},  {1033, 0, Hue::Blue},      {-1040, 20, Hue::Blue},
        {2090, -2090, Hue::Blue}, {-2090, 2090, Hue::Blue}, {2110, 0, Hue::Clear},
        {0, -2110, Hue::Clear},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")");
        lookDownAt({p.x, 0, p.z}, 20);
        drawRunway();
        EXPECT_EQ(nameOf(hueAtCentre()), nameOf(p.expected));
    }
}

TEST_F(SceneryRunwayTest, PicturesRepeatAlongTheAirfield) {
    runwayGroundTexture = quarters();
    runwayGrassTexture = quarters();
    runwayTexture = quarters();
    // The ground repeats every 84 units along x and z, the grass every 41.28 and the runway
    // every 40 along x; the grass and the runway show their picture once across. The probes
    // sit a quarter of a repeat away from the cell edges.
    struct Probe {
        const char* surface;
        double x, z;
        Hue expected;
    };
    const Probe probes[] = {
        {"ground", 21, 147, Hue::Red},
        {"ground", 63, 147, Hue::Green},
        {"ground", 21, 189, Hue::Blue},
        {"ground", 63, 189, Hue::Yellow},
        {"ground", 105, 231, Hue::Red},
        {"ground", 1701, 147, Hue::Red},
        {"ground", 1701, -1953, Hue::Red},
        {"ground", -1995, 189, Hue::Blue},
        {"grass", 10.3, 20, Hue::Red},
        {"grass", 31, 20, Hue::Green},
        {"grass", 10.3, -20, Hue::Blue},
        {"grass", 31, -20, Hue::Yellow},
        {"grass", 1001.04, 20, Hue::Red},
        {"grass", -1021.7, -20, Hue::Blue},
        {"runway", 10, 4, Hue::Red},
        {"runway", 30, 4, Hue::Green},
        {"runway", 10, -4, Hue::Blue},
        {"runway", 30, -4, Hue::Yellow},
        {"runway", 810, 4, Hue::Red},
        {"runway", -990, -4, Hue::Blue},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.surface) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")");
        lookDownAt({p.x, 0, p.z}, 20);
        drawRunway();
        EXPECT_EQ(nameOf(hueAtCentre()), nameOf(p.expected));
    }
}

// ---- Plain sky ----

class ScenerySky1Test : public SceneryTest {};

const Vec3 kBoxMiddle = {0, 350, 0};

TEST_F(ScenerySky1Test, OpenBoxIsSeenFromInsideOnly) {
    sky1Texture = solid(Hue::Cyan);
    struct Case {
        const char* name;
        Vec3 eye, target, up;
        Hue centre;
        // nothing at all in view, not only in the middle
        bool empty;
    };
    const Case cases[] = {
        {"inside, towards +x", kBoxMiddle, {1, 350, 0}, kWorldUp, Hue::Cyan, false},
        {"inside, towards -x", kBoxMiddle, {-1, 350, 0}, kWorldUp, Hue::Cyan, false},
        {"inside, towards +z", kBoxMiddle, {0, 350, 1}, kWorldUp, Hue::Cyan, false},
        {"inside, towards -z", kBoxMiddle, {0, 350, -1}, kWorldUp, Hue::Cyan, false},
        {"inside, straight up", kBoxMiddle, {0, 351, 0}, kNorthUp, Hue::Clear, true},
        {"inside, straight down", kBoxMiddle, {0, 349, 0}, kNorthUp, Hue::Clear, true},
        // The far wall is then beyond the far plane: only the near wall could fill the
        // middle (the side walls show at the edges, from inside).
        {"outside x = 800", {1400, 350, 0}, kBoxMiddle, kWorldUp, Hue::Clear, false},
        {"outside x = -800", {-1400, 350, 0}, kBoxMiddle, kWorldUp, Hue::Clear, false},
        {"outside z = 800", {0, 350, 1400}, kBoxMiddle, kWorldUp, Hue::Clear, false},
        {"outside z = -800", {0, 350, -1400}, kBoxMiddle, kWorldUp, Hue::Clear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look(c.eye, c.target, c.up);
        drawSky1();
        maybeSave(("scenery_sky1_case" + std::to_string(&c - cases)).c_str());
        EXPECT_EQ(nameOf(hueAtCentre()), nameOf(c.centre));
        if (c.empty) {
            EXPECT_EQ(pixelsDifferingFrom(kClearColour, 3, kWidth, kHeight), 0);
        }
    }
}

TEST_F(ScenerySky1Test, WallPicturesStandUprightAndRunWithTheWall) {
    sky1Texture = quarters();
    // s grows with z on the walls at x = +-800 and with x on the walls at z = +-800; t grows
    // from the bottom edge (y = -5) to the top (y = 700).
    struct Wall {
        const char* name;
        bool acrossZ;
        double plane;
    };
    const Wall walls[] = {{"x = -800", true, -800}, {"z = -800", false, -800}, {"x = 800", true, 800}, {"z = 800", false, 800}};
    struct Spot {
        double along, y;
        Hue expected;
    };
    const Spot spots[] = {{-400, 200, Hue::Red}, {400, 200, Hue::Green}, {-400, 500, Hue::Blue}, {400, 500, Hue::Yellow}};
    for (const Wall& w : walls) {
        const Vec3 centre = w.acrossZ ? Vec3{w.plane, 350, 0} : Vec3{0, 350, w.plane};
        look(kBoxMiddle, centre, kWorldUp);
        drawSky1();
        maybeSave(("scenery_sky1_wall" + std::to_string(&w - walls)).c_str());
        for (const Spot& s : spots) {
            SCOPED_TRACE(std::string(w.name) + " at " + std::to_string(s.along) + ", " + std::to_string(s.y));
            const Vec3 p = w.acrossZ ? Vec3{w.plane, s.y, s.along} : Vec3{s.along, s.y, w.plane};
            EXPECT_EQ(nameOf(hueAt(p)), nameOf(s.expected));
        }
    }
}

// ---- Cloud sky ----

class ScenerySky2Test : public SceneryTest {
protected:
    void makeAllTransparent() {
        const unsigned int clear = makeTexture(1, 1, {kTransparent});
        for (unsigned int* name : {&sky2WallTexture, &sky2GroundTexture, &sky2TopTexture, &cloudBorderTexture,
                                   &cloudLayer1Texture, &cloudLayer2Texture, &cloudLayer3Texture, &sunTexture})
            *name = clear;
    }
};

TEST_F(ScenerySky2Test, LayersAreSeenOnlyFromAboveAndOverlayInDrawingOrder) {
    sky2GroundTexture = solid(Hue::Blue);
    sky2WallTexture = solid(Hue::Cyan);
    sky2TopTexture = solid(Hue::Purple);
    sunTexture = solid(Hue::Magenta);
    cloudLayer3Texture = solid(Hue::Orange);
    const Rgba green = texelOf(Hue::Green), red = texelOf(Hue::Red), yellow = texelOf(Hue::Yellow);
    // Layer 2 opaque on its -z half (low s), layer 1 on its -x half (low t), the border on
    // the quarter where both are low; the rest lets the surfaces below show through.
    cloudLayer2Texture = makeTexture(2, 1, {green, kTransparent});
    cloudLayer1Texture = makeTexture(1, 2, {red, kTransparent});
    cloudBorderTexture = makeTexture(2, 2, {yellow, kTransparent, kTransparent, kTransparent});

    struct Case {
        const char* name;
        double eyeY, lookY;
        std::vector<Hue> seen, unseen;
    };
    const Case cases[] = {
        {"above the border, looking down", -100, -1, {Hue::Yellow, Hue::Red, Hue::Green, Hue::Orange}, {Hue::Blue}},
        {"between layers 2 and 1, looking down", -198, -1, {Hue::Green, Hue::Orange}, {Hue::Red, Hue::Yellow, Hue::Blue}},
        {"between layers 3 and 2, looking down", -208, -1, {Hue::Orange}, {Hue::Green, Hue::Red, Hue::Yellow}},
        {"under layer 3, looking down", -300, -1, {Hue::Blue}, {Hue::Orange, Hue::Green, Hue::Red, Hue::Yellow}},
        {"between layers 2 and 1, looking up", -198, 1, {Hue::Purple, Hue::Magenta}, {Hue::Red, Hue::Yellow, Hue::Green, Hue::Orange}},
        {"under the ground, looking up", -600, 1, {Hue::Purple}, {Hue::Blue, Hue::Orange, Hue::Green, Hue::Red, Hue::Yellow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        look({0, c.eyeY, 0}, {0, c.eyeY + c.lookY, 0}, kNorthUp);
        drawSky2();
        maybeSave(("scenery_sky2_" + std::to_string(int(-c.eyeY)) + (c.lookY < 0 ? "_down" : "_up")).c_str());
        std::map<Hue, int> counts = hueCounts();
        for (Hue h : c.seen) EXPECT_GT(counts[h], 200) << nameOf(h) << " should show";
        for (Hue h : c.unseen) EXPECT_EQ(counts[h], 0) << nameOf(h) << " should not show";
    }
}

TEST_F(ScenerySky2Test, WallsAndTopAreSeenFromInside) {
    sky2WallTexture = solid(Hue::Cyan);
    sky2TopTexture = solid(Hue::Purple);
    struct Case {
        Vec3 target, up;
        Hue centre;
    };
    const Case cases[] = {
        {{1, 0, 0}, kWorldUp, Hue::Cyan},  {{-1, 0, 0}, kWorldUp, Hue::Cyan}, {{0, 0, 1}, kWorldUp, Hue::Cyan},
        {{0, 0, -1}, kWorldUp, Hue::Cyan}, {{0, 1, 0}, kNorthUp, Hue::Purple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("towards (" + std::to_string(c.target.x) + ", " + std::to_string(c.target.y) + ", " + std::to_string(c.target.z) + ")");
        look({0, 0, 0}, c.target, c.up);
        drawSky2();
        EXPECT_EQ(nameOf(hueAtCentre()), nameOf(c.centre));
    }
}

TEST_F(ScenerySky2Test, GroundAndLayersScrollAtTheirOwnSpeeds) {
    // Red over the first half of t, green over the second; t runs along x.
    const unsigned int halves = makeTexture(1, 2, {texelOf(Hue::Red), texelOf(Hue::Green)});
    const Hue R = Hue::Red, G = Hue::Green;
    const double probeX[6] = {-350, -200, -50, 100, 250, 380};
    struct Case {
        const char* name;
        unsigned int* texture;
        double y;
        float offset;
        Hue expected[6];
    };
    // The pattern moves towards -x by 1000 (layer 1), 800 (layer 2), 600 (layer 3) and about
    // 843 (ground) units per unit of offset; the layers span x = -500..500, the ground
    // x = -700..700 with t inset by 0.002.
    const Case cases[] = {
        {"layer 1 at 0", &cloudLayer1Texture, -193, 0.0f, {R, R, R, G, G, G}},
        {"layer 1 at 1", &cloudLayer1Texture, -193, 1.0f, {R, R, R, G, G, G}},
        {"layer 1 at 1000", &cloudLayer1Texture, -193, 1000.0f, {R, R, R, G, G, G}},
        {"layer 2 at 0", &cloudLayer2Texture, -203, 0.0f, {R, R, R, G, G, G}},
        {"layer 2 at 1", &cloudLayer2Texture, -203, 1.0f, {G, R, R, R, G, G}},
        {"layer 3 at 0", &cloudLayer3Texture, -213, 0.0f, {R, R, R, G, G, G}},
        {"layer 3 at 1", &cloudLayer3Texture, -213, 1.0f, {G, G, R, R, R, R}},
        {"ground at 0", &sky2GroundTexture, -500, 0.0f, {R, R, R, G, G, G}},
        {"ground at 1", &sky2GroundTexture, -500, 1.0f, {G, G, R, R, R, R}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeAllTransparent();
        *c.texture = halves;
        cloudOffset = c.offset;
        look({0, 400, 0}, {0, 0, 0}, kNorthUp);
        drawSky2();
        for (int i = 0; i < 6; ++i) EXPECT_EQ(nameOf(hueAt({probeX[i], c.y, 0})), nameOf(c.expected[i])) << "x = " << probeX[i];
    }
}

TEST_F(ScenerySky2Test, SunIsAnUprightSquareOfTheSameSizeWhateverTheRoll) {
    makeAllTransparent();
    sunTexture = quarters();
    const Vec3 sun = {100, 490, -300};
    struct Case {
        Vec3 eye;
        float roll;
    };
    const Case cases[] = {
        {{0, 0, 0}, 0.0f}, {{0, 0, 0}, 30.0f}, {{0, 0, 0}, 90.0f}, {{0, 0, 0}, 200.0f}, {{-200, 100, 100}, 45.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("roll " + std::to_string(c.roll) + " from (" + std::to_string(c.eye.x) + ", " + std::to_string(c.eye.y) + ")");
        look(c.eye, sun, kWorldUp, c.roll);
        drawSky2();
        maybeSave(("scenery_sun_roll_" + std::to_string(int(c.roll))).c_str());

        // 70 units seen face on at the sun's distance.
        const double distance = std::sqrt((sun.x - c.eye.x) * (sun.x - c.eye.x) + (sun.y - c.eye.y) * (sun.y - c.eye.y) +
                                          (sun.z - c.eye.z) * (sun.z - c.eye.z));
        const double expectedSide = 70.0 * (kHeight / 2.0) / std::tan(std::acos(-1.0) / 6.0) / distance;

        int left = kWidth, right = -1, top = kHeight, bottom = -1, count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (near(pixelAt(x, y), kClearColour, 3)) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                ++count;
            }
        }
        const int width = right - left + 1, height = bottom - top + 1;
        EXPECT_NEAR(width, expectedSide, 1.5);
        EXPECT_NEAR(height, expectedSide, 1.5);
        // Square on the screen's axes: it fills its bounding box.
        EXPECT_GE(count, width * height * 98 / 100);
        // The picture's first row along the top edge, s growing to the right.
        const int quarterX = width / 4, quarterY = height / 4;
        EXPECT_EQ(nameOf(hueOf(pixelAt(left + quarterX, top + quarterY))), "red");
        EXPECT_EQ(nameOf(hueOf(pixelAt(right - quarterX, top + quarterY))), "green");
        EXPECT_EQ(nameOf(hueOf(pixelAt(left + quarterX, bottom - quarterY))), "blue");
        EXPECT_EQ(nameOf(hueOf(pixelAt(right - quarterX, bottom - quarterY))), "yellow");
    }
}

// ---- State left behind ----

class SceneryStateTest : public SceneryTest {};

TEST_F(SceneryStateTest, EachRoutineLeavesTheStateAsWritten) {
    const auto drawNearTerrain = [] {
        terrainSet = 1;
        drawTerrain();
    };
    const auto drawFarTerrain = [] {
        terrainSet = 0;
        drawTerrain();
    };
    // Entered as a frame enters them: lighting and light 0 on, texturing and culling off.
    struct Case {
        const char* name;
        std::function<void()> draw;
        bool blendBefore, depthWritesBefore;
        bool blendAfter, depthWritesAfter;
    };
    const Case cases[] = {
        {"runway", drawRunway, false, true, false, true},
        {"runway", drawRunway, true, false, false, false},
        {"near terrain", drawNearTerrain, false, true, false, true},
        {"far terrain", drawFarTerrain, true, false, false, false},
        {"plain sky", drawSky1, false, true, false, true},
        {"plain sky", drawSky1, true, false, true, false},
        {"cloud sky", drawSky2, false, true, false, true},
        {"cloud sky", drawSky2, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.blendBefore ? ", entered blending" : ", entered opaque"));
        look({10, 50, 30}, {0, 0, 0}, kWorldUp);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        if (c.blendBefore) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        glDepthMask(c.depthWritesBefore ? GL_TRUE : GL_FALSE);
        GLfloat before[16], after[16];
        GLint depthBefore = 0, depthAfter = 0;
        glGetFloatv(GL_MODELVIEW_MATRIX, before);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

        c.draw();

        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_EQ(bool(glIsEnabled(GL_BLEND)), c.blendAfter);
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(depthWrites == GL_TRUE, c.depthWritesAfter);
        GLint cullFace = 0;
        glGetIntegerv(GL_CULL_FACE_MODE, &cullFace);
        EXPECT_EQ(cullFace, GL_BACK);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
        EXPECT_EQ(depthAfter, depthBefore);
        EXPECT_TRUE(std::equal(before, before + 16, after));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
