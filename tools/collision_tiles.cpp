// collision_tiles: turns a collision shape list (data/tiles/*.shapes) into the data set the game
// loads and the pictures the stage is built and drawn with.
//
//   collision_tiles SHAPES DATA_DIR SUFFIX CATALOG
//
// writes DATA_DIR/tiledata/{anglemap,heightmap,widthmap}SUFFIX.bin (one record per shape, shape 0
// the empty one), DATA_DIR/tilesets/<suffix>_collision.png (tile 0 empty, then the FullSolid,
// TopSolid and SideBottomSolid copies of the shapes), DATA_DIR/tilesets/<suffix>_terrain.png (the
// same tiles as the stage shows them, then the finishing tiles its picture layer is laid with and
// the hollows of its deadly gaps) and
// CATALOG, a JSON list of the shape families with the shape of every tile they cover and how the
// terrain tiles are laid, for the stage layout.
//
// The terrain is painted (tools/terrain_art.cpp) in the stage palette's key colours: FullSolid as
// grass on earth where its surface faces the sky and bare earth on walls and ceilings, TopSolid as
// plank decks on braces, SideBottomSolid as stone blocks; a gap that drops the player out of the
// room as a dark chasm, or a bog hole's dark water.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include "tools/terrain_art.h"

namespace {

namespace terrain = qm::terrain;

constexpr int kTile = 16;
constexpr int kPad = 2 * kTile;  // the ground modelled around a region
constexpr int kFullSolid = 0;    // the kind of ground whose band is carried on into finishing tiles
constexpr int kShapeCount = 255;
constexpr int kOutsideShape = 7;  // what a cell outside the map reads as
constexpr double kFlat = 360;

struct Shape {
    std::string family;
    std::array<int, kTile> heights{};
    double angle = kFlat;  // degrees, counter-clockwise; 360 flat
};

// A family's tiles, rows top first: 0 empty, 1 the full block, or the shape made for the tile.
struct Family {
    std::string name;
    int columns = 1, rows = 1;
    std::vector<std::vector<int>> grid;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// The surface height above the bottom of a family's region, at x (0 .. width), rising right.
using Profile = double (*)(double x, double width, double height);

double straight(double x, double width, double height) { return x * height / width; }
double concave(double x, double r, double) { return r - std::sqrt(std::max(0.0, r * r - x * x)); }
double convex(double x, double r, double) { return std::sqrt(std::max(0.0, r * r - (r - x) * (r - x))); }

// Angle of the surface across one tile, rising right: slopes have one gradient; a circle's chord
// over the tile runs at the tangent at the middle of the arc inside the tile.
double tile_angle(const std::string& kind, double width, double height, int tx, int tyFromBottom) {
    if (kind == "slope") return std::atan2(height, width) * 180 / std::numbers::pi;
    const double r = width;
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i <= 9000; ++i) {
        const double t = i / 100.0 * std::numbers::pi / 180;
        // Concave: from the bottom-left, rising to vertical; convex: from vertical at the left
        // to flat at the top right (mirrored below when it faces the other way).
        const double x = kind == "concave" ? r * std::sin(t) : r - r * std::cos(t);
        const double y = kind == "concave" ? r - r * std::cos(t) : r * std::sin(t);
        if (x >= tx * kTile && x <= (tx + 1) * kTile && y >= tyFromBottom * kTile && y <= (tyFromBottom + 1) * kTile) {
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    }
    const double mid = (lo + hi) / 2 * 180 / std::numbers::pi;
    return kind == "concave" ? mid : 90 - mid;
}

// Cuts a rising-right profile into tiles; `left` mirrors it. Partial tiles become shapes.
Family cut(const std::string& name, const std::string& kind, Profile profile, double width, double height, bool left,
           std::vector<Shape>& shapes) {
    Family f;
    f.name = name;
    f.columns = static_cast<int>(width) / kTile;
    f.rows = static_cast<int>(height) / kTile;
    f.grid.assign(static_cast<std::size_t>(f.rows), std::vector<int>(static_cast<std::size_t>(f.columns), 0));
    // Column heights over the whole region: a pixel is solid when the surface passes above any
    // part of it (the profile rises, so its highest point over a column is at the column's right).
    std::vector<int> h(static_cast<std::size_t>(width));
    for (int x = 0; x < static_cast<int>(width); ++x)
        h[static_cast<std::size_t>(x)] = static_cast<int>(std::ceil(profile(x + 1, width, height) - 1e-9));
    for (int tx = 0; tx < f.columns; ++tx) {
        for (int tb = 0; tb < f.rows; ++tb) {  // tile rows from the bottom
            Shape s;
            s.family = name;
            bool any = false, all = true;
            for (int k = 0; k < kTile; ++k) {
                const int v = std::clamp(h[static_cast<std::size_t>(tx * kTile + k)] - tb * kTile, 0, kTile);
                s.heights[static_cast<std::size_t>(k)] = v;
                any = any || v > 0;
                all = all && v == kTile;
            }
            int id = 0;
            if (all) {
                id = 1;
            } else if (any) {
                s.angle = tile_angle(kind, width, height, tx, tb);
                if (left) {
                    std::reverse(s.heights.begin(), s.heights.end());
                    s.angle = 360 - s.angle;
                }
                shapes.push_back(s);
                id = static_cast<int>(shapes.size());
            }
            const int column = left ? f.columns - 1 - tx : tx;
            f.grid[static_cast<std::size_t>(f.rows - 1 - tb)][static_cast<std::size_t>(column)] = id;
        }
    }
    return f;
}

Family single(const std::string& name, const std::array<int, kTile>& heights, std::vector<Shape>& shapes) {
    Shape s;
    s.family = name;
    s.heights = heights;
    shapes.push_back(s);
    return Family{name, 1, 1, {{static_cast<int>(shapes.size())}}};
}

// "A..B" or "A..B / S": the whole numbers A, A + S, .. B.
std::vector<int> range_of(std::istringstream& in, const std::string& file, int line) {
    std::string text;
    in >> text;
    const auto dots = text.find("..");
    int step = 1;
    std::string slash;
    const auto mark = in.tellg();
    if (in >> slash && slash == "/") {
        in >> step;
    } else {
        in.clear();
        in.seekg(mark);
    }
    try {
        const int a = std::stoi(text.substr(0, dots));
        const int b = dots == std::string::npos ? a : std::stoi(text.substr(dots + 2));
        std::vector<int> values;
        for (int v = a; v <= b && step > 0; v += step) values.push_back(v);
        if (values.empty()) fail(file, line, "empty range " + text);
        return values;
    } catch (const std::logic_error&) {  // not a number, or out of range
        fail(file, line, "bad range " + text);
    }
}

bool side_of(std::istringstream& in, const std::string& file, int line) {
    std::string side;
    in >> side;
    if (side != "right" && side != "left") fail(file, line, "expected right or left, got '" + side + "'");
    return side == "left";
}

void read_shapes(const std::string& file, std::vector<Shape>& shapes, std::vector<Family>& families) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file + ": cannot be read");
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        std::string kind;
        if (!(words >> kind)) continue;
        std::array<int, kTile> heights{};
        if (kind == "full" || kind == "outside") {
            heights.fill(kTile);
            families.push_back(single(kind, heights, shapes));
        } else if (kind == "step") {
            for (int h : range_of(words, file, line)) {
                if (h < 1 || h > 15) fail(file, line, "a step is 1 to 15 pixels high");
                heights.fill(h);
                families.push_back(single("step " + std::to_string(h), heights, shapes));
            }
        } else if (kind == "wall") {
            const std::vector<int> widths = range_of(words, file, line);
            const bool left = side_of(words, file, line);
            for (int w : widths) {
                if (w < 1 || w > 15) fail(file, line, "a wall is 1 to 15 pixels wide");
                for (int k = 0; k < kTile; ++k)
                    heights[static_cast<std::size_t>(k)] = (left ? k < w : k >= kTile - w) ? kTile : 0;
                families.push_back(single("wall " + std::to_string(w) + (left ? " left" : " right"), heights, shapes));
            }
        } else if (kind == "slope") {
            int run = 0, rise = 0;
            words >> run >> rise;
            const bool left = side_of(words, file, line);
            if (run < kTile || rise < kTile || run % kTile || rise % kTile)
                fail(file, line, "a slope's run and rise are whole tiles");
            families.push_back(cut("slope " + std::to_string(run) + " " + std::to_string(rise) + (left ? " left" : " right"),
                                   "slope", straight, run, rise, left, shapes));
        } else if (kind == "arc") {
            std::string curve;
            int r = 0;
            words >> curve >> r;
            const bool left = side_of(words, file, line);
            if (curve != "concave" && curve != "convex") fail(file, line, "an arc is concave or convex");
            if (r < kTile || r % kTile) fail(file, line, "an arc's radius is whole tiles");
            families.push_back(cut("arc " + curve + " " + std::to_string(r) + (left ? " left" : " right"), curve,
                                   curve == "concave" ? concave : convex, r, r, left, shapes));
        } else {
            fail(file, line, "unknown shape kind '" + kind + "'");
        }
    }
    if (static_cast<int>(shapes.size()) != kShapeCount)
        throw std::runtime_error(file + ": makes " + std::to_string(shapes.size()) + " shapes, the set needs " +
                                 std::to_string(kShapeCount));
    if (shapes[kOutsideShape - 1].family != "outside")
        throw std::runtime_error(file + ": shape " + std::to_string(kOutsideShape) + " must be 'outside'");
}

// Row r is as wide as the number of columns solid in it.
std::array<int, kTile> widths_of(const std::array<int, kTile>& heights) {
    std::array<int, kTile> w{};
    for (int r = 0; r < kTile; ++r)
        for (int k = 0; k < kTile; ++k)
            if (heights[static_cast<std::size_t>(k)] >= kTile - r) ++w[static_cast<std::size_t>(r)];
    return w;
}

// The stored angle is (256 - b) x 360 / 256: b = 0 is flat.
std::uint8_t angle_byte(double degrees) {
    const long b = std::lround(256 - degrees * 256 / 360);
    return static_cast<std::uint8_t>(((b % 256) + 256) % 256);
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb hex(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

// The collision picture's look for each tile kind: the body in a 4 px checker.
struct Look {
    Rgb bodyLight, bodyDark;
};
constexpr Look kCollisionLooks[3] = {
    {hex(0xC8C8C8), hex(0xB8B8B8)},  // FullSolid
    {hex(0x3090D0), hex(0x2880C0)},  // TopSolid
    {hex(0xD06828), hex(0xC05820)},  // SideBottomSolid
};
constexpr Rgb kCollisionOutline = hex(0x000000);

// A tile set picture: 16 tiles a row, tile 0 empty, then the three kinds' copies of every shape.
struct TileSet {
    static constexpr int kColumns = 16;
    int count = 1 + 3 * kShapeCount;
    int width = kColumns * kTile, height = (count + kColumns - 1) / kColumns * kTile;
    std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 0);

    void put(int index, int k, int r, std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
        const int ox = (index % kColumns) * kTile, oy = (index / kColumns) * kTile;
        const std::size_t at = static_cast<std::size_t>(((oy + r) * width + ox + k) * 4);
        rgba[at] = red;
        rgba[at + 1] = green;
        rgba[at + 2] = blue;
        rgba[at + 3] = alpha;
    }
    void write(const std::filesystem::path& path) const {
        std::filesystem::create_directories(path.parent_path());
        // Flat-coloured tiles pack smaller unfiltered, and the game decodes them three times faster.
        stbi_write_force_png_filter = 0;
        if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4))
            throw std::runtime_error(path.string() + ": cannot be written");
    }
};

int tile_index(int kind, int shape) { return 1 + kind * kShapeCount + shape - 1; }

// The collision tile set: every shape's solid pixels, its surface row outlined, so a person can
// read the collision of a room at a glance.
void write_collision_tileset(const std::filesystem::path& path, const std::vector<Shape>& shapes) {
    TileSet set;
    for (int kind = 0; kind < 3; ++kind) {
        const Look& look = kCollisionLooks[kind];
        for (int shape = 1; shape <= kShapeCount; ++shape) {
            const Shape& s = shapes[static_cast<std::size_t>(shape - 1)];
            for (int k = 0; k < kTile; ++k) {
                const int h = s.heights[static_cast<std::size_t>(k)];
                for (int r = kTile - h; r < kTile; ++r) {
                    const bool edge = r == kTile - h && h < kTile;  // a column's top
                    const bool checker = ((k / 4) + (r / 4)) % 2 == 0;
                    const Rgb c = edge ? kCollisionOutline : checker ? look.bodyLight : look.bodyDark;
                    set.put(tile_index(kind, shape), k, r, c.r, c.g, c.b, 255);
                }
            }
        }
    }
    set.write(path);
}

// The ground a family's tiles are painted from: the family's region with two tiles of ground
// around it, laid as the stage lays it. Beside the region the ground runs on flat at the height of the
// region's edge column; below it is solid; above it is air, but over a column that fills the
// region where the surface turns upright (a wall, a loop's side) the wall goes on up. The full
// block is the top of flat ground; the outside block is rock all through, with no surface. A
// `thin` ground is one tile deep under the region, with air below that (a roof over a loop).
terrain::Mask family_ground(const Family& f, const std::vector<Shape>& shapes, bool thin) {
    const int width = f.columns * kTile, height = f.rows * kTile, pad = kPad;
    std::vector<int> columnHeight(static_cast<std::size_t>(width), 0);  // solid pixels from the bottom
    for (int x = 0; x < width; ++x) {
        for (int row = f.rows - 1; row >= 0; --row) {
            const int id = f.grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(x / kTile)];
            const auto& heights = shapes[static_cast<std::size_t>(std::max(id, 1) - 1)].heights;
            const int h = id == 0 ? 0 : id == 1 ? kTile : heights[static_cast<std::size_t>(x % kTile)];
            columnHeight[static_cast<std::size_t>(x)] += h;
            if (h < kTile) break;
        }
    }
    const bool rock = f.name == "outside";
    const bool wallGoesUp = f.name.starts_with("wall") || f.name.starts_with("arc concave");
    terrain::Mask m(width + 2 * pad, height + 2 * pad);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const int rx = std::clamp(x - pad, 0, width - 1), ry = y - pad;
            const int h = columnHeight[static_cast<std::size_t>(rx)];
            bool solid = ry >= height || (ry >= 0 && height - ry <= h);
            if (ry < 0) solid = wallGoesUp && h == height;
            if (thin && ry >= height + kTile) solid = false;
            m.set(x, y, solid || rock);
        }
    }
    return m;
}

constexpr terrain::Material kMaterials[3] = {terrain::Material::Earth, terrain::Material::Plank,
                                              terrain::Material::Stone};

using TileArt = std::array<terrain::Rgba, kTile * kTile>;

// The cell at (column, row) of a painted region whose pad is kPad.
TileArt cell_of(const std::vector<terrain::Rgba>& art, int width, int column, int row) {
    TileArt t;
    for (int r = 0; r < kTile; ++r)
        for (int k = 0; k < kTile; ++k)
            t[static_cast<std::size_t>(r * kTile + k)] =
                art[static_cast<std::size_t>((kPad + row * kTile + r) * width + kPad + column * kTile + k)];
    return t;
}

terrain::Mask flipped(const terrain::Mask& m) {
    terrain::Mask out(m.width, m.height);
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) out.set(x, y, m.at(x, m.height - 1 - y));
    return out;
}

// The terrain tile set as it is painted: the collision set's tiles at their own indices, then the
// finishing tiles the stage's picture layer is laid with, each picture kept once.
class TerrainSet {
public:
    TerrainSet() : tiles_(static_cast<std::size_t>(1 + 3 * kShapeCount)) {}
    void set(int index, const TileArt& art) { tiles_[static_cast<std::size_t>(index)] = art; }
    const TileArt& at(int index) const { return tiles_[static_cast<std::size_t>(index)]; }
    // From here on a picture already in the set is not added again.
    void seal() {
        for (std::size_t i = 0; i < tiles_.size(); ++i) known_.emplace(key(tiles_[i]), static_cast<int>(i));
    }
    int add(const TileArt& art) {
        const auto [it, added] = known_.emplace(key(art), static_cast<int>(tiles_.size()));
        if (added) tiles_.push_back(art);
        return it->second;
    }
    int count() const { return static_cast<int>(tiles_.size()); }

    void write(const std::filesystem::path& path) const {
        TileSet picture;
        picture.count = count();
        picture.height = (picture.count + TileSet::kColumns - 1) / TileSet::kColumns * kTile;
        picture.rgba.assign(static_cast<std::size_t>(picture.width * picture.height * 4), 0);
        for (int i = 0; i < count(); ++i)
            for (int r = 0; r < kTile; ++r)
                for (int k = 0; k < kTile; ++k) {
                    const terrain::Rgba c = at(i)[static_cast<std::size_t>(r * kTile + k)];
                    picture.put(i, k, r, c.r, c.g, c.b, c.a);
                }
        picture.write(path);
    }

private:
    static std::string key(const TileArt& art) {
        return std::string(reinterpret_cast<const char*>(art.data()), sizeof art);
    }
    std::vector<TileArt> tiles_;
    std::map<std::string, int> known_;
};

// One family painted upright and flipped (a ceiling, a loop's top), each in every kind's
// material with its texture the right way up. Upright, a family's shapes are the collision set's
// own tiles; the rest goes to the set as finishing tiles.
struct PaintedFamily {
    const Family* family;
    std::array<std::array<std::array<std::vector<terrain::Rgba>, 3>, 2>, 2> art;  // [thin][flipped][kind]
    std::vector<terrain::Mask> ground;  // [thin], upright
    int width;
};

PaintedFamily paint_family(const Family& f, const std::vector<Shape>& shapes) {
    PaintedFamily p{&f, {}, {}, f.columns * kTile + 2 * kPad};
    for (int thin = 0; thin < 2; ++thin) {
        p.ground.push_back(family_ground(f, shapes, thin));
        const terrain::Mask& upright = p.ground.back();
        for (int flip = 0; flip < 2; ++flip) {
            const terrain::Survey survey(flip ? flipped(upright) : upright);
            for (int kind = 0; kind < 3; ++kind)
                p.art[static_cast<std::size_t>(thin)][static_cast<std::size_t>(flip)][static_cast<std::size_t>(kind)] =
                    terrain::paint(survey, kMaterials[kind]);
        }
    }
    return p;
}

// Whether the upright ground's cell at (column, row) of the region is all air, or all solid.
bool cell_is(const terrain::Mask& ground, int column, int row, bool solid) {
    for (int r = 0; r < kTile; ++r)
        for (int k = 0; k < kTile; ++k) {
            const int x = kPad + column * kTile + k, y = kPad + row * kTile + r;
            const bool s = x < 0 || y < 0 || x >= ground.width || y >= ground.height || ground.at(x, y);
            if (s != solid) return false;
        }
    return true;
}

// The sides of the cell open to the air in the ground (bits as full_cell's).
int open_sides(const terrain::Mask& ground, int column, int row) {
    return (cell_is(ground, column, row - 1, false) ? 1 : 0) | (cell_is(ground, column, row + 1, false) ? 2 : 0) |
           (cell_is(ground, column - 1, row, false) ? 4 : 0) | (cell_is(ground, column + 1, row, false) ? 8 : 0);
}

// The same sides seen upside down.
int flipped_sides(int open) { return (open & ~3) | (open & 1) << 1 | (open & 2) >> 1; }

// The region's cell at (column, row), rows counted upright (row f.rows is the ground below).
TileArt family_cell(const PaintedFamily& p, int thin, int flip, int kind, int column, int row) {
    const int drawnRow = flip ? p.family->rows - 1 - row : row;
    const auto& art = p.art[static_cast<std::size_t>(thin)][static_cast<std::size_t>(flip)];
    return cell_of(art[static_cast<std::size_t>(kind)], p.width, column, drawnRow);
}

// A full cell painted with air on the sides `open` names (bits: 1 above, 2 below, 4 left, 8
// right); a corner cell is air unless both cells beside it are ground.
TileArt full_cell(int open, int kind) {
    terrain::Mask m(3 * kTile, 3 * kTile);
    const auto ground = [&](int cx, int cy) {
        const bool up = cy == 0 && (open & 1), down = cy == 2 && (open & 2);
        const bool left = cx == 0 && (open & 4), right = cx == 2 && (open & 8);
        if (cx != 1 && cy != 1) return !(up || down) && !(left || right);
        return !(up || down || left || right);
    };
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) m.set(x, y, ground(x / kTile, y / kTile));
    const std::vector<terrain::Rgba> art = terrain::paint(terrain::Survey(m), kMaterials[kind]);
    TileArt t;
    for (int r = 0; r < kTile; ++r)
        for (int k = 0; k < kTile; ++k) {
            const int x = kTile + k, y = kTile + r;  // the middle cell
            t[static_cast<std::size_t>(r * kTile + k)] = art[static_cast<std::size_t>(y * m.width + x)];
        }
    return t;
}

TileArt art_of(const std::vector<terrain::Rgba>& pixels) {
    TileArt t;
    std::copy(pixels.begin(), pixels.end(), t.begin());
    return t;
}

// `front` with `back` showing where it is clear.
TileArt over(const TileArt& front, const TileArt& back) {
    TileArt t;
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = front[i].a ? front[i] : back[i];
    return t;
}

// The gaps' hollows, a tile a row from the top, and the plank decks of a crossing laid over a
// chasm's top row, the chasm showing between their braces (a crossing spans its gap at the
// ground's height, each deck open to the air above and below).
void add_hollows(TerrainSet& set, nlohmann::json& out) {
    constexpr int kPlank = 1, kOpenAboveAndBelow = 3;
    const std::pair<const char*, terrain::Hollow> hollows[] = {{"chasm", terrain::Hollow::Chasm},
                                                               {"bog", terrain::Hollow::Bog}};
    for (const auto& [name, hollow] : hollows)
        for (int row = 0; row < terrain::kHollowRows; ++row)
            out["hollows"][name].push_back(set.add(art_of(terrain::hollow(hollow, row))));
    const TileArt rim = art_of(terrain::hollow(terrain::Hollow::Chasm, 0));
    for (int open = 0; open < 16; ++open) {
        if ((open & kOpenAboveAndBelow) != kOpenAboveAndBelow) continue;
        const int deck = out["faces"][kPlank][static_cast<std::size_t>(open)];
        out["decks"][std::to_string(deck)] = set.add(over(set.at(deck), rim));
    }
}

// The terrain tile set, and what the stage layout needs to lay its picture layer with it:
//   "count"     the tiles in the set
//   "faces"     by kind, by the sides of a full cell open to the air (bits as full_cell's): its tile
//   "flipped"   by a FullSolid shape's tile index: the tile of that shape flipped, its texture
//               upright (planks and stone are drawn flipped as they are)
//   "finish"    by family: the FullSolid cells its surface's band reaches, [row, column, kind, open
//               sides, tile, flipped tile], rows from the family's top and columns from its left
//               (row `rows` is the row below it, columns -1 and `columns` those beside it); a
//               finishing tile fits a cell whose sides open to the air are these, seen upright
//   "hollows"   "chasm" and "bog": the tiles of a deadly gap's inside, a row at a time from its top
//               (the last for every row below)
//   "decks"     by a plank face's tile open above and below, that deck over the chasm's top row
nlohmann::json write_terrain_tileset(const std::filesystem::path& path, const std::vector<Shape>& shapes,
                                     const std::vector<Family>& families) {
    TerrainSet set;
    std::vector<PaintedFamily> painted;
    for (const Family& f : families) {
        painted.push_back(paint_family(f, shapes));
        for (int row = 0; row < f.rows; ++row)
            for (int column = 0; column < f.columns; ++column) {
                const int shape = f.grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (shape == 0 || (shape == 1 && f.name != "full")) continue;
                for (int kind = 0; kind < 3; ++kind)
                    set.set(tile_index(kind, shape), family_cell(painted.back(), 0, 0, kind, column, row));
            }
    }
    set.seal();
    nlohmann::json out;
    for (int kind = 0; kind < 3; ++kind)
        for (int open = 0; open < 16; ++open) out["faces"][kind].push_back(set.add(full_cell(open, kind)));
    add_hollows(set, out);
    for (const PaintedFamily& p : painted) {
        const Family& f = *p.family;
        for (int row = 0; row < f.rows; ++row)
            for (int column = 0; column < f.columns; ++column) {
                const int shape = f.grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (shape == 0 || (shape == 1 && f.name != "full")) continue;
                const int flip = set.add(family_cell(p, 0, 1, kFullSolid, column, row));
                out["flipped"][std::to_string(tile_index(kFullSolid, shape))] = flip;
            }
        // The full cells the surface's band reaches: those under the curve, the row below and the
        // columns either side, each as it is where the ground goes on and where air lies a tile on.
        for (int row = 0; row <= f.rows; ++row)
            for (int column = -1; column <= f.columns; ++column) {
                const bool inside = row < f.rows && column >= 0 && column < f.columns;
                if (inside && f.grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != 1) continue;
                if (inside && f.name == "full") continue;
                for (int thin = 0; thin < 2; ++thin) {
                    const terrain::Mask& ground = p.ground[static_cast<std::size_t>(thin)];
                    if (!cell_is(ground, column, row, true)) continue;
                    const int open = open_sides(ground, column, row);
                    if (thin && open == open_sides(p.ground[0], column, row)) continue;  // the same cell again
                    const int upright = set.add(family_cell(p, thin, 0, kFullSolid, column, row));
                    const int flip = set.add(family_cell(p, thin, 1, kFullSolid, column, row));
                    const auto& faces = out["faces"][kFullSolid];
                    if (upright != faces[open] || flip != faces[flipped_sides(open)])
                        out["finish"][f.name].push_back({row, column, kFullSolid, open, upright, flip});
                }
            }
    }
    out["count"] = set.count();
    set.write(path);
    return out;
}

void write_catalog(const std::filesystem::path& path, const std::vector<Shape>& shapes,
                   const std::vector<Family>& families, const nlohmann::json& terrain) {
    nlohmann::json out;
    out["terrain"] = terrain;
    out["shapeCount"] = kShapeCount;
    for (const Family& f : families) out["families"][f.name] = {{"columns", f.columns}, {"rows", f.rows}, {"grid", f.grid}};
    for (const Shape& s : shapes) out["heights"].push_back(s.heights);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path);
    file << out.dump(1) << "\n";
    if (!file) throw std::runtime_error(path.string() + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: collision_tiles SHAPES DATA_DIR SUFFIX CATALOG\n";
        return 2;
    }
    try {
        const std::filesystem::path dataDir = argv[2];
        const std::string suffix = argv[3];
        std::string lower = suffix;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

        std::vector<Shape> shapes;
        std::vector<Family> families;
        read_shapes(argv[1], shapes, families);

        // Record 0 is the empty shape: all zeros (its angle byte is never read).
        std::vector<std::uint8_t> angles(1, 0), heights(kTile, 0), widths(kTile, 0);
        for (const Shape& s : shapes) {
            const bool flat = std::all_of(s.heights.begin(), s.heights.end(),
                                          [&](int h) { return h == 0 || h == kTile; }) ||
                              std::all_of(s.heights.begin(), s.heights.end(), [&](int h) { return h == s.heights[0]; });
            angles.push_back(flat ? 0 : angle_byte(s.angle));
            for (int h : s.heights) heights.push_back(static_cast<std::uint8_t>(h));
            for (int w : widths_of(s.heights)) widths.push_back(static_cast<std::uint8_t>(w));
        }
        write_file(dataDir / "tiledata" / ("anglemap" + suffix + ".bin"), angles);
        write_file(dataDir / "tiledata" / ("heightmap" + suffix + ".bin"), heights);
        write_file(dataDir / "tiledata" / ("widthmap" + suffix + ".bin"), widths);
        write_collision_tileset(dataDir / "tilesets" / (lower + "_collision.png"), shapes);
        const nlohmann::json terrain =
            write_terrain_tileset(dataDir / "tilesets" / (lower + "_terrain.png"), shapes, families);
        write_catalog(argv[4], shapes, families, terrain);
    } catch (const std::exception& e) {
        std::cerr << "collision_tiles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
