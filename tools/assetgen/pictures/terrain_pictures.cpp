// The terrain of scene 2: one landscape, drawn twice.
//
// The landscape is described once, in world units, on a map whose right is -z and whose
// down is +x: that is how the terrain lays its tiles out (s runs from a tile's +z edge to
// its -z edge, t from its +x edge to its -x edge, t = 1 being the picture's top row), so
// the 2 x 2 mosaic of tiles _1 (top left), _2 (top right), _3 (bottom left) and _4
// (bottom right) is simply this map cut in four. The near set (ground2) shows the middle
// 1400 x 1400 units, the far set (ground3) all 4200 x 4200 at a third of the resolution,
// so when the run switches sets at 22 s the same fields, roads and river are still under
// the fighter. Each set is drawn as one 512 x 512 picture and cut, so the inner seams are
// continuous. The terrain shows t from exactly 0 to 1, and linear filtering with the repeat
// wrap mixes a tile's edge row with its opposite edge; roads run along every such row
// (x = 0, +-700, +-2100 on the map), so the mixed rows are road on both sides of a seam.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/maths.h"
#include "common/noise.h"
#include "pictures/scene_parts.h"

namespace {

constexpr double kWorldHalf = 2100.0;  // the far set's half size; the map's extent

// Points of the map are Point2 in map units: x = -z (right), y = world x (down).

enum class Crop { Wheat, Barley, Green, Pasture, Ploughed, Rapeseed, Hay, Maize, Fallow };

struct Field {
    double x0, y0, x1, y1;
    Crop crop;
    bool stripesAcross;  // crop rows along the map's x (else along y)
    double shade;        // colour variation of this field, about 0.9..1.1
    bool hedge;          // a hedge of shrubs and trees around it
};

struct Road {
    std::vector<Point2> points;
    double width;  // carriageway, units
    enum Kind { Main, Country, Track } kind;
};

struct House {
    Point2 at;
    double length, width, angle;  // units, radians
    Rgb roof;
};

// A garden plot behind a house: a rectangle centred at `at`, turned by `angle`.
struct Garden {
    Point2 at;
    double length, depth, angle;
    double shade;
};

struct Tree {
    Point2 at;
    double radius;
};

struct Lake {
    Point2 centre;
    double radius;
    uint64_t seed;
};

struct World {
    std::vector<Field> fields;
    std::vector<Road> roads;
    std::vector<Point2> river;  // centre line
    double riverWidth = 22.0;
    std::vector<House> houses;
    std::vector<Garden> gardens;
    std::vector<Tree> trees;
    std::vector<Lake> lakes;
    std::vector<Point2> villages;  // centres, kept clear of forest
};

// Lines along which roads must run (see the file comment): x = 0, +-700, +-1400, +-2100.
const double kRoadRows[7] = {-2100, -1400, -700, 0, 700, 1400, 2100};

// North-south roads (map columns), each a gentle curve around its column.
const double kRoadColumns[4] = {-1280, -520, 120, 980};

double riverY(double x) {
    // Meanders between the roads at y = -700 and y = 0.
    return -350.0 + 150.0 * std::sin(x * 2.0 * kPi / 1300.0 + 0.7) +
           70.0 * gradientNoise(x / 260.0, 3.5, 0, 0, 501);
}

double columnX(int i, double y) {
    return kRoadColumns[i] + 45.0 * gradientNoise(y / 500.0, i * 3.1, 0, 0, 502) +
           25.0 * std::sin(y / 230.0 + i);
}

double forestAmount(double x, double y) {
    const double u = (x + kWorldHalf) / (2 * kWorldHalf), v = (y + kWorldHalf) / (2 * kWorldHalf);
    return fbm(u, v, 5, 5, 5, 0.55, 503, false);
}

bool nearAny(const std::vector<Point2>& points, Point2 p, double distance) {
    for (const Point2& q : points)
        if (std::hypot(p.x - q.x, p.y - q.y) < distance) return true;
    return false;
}

// Regions lean to grazing (meadows, pasture) or to arable land.
double grazing(double x, double y) {
    return fbm((x + kWorldHalf) / (2 * kWorldHalf), (y + kWorldHalf) / (2 * kWorldHalf), 3, 3, 3, 0.5, 504, false);
}

Crop pickCrop(Rng& rng, double grazingBias) {
    if (rng.unit() < smoothstep(0.05, 0.45, grazingBias) * 0.35) return rng.unit() < 0.7 ? Crop::Pasture : Crop::Green;
    const double r = rng.unit();
    if (r < 0.22) return Crop::Wheat;
    if (r < 0.36) return Crop::Barley;
    if (r < 0.50) return Crop::Green;
    if (r < 0.62) return Crop::Pasture;
    if (r < 0.76) return Crop::Ploughed;
    if (r < 0.79) return Crop::Rapeseed;
    if (r < 0.88) return Crop::Hay;
    if (r < 0.95) return Crop::Maize;
    return Crop::Fallow;
}

Rgb cropColour(Crop crop) {
    switch (crop) {
        case Crop::Wheat: return hexRgb(0xc2a957);
        case Crop::Barley: return hexRgb(0xaea45e);
        case Crop::Green: return hexRgb(0x6a9438);
        case Crop::Pasture: return hexRgb(0x7b9c4a);
        case Crop::Ploughed: return hexRgb(0x7a5e42);
        case Crop::Rapeseed: return hexRgb(0xc9bf4a);
        case Crop::Hay: return hexRgb(0x9fa25e);
        case Crop::Maize: return hexRgb(0x4f7a2e);
        case Crop::Fallow: return hexRgb(0x8b8458);
    }
    return hexRgb(0x7b9c4a);
}

// Splits a block into fields, alternating the cut direction, down to 90..300 units.
void splitBlock(double x0, double y0, double x1, double y1, Rng& rng, std::vector<Field>& out, int depth) {
    const double w = x1 - x0, h = y1 - y0;
    const double limit = rng.range(90.0, 300.0);
    if ((w < limit && h < limit) || depth > 9) {
        Field f{x0, y0, x1, y1, pickCrop(rng, grazing((x0 + x1) / 2, (y0 + y1) / 2)), w > h, rng.range(0.92, 1.08),
                rng.unit() < 0.35};
        if (rng.unit() < 0.25) f.stripesAcross = !f.stripesAcross;
        out.push_back(f);
        return;
    }
    const bool cutAcross = (w > h * 1.3) ? true : (h > w * 1.3) ? false : rng.unit() < 0.5;
    const double k = rng.range(0.3, 0.7);
    if (cutAcross) {
        const double m = x0 + w * k;
        splitBlock(x0, y0, m, y1, rng, out, depth + 1);
        splitBlock(m, y0, x1, y1, rng, out, depth + 1);
    } else {
        const double m = y0 + h * k;
        splitBlock(x0, y0, x1, m, rng, out, depth + 1);
        splitBlock(x0, m, x1, y1, rng, out, depth + 1);
    }
}

// Whether a point lies within `margin` of a row that is a tile's outer edge in one of the
// sets (x = +-700 for the near set, +-2100 for the far one): those rows must stay plain
// road, since filtering wraps them onto the inner seams.
bool onEdgeRow(Point2 p, double margin) {
    for (double row : {-2100.0, -700.0, 700.0, 2100.0})
        if (std::fabs(p.y - row) < margin) return true;
    return false;
}

void addVillage(World& world, Point2 centre, double radius, Rng& rng) {
    world.villages.push_back(centre);
    // Houses along every road within the radius, on both sides, facing the road.
    for (const Road& road : world.roads) {
        for (size_t i = 0; i + 1 < road.points.size(); ++i) {
            const Point2 a = road.points[i], b = road.points[i + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len <= 0) continue;
            const double dx = (b.x - a.x) / len, dy = (b.y - a.y) / len;
            for (double s = 0; s < len; s += rng.range(15.0, 24.0)) {
                const Point2 p{a.x + dx * s, a.y + dy * s};
                const double d = std::hypot(p.x - centre.x, p.y - centre.y);
                if (d > radius * rng.range(0.7, 1.0)) continue;
                for (int side = -1; side <= 1; side += 2) {
                    if (rng.unit() < 0.18) continue;
                    const double off = road.width / 2 + rng.range(9.0, 14.0);
                    const Point2 h{p.x - dy * off * side, p.y + dx * off * side};
                    if (onEdgeRow(h, 40.0)) continue;
                    const double roofPick = rng.unit();
                    const Rgb roof = roofPick < 0.55 ? hexRgb(0xa4533b)
                                     : roofPick < 0.8 ? hexRgb(0x7e4a3a)
                                                      : hexRgb(0x6d6f73);
                    const double length = rng.range(10.0, 16.0);
                    world.houses.push_back({h, length, rng.range(7.0, 9.5), std::atan2(dy, dx),
                                            scaleRgb(roof, rng.range(0.85, 1.1))});
                    // Its garden reaches back from the road.
                    const double depth = rng.range(22.0, 34.0);
                    const Point2 g{p.x - dy * (off - 5 + depth / 2) * side, p.y + dx * (off - 5 + depth / 2) * side};
                    if (!onEdgeRow(g, depth / 2 + 12.0))
                        world.gardens.push_back({g, length + rng.range(4.0, 9.0), depth, std::atan2(dy, dx), rng.range(0.9, 1.1)});
                    // A garden tree or two behind the house.
                    for (int t = 0; t < 2; ++t) {
                        if (rng.unit() < 0.45) continue;
                        const double back = off + rng.range(12.0, 26.0);
                        const Point2 at{p.x - dy * back * side + rng.range(-6, 6), p.y + dx * back * side + rng.range(-6, 6)};
                        if (!onEdgeRow(at, 30.0)) world.trees.push_back({at, rng.range(3.5, 6.0)});
                    }
                }
            }
        }
    }
    // A church on the square.
    world.houses.push_back({{centre.x + 14, centre.y + 18}, 26, 12, 0.0, hexRgb(0x5f5a58)});
}

World buildWorld() {
    World world;
    Rng rng(4242);
    // Roads: the seven east-west rows; the middle one is the main road.
    for (double y : kRoadRows) {
        Road r;
        r.kind = y == 0.0 ? Road::Main : (std::fabs(y) == 700.0 ? Road::Country : Road::Track);
        r.width = r.kind == Road::Main ? 9.0 : (r.kind == Road::Country ? 6.0 : 4.5);
        // The rows at the picture edges are widened so they cover the far set's edge rows.
        if (std::fabs(y) == kWorldHalf) r.width = 8.0;
        r.points = {{-kWorldHalf - 50, y}, {kWorldHalf + 50, y}};
        world.roads.push_back(r);
    }
    for (int i = 0; i < 4; ++i) {
        Road r;
        r.kind = i == 2 ? Road::Country : Road::Track;
        r.width = i == 2 ? 6.0 : 4.5;
        for (double y = -kWorldHalf - 50; y <= kWorldHalf + 50; y += 25) r.points.push_back({columnX(i, y), y});
        world.roads.push_back(r);
    }
    // River, west to east.
    for (double x = -kWorldHalf - 60; x <= kWorldHalf + 60; x += 10) world.river.push_back({x, riverY(x)});
    // Lakes, and the villages that the forest keeps clear of.
    world.lakes = {{{230, 930}, 95, 601}, {{-1500, 1650}, 140, 602}, {{1650, -1250}, 120, 603}};
    world.villages = {};
    // The first village, under the fighter as scene 2 begins, along a street of its own.
    Road street;
    street.kind = Road::Country;
    street.width = 5.5;
    for (double y = -700; y <= -380; y += 20) street.points.push_back({-40 + 30 * std::sin((y + 700) / 130.0), y});
    world.roads.push_back(street);
    addVillage(world, {-30, -610}, 120, rng);
    addVillage(world, {columnX(2, 0), 0}, 150, rng);
    addVillage(world, {columnX(1, 1400), 1400}, 180, rng);
    addVillage(world, {columnX(3, -1400), -1400}, 120, rng);
    addVillage(world, {columnX(0, 700), 700}, 100, rng);
    // Fields in the blocks between the roads.
    const double cols[6] = {-kWorldHalf, kRoadColumns[0], kRoadColumns[1], kRoadColumns[2], kRoadColumns[3],
                            kWorldHalf};
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c) {
            splitBlock(cols[c], kRoadRows[r], cols[c + 1], kRoadRows[r + 1], rng, world.fields, 0);
        }
    }
    // Farmsteads: a few buildings and trees by the roads, away from the villages.
    for (int k = 0; k < 40; ++k) {
        const Point2 p{rng.range(-kWorldHalf, kWorldHalf), kRoadRows[rng.pick(0, 6)] + (rng.unit() < 0.5 ? -1 : 1) * rng.range(16, 30)};
        if (nearAny(world.villages, p, 260) || onEdgeRow(p, 60.0)) continue;
        const int n = rng.pick(2, 4);
        for (int i = 0; i < n; ++i) {
            world.houses.push_back({{p.x + rng.range(-18, 18), p.y + rng.range(-12, 12)}, rng.range(12, 24), rng.range(8, 12),
                                    rng.unit() < 0.5 ? 0.0 : kPi / 2, rng.unit() < 0.5 ? hexRgb(0x8d4a36) : hexRgb(0x6f706e)});
        }
        for (int i = 0; i < 6; ++i) world.trees.push_back({{p.x + rng.range(-35, 35), p.y + rng.range(-30, 30)}, rng.range(4, 7)});
    }
    return world;
}

// ---- Drawing ------------------------------------------------------------------------

struct Frame {
    double half;  // half size of the drawn region, units
    int n;        // pixels across
    double unitsPerPixel() const { return 2 * half / n; }
    Point2 toMap(int px, int py) const {
        return {-half + (px + 0.5) * 2 * half / n, -half + (py + 0.5) * 2 * half / n};
    }
    void apply(cairo_t* cr) const {
        cairo_identity_matrix(cr);
        cairo_scale(cr, n / (2 * half), n / (2 * half));
        cairo_translate(cr, half, half);
    }
};

// Field index map: each field filled, without antialiasing, with its index + 1 as colour.
std::vector<int> fieldIndexMap(const World& world, const Frame& frame) {
    CairoLayer layer(frame.n, frame.n);
    cairo_t* cr = layer.cr();
    frame.apply(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (size_t i = 0; i < world.fields.size(); ++i) {
        const Field& f = world.fields[i];
        const uint32_t id = uint32_t(i + 1);
        cairo_set_source_rgb(cr, ((id >> 16) & 255) / 255.0, ((id >> 8) & 255) / 255.0, (id & 255) / 255.0);
        cairo_rectangle(cr, f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0);
        cairo_fill(cr);
    }
    cairo_surface_flush(layer.surface());
    const unsigned char* data = cairo_image_surface_get_data(layer.surface());
    const int stride = cairo_image_surface_get_stride(layer.surface());
    std::vector<int> out(size_t(frame.n) * frame.n);
    for (int y = 0; y < frame.n; ++y)
        for (int x = 0; x < frame.n; ++x)
            out[size_t(y) * frame.n + x] =
                int(*reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4) & 0xffffff) - 1;
    return out;
}

// A coverage mask drawn by `draw` in map units.
template <class F>
std::vector<double> mask(const Frame& frame, F draw) {
    CairoLayer layer(frame.n, frame.n);
    frame.apply(layer.cr());
    cairo_set_source_rgb(layer.cr(), 1, 1, 1);
    draw(layer.cr());
    return layer.coverage();
}

void roadPath(cairo_t* cr, const Road& road) {
    cairo_move_to(cr, road.points[0].x, road.points[0].y);
    for (size_t i = 1; i < road.points.size(); ++i) cairo_line_to(cr, road.points[i].x, road.points[i].y);
}

void lakePath(cairo_t* cr, const Lake& lake, double grow) {
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 2 * kPi / 72;
        const double r = lake.radius * (1.0 + 0.28 * gradientNoise(std::cos(a) * 1.6, std::sin(a) * 1.6, 0, 0, lake.seed)) + grow;
        const double x = lake.centre.x + r * std::cos(a) * 1.3, y = lake.centre.y + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void riverPath(cairo_t* cr, const World& world) {
    cairo_move_to(cr, world.river[0].x, world.river[0].y);
    for (size_t i = 1; i < world.river.size(); ++i) cairo_line_to(cr, world.river[i].x, world.river[i].y);
}

Canvas renderWorld(const World& world, const Frame& frame) {
    const int n = frame.n;
    const double upp = frame.unitsPerPixel();
    // Fine detail fades out where a pixel is too coarse for it (the far set).
    const double fine = 1.0 - smoothstep(1.5, 3.0, upp);
    Canvas canvas(n, n);
    const std::vector<int> ids = fieldIndexMap(world, frame);

    // 1. Fields: crop colour, rows and soil variation.
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const Point2 p = frame.toMap(px, py);
            const int id = ids[size_t(py) * n + px];
            const double u = (p.x + kWorldHalf) / (2 * kWorldHalf), v = (p.y + kWorldHalf) / (2 * kWorldHalf);
            const double broad = fbm(u, v, 24, 24, 3, 0.5, 700, false);
            Rgb c = hexRgb(0x7d9a4c);
            if (id >= 0 && id < int(world.fields.size())) {
                const Field& f = world.fields[size_t(id)];
                c = scaleRgb(cropColour(f.crop), f.shade);
                // Crop rows, every 6 units, only where the pixel can show them.
                const double along = f.stripesAcross ? p.y : p.x;
                const double rows = 0.5 + 0.5 * std::sin(along * 2 * kPi / 6.0);
                const double rowAmp = (f.crop == Crop::Ploughed ? 0.14 : f.crop == Crop::Pasture ? 0.0 : 0.07) * fine;
                c = scaleRgb(c, 1.0 - rowAmp * rows);
                // Wetter and drier patches within the field.
                c = scaleRgb(c, 1.0 + 0.08 * broad);
                // A pale margin inside the field's edge, where the tractor turns.
                const double edge = std::min(std::min(p.x - f.x0, f.x1 - p.x), std::min(p.y - f.y0, f.y1 - p.y));
                c = mixRgb(c, hexRgb(0x8f9a5e), 0.35 * (1.0 - smoothstep(2.0, 5.0, edge)));
            }
            canvas.at(px, py) = c;
        }
    }

    // 2. Hedges around some fields.
    const std::vector<double> hedges = mask(frame, [&](cairo_t* cr) {
        cairo_set_line_width(cr, 3.0);
        for (const Field& f : world.fields)
            if (f.hedge) cairo_rectangle(cr, f.x0, f.y0, f.x1 - f.x0, f.y1 - f.y0);
        cairo_stroke(cr);
    });

    // 3. Forest, from noise, kept off the villages. Crowns about 8 units across (cellular
    // noise) where a pixel can show them, two kinds of wood, a lit edge towards the sun
    // (upper left of the map) and a shadow cast on the fields on the far side.
    auto forestCover = [&](double x, double y) {
        // A ragged but crisp edge: fine noise on the boundary, a transition of about a pixel;
        // the villages push the wood back.
        const double base = forestAmount(x, y);
        // The edge noise moves the boundary by at most 0.035: clearly open ground needs no more.
        if (base + 0.04 < 0.185) return 0.0;
        double clearing = 0.0;
        for (const Point2& c : world.villages) clearing = std::max(clearing, 1.0 - smoothstep(160.0, 320.0, std::hypot(x - c.x, y - c.y)));
        const double u = (x + kWorldHalf) / (2 * kWorldHalf), v = (y + kWorldHalf) / (2 * kWorldHalf);
        const double f = base + 0.035 * fbm(u, v, 70, 70, 3, 0.5, 709, false) - 0.3 * clearing;
        return smoothstep(0.185, 0.195, f);
    };
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const Point2 p = frame.toMap(px, py);
            const double cover = forestCover(p.x, p.y);
            const double towardsSun = forestCover(p.x - 9.0, p.y - 9.0);
            const double hedge = hedges[size_t(py) * n + px];
            const double u = (p.x + kWorldHalf) / (2 * kWorldHalf), v = (p.y + kWorldHalf) / (2 * kWorldHalf);
            // Shadow of the wood on open ground beside it.
            canvas.at(px, py) = scaleRgb(canvas.at(px, py), 1.0 - 0.35 * std::max(0.0, towardsSun - cover));
            if (cover <= 0.0 && hedge <= 0.0) continue;
            const double cell = worley(u, v, 520, 704);
            const double lit = worley(u - 0.0005, v - 0.0005, 520, 704) - cell;
            const double crown = fine * std::clamp(0.10 - 0.3 * cell + 0.6 * lit, -0.2, 0.15);
            const double kind = smoothstep(-0.2, 0.2, fbm(u, v, 14, 14, 3, 0.5, 708, false));
            const double tone = fbm(u, v, 60, 60, 3, 0.5, 705, false);
            Rgb forest = mixRgb(hexRgb(0x355a2a), hexRgb(0x24412a), kind);
            forest = mixRgb(forest, hexRgb(0x4b6a30), 0.35 * std::max(0.0, tone));
            // The sunlit edge of the wood.
            forest = scaleRgb(forest, 1.0 + crown + 0.25 * std::max(0.0, cover - towardsSun));
            canvas.blend(px, py, forest, std::max(cover, hedge * 0.85));
        }
    }

    // 4. Lakes, river banks and water.
    const std::vector<double> banks = mask(frame, [&](cairo_t* cr) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        riverPath(cr, world);
        cairo_set_line_width(cr, world.riverWidth + 16);
        cairo_stroke(cr);
        for (const Lake& lake : world.lakes) {
            lakePath(cr, lake, 9);
            cairo_fill(cr);
        }
    });
    const std::vector<double> water = mask(frame, [&](cairo_t* cr) {
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        riverPath(cr, world);
        cairo_set_line_width(cr, world.riverWidth);
        cairo_stroke(cr);
        for (const Lake& lake : world.lakes) {
            lakePath(cr, lake, 0);
            cairo_fill(cr);
        }
    });
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const size_t i = size_t(py) * n + px;
            if (banks[i] <= 0.0 && water[i] <= 0.0) continue;
            const Point2 p = frame.toMap(px, py);
            const double u = (p.x + kWorldHalf) / (2 * kWorldHalf), v = (p.y + kWorldHalf) / (2 * kWorldHalf);
            // Bank: trees and reeds, broken up by noise.
            const double broken = smoothstep(-0.15, 0.25, fbm(u, v, 90, 90, 2, 0.5, 706, false));
            canvas.blend(px, py, hexRgb(0x34502a), banks[i] * (0.35 + 0.55 * broken));
            // Water: deep blue-green, lighter in ripples and towards the banks.
            const double ripple = fbm(u, v, 140, 40, 2, 0.5, 707, false) * fine;
            Rgb w = mixRgb(hexRgb(0x2f5666), hexRgb(0x4d7a83), 0.5 + 0.35 * ripple);
            canvas.blend(px, py, w, water[i]);
        }
    }

    // 5. Gentle relief: light from the upper left on rolling ground a few hundred units
    // across. Roads, trees and houses come after it and keep their colours, so the roads
    // along the tiles' edge rows look the same wherever they run.
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            const Point2 p = frame.toMap(px, py);
            auto height = [&](double x, double y) {
                return 60.0 * fbm((x + kWorldHalf) / (2 * kWorldHalf), (y + kWorldHalf) / (2 * kWorldHalf), 7, 7, 4, 0.45, 505, false);
            };
            // Slope along the sun's direction (the sum of the slopes along x and y): facing
            // the sun brightens, facing away darkens.
            const double e = 6.0;
            const double slope = (height(p.x + e, p.y + e) - height(p.x - e, p.y - e)) / (2 * e);
            const double light = std::clamp(1.0 - 1.3 * slope, 0.85, 1.12);
            canvas.at(px, py) = scaleRgb(canvas.at(px, py), light);
        }
    }
    // 6. Roads with their verges, bridges where they cross water.
    CairoLayer roads(n, n);
    cairo_t* cr = roads.cr();
    frame.apply(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Gardens: lawn and vegetable beds with a darker hedge round them.
    for (const Garden& g : world.gardens) {
        cairo_save(cr);
        cairo_translate(cr, g.at.x, g.at.y);
        cairo_rotate(cr, g.angle);
        cairo_rectangle(cr, -g.length / 2, -g.depth / 2, g.length, g.depth);
        const Rgb lawn = scaleRgb(hexRgb(0x7fa352), g.shade);
        cairo_set_source_rgb(cr, lawn.r, lawn.g, lawn.b);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.18, 0.3, 0.14, 0.8);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
        cairo_rectangle(cr, -g.length / 2 + 3, g.depth / 2 - 11, g.length * 0.45, 8);
        cairo_set_source_rgb(cr, 0.45, 0.36, 0.25);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    for (const Road& road : world.roads) {
        roadPath(cr, road);
        cairo_set_source_rgba(cr, 0.62, 0.64, 0.47, 0.8);
        cairo_set_line_width(cr, road.width + 5);
        cairo_stroke(cr);
    }
    for (const Road& road : world.roads) {
        roadPath(cr, road);
        const Rgb c = road.kind == Road::Main ? hexRgb(0x6b6b68) : road.kind == Road::Country ? hexRgb(0x8a8577) : hexRgb(0x9c8f73);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        cairo_set_line_width(cr, road.width);
        cairo_stroke(cr);
    }
    // Trees: shadow first, then the crown with a lit side.
    for (const Tree& t : world.trees) {
        cairo_arc(cr, t.at.x + t.radius * 0.5, t.at.y + t.radius * 0.6, t.radius, 0, 2 * kPi);
        cairo_set_source_rgba(cr, 0.05, 0.09, 0.04, 0.45);
        cairo_fill(cr);
    }
    for (const Tree& t : world.trees) {
        cairo_pattern_t* g = cairo_pattern_create_radial(t.at.x - t.radius * 0.35, t.at.y - t.radius * 0.35, 0.5,
                                                         t.at.x, t.at.y, t.radius);
        cairo_pattern_add_color_stop_rgb(g, 0.0, 0.36, 0.52, 0.25);
        cairo_pattern_add_color_stop_rgb(g, 1.0, 0.15, 0.27, 0.11);
        cairo_set_source(cr, g);
        cairo_arc(cr, t.at.x, t.at.y, t.radius, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Houses: shadow, then a gabled roof in a lit and a shaded half.
    for (const House& h : world.houses) {
        cairo_save(cr);
        cairo_translate(cr, h.at.x + 2.2, h.at.y + 2.6);
        cairo_rotate(cr, h.angle);
        cairo_rectangle(cr, -h.length / 2, -h.width / 2, h.length, h.width);
        cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.35);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    for (const House& h : world.houses) {
        cairo_save(cr);
        cairo_translate(cr, h.at.x, h.at.y);
        cairo_rotate(cr, h.angle);
        const Rgb lit = scaleRgb(h.roof, 1.15), dark = scaleRgb(h.roof, 0.72);
        cairo_rectangle(cr, -h.length / 2, -h.width / 2, h.length, h.width / 2);
        cairo_set_source_rgb(cr, clamp01(lit.r), clamp01(lit.g), clamp01(lit.b));
        cairo_fill(cr);
        cairo_rectangle(cr, -h.length / 2, 0, h.length, h.width / 2);
        cairo_set_source_rgb(cr, dark.r, dark.g, dark.b);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    roads.compositeOnto(canvas);

    return canvas;
}

}  // namespace

std::vector<Image> makeTerrainTiles(bool far) {
    static const World world = buildWorld();
    // Drawn at twice the size and reduced 2 x 2, so that field edges and noise are smooth.
    const Frame frame{far ? kWorldHalf : kWorldHalf / 3.0, 1024};
    const Canvas big = renderWorld(world, frame);
    Canvas map(512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            Rgb sum;
            for (int k = 0; k < 4; ++k) {
                const Rgb& c = big.at(2 * x + (k & 1), 2 * y + (k >> 1));
                sum = Rgb{sum.r + c.r, sum.g + c.g, sum.b + c.b};
            }
            map.at(x, y) = scaleRgb(sum, 0.25);
        }
    }
    const Image whole = canvasToImage(map, false);
    std::vector<Image> tiles(4, Image(256, 256));
    // Tile 1 top left, 2 top right, 3 bottom left, 4 bottom right of the map.
    const int ox[4] = {0, 256, 0, 256}, oy[4] = {0, 0, 256, 256};
    for (int k = 0; k < 4; ++k) {
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint8_t* p = whole.at(ox[k] + x, oy[k] + y);
                uint8_t* q = tiles[size_t(k)].at(x, y);
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                q[3] = 255;
            }
        }
    }
    return tiles;
}
