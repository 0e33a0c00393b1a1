// collision_tiles: turns a collision shape list (data/tiles/*.shapes) into the data set the game
// loads and the pictures the stage is built and drawn with.
//
//   collision_tiles SHAPES DATA_DIR SUFFIX CATALOG
//
// writes DATA_DIR/tiledata/{anglemap,heightmap,widthmap}SUFFIX.bin (one record per shape, shape 0
// the empty one), DATA_DIR/tilesets/<suffix>_collision.png (tile 0 empty, then the FullSolid,
// TopSolid and SideBottomSolid copies of the shapes), DATA_DIR/tilesets/<suffix>_terrain.png (the
// same tiles as the stage shows them) and CATALOG, a JSON list of the shape families with the
// shape of every tile they cover, for the stage layout.
//
// Terrain picture colours, the palette key colours the stage's ground is painted with (#RRGGBB):
//   grass        #30B030 light, #187818 dark     (the surface band of FullSolid ground)
//   earth        #B07038 light, #804C24 dark     (FullSolid ground below the grass)
//   plank        #D8A860 light, #98682C dark     (TopSolid platforms)
//   stone        #9898A8 light, #606070 dark     (SideBottomSolid blocks)
//   outline      #281810                         (the surface's edge)
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

namespace {

constexpr int kTile = 16;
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

struct Look;
// How a look colours one pixel of a shape: k its column and r its row in the tile, depth the rows
// below that column's top, surfaced when the column shows the look's surface there.
using Paint = Rgb (*)(const Look& look, int k, int r, int depth, bool surfaced);

// One look for each tile kind: the surface band, the body, an outline along the top, and how they
// are laid on.
struct Look {
    Rgb surfaceLight, surfaceDark, bodyLight, bodyDark, outline;
    int band;       // rows of surface colour under the outline
    bool topFull;   // the full block shows the surface too (the top of flat ground)
    Paint paint;
};

// The collision look: the surface band, then the body in a two-tone checker.
Rgb paint_checker(const Look& look, int k, int r, int depth, bool surfaced) {
    if (depth == 0 && surfaced) return look.outline;
    const bool checker = ((k / 4) + (r / 4)) % 2 == 0;
    if (depth < look.band && surfaced) return checker ? look.surfaceLight : look.surfaceDark;
    return checker ? look.bodyLight : look.bodyDark;
}

// The stage palette's key colours the terrain is painted in (data/sprites/stage_palette.palette),
// so the palette's rows reach the ground too.
namespace key {
constexpr Rgb grass_lit = hex(0xA8E060), grass = hex(0x70C040), grass_dark = hex(0x48902C), grass_deep = hex(0x2C6420);
constexpr Rgb soil_lit = hex(0xD8A060), soil = hex(0xB07840), soil_dark = hex(0x80502C), soil_deep = hex(0x58341C);
constexpr Rgb rock_lit = hex(0xD0C8B8), rock = hex(0xA09888), rock_dark = hex(0x706858), rock_deep = hex(0x48402C);
constexpr Rgb bark = hex(0x7A5030), bark_dark = hex(0x4E3220), thatch_lit = hex(0xF0D080), thatch = hex(0xC8A050);
}  // namespace key

// The earth under the grass, one 16 x 16 pattern that tiles: soil with darker seams, pebbles lit
// from above and a few deep specks. '.' soil, 'l' lit, 'd' dark, 'D' deep.
constexpr const char* kEarth[kTile] = {
    "................", "..d.......ll....", ".........lld....", "....d.....d.....",
    "..............d.", "ll.......d......", "ld..............", "d.....d.........",
    "...........d....", "....ll..........", "...llld.....d...", "....dd..........",
    ".d..........ll..", "......d....lld..", "............d...", "...D............",
};
// How much deeper the grass hangs in each column, for a ragged edge.
constexpr int kGrassHang[kTile] = {0, 1, 2, 1, 0, 0, 1, 3, 2, 1, 0, 1, 2, 0, 1, 2};

// Grass on earth: a dark lip, lit blades, the grass hanging raggedly over a shadow, then earth.
Rgb paint_grass(const Look& look, int k, int r, int depth, bool surfaced) {
    if (surfaced) {
        const int bottom = look.band + kGrassHang[k];
        if (depth == 0) return key::grass_deep;
        if (depth == 1) return key::grass_lit;
        if (depth < bottom) return (k + depth) % 5 == 0 ? key::grass_dark : key::grass;
        if (depth == bottom) return key::grass_dark;
        if (depth == bottom + 1) return key::soil_deep;
    }
    switch (kEarth[r][k]) {
        case 'l': return key::soil_lit;
        case 'd': return key::soil_dark;
        case 'D': return key::soil_deep;
        default: return key::soil;
    }
}

// Planks: boards four rows deep with a lit top, a dark seam under each and staggered joints.
Rgb paint_planks(const Look&, int k, int r, int depth, bool surfaced) {
    if (depth == 0 && surfaced) return key::bark_dark;
    const int board = r / 4, row = r % 4;
    if (row == 3 || (k + board * 5) % 12 == 0) return key::bark_dark;
    if (row == 0) return key::thatch_lit;
    return (k + board * 3) % 7 == 0 ? key::bark : key::thatch;
}

// Stone: blocks eight wide and four deep in courses offset by half a block, lit on their top
// and left, shaded on their bottom.
Rgb paint_stone(const Look&, int k, int r, int depth, bool surfaced) {
    if (depth == 0 && surfaced) return key::rock_deep;
    const int course = r / 4, row = r % 4, col = (k + (course % 2) * 4) % 8;
    if (row == 3 || col == 7) return key::rock_deep;
    if (row == 0 || col == 0) return key::rock_lit;
    return row == 2 ? key::rock_dark : key::rock;
}

constexpr Look kCollisionLooks[3] = {
    {hex(0xF0F0F0), hex(0xF0F0F0), hex(0xC8C8C8), hex(0xB8B8B8), hex(0x000000), 1, false, paint_checker},  // FullSolid
    {hex(0x60D0FF), hex(0x60D0FF), hex(0x3090D0), hex(0x2880C0), hex(0x000000), 1, false, paint_checker},  // TopSolid
    {hex(0xFFA060), hex(0xFFA060), hex(0xD06828), hex(0xC05820), hex(0x000000), 1, false, paint_checker},  // SideBottomSolid
};
// The terrain picks its colours itself; only the grass's band (its shortest hang) is a number here.
constexpr Look kTerrainLooks[3] = {
    {{}, {}, {}, {}, {}, 4, true, paint_grass},   // grass on earth
    {{}, {}, {}, {}, {}, 0, true, paint_planks},  // planks
    {{}, {}, {}, {}, {}, 0, true, paint_stone},   // stone
};

// The tile set: 16 tiles a row, tile 0 empty, then the three copies of every shape.
void write_tileset(const std::filesystem::path& path, const std::vector<Shape>& shapes, const Look (&looks)[3]) {
    const int count = 1 + 3 * kShapeCount;
    const int columns = 16, rows = (count + columns - 1) / columns;
    const int width = columns * kTile, height = rows * kTile;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
    for (int index = 1; index < count; ++index) {
        const int kind = (index - 1) / kShapeCount;
        const Shape& shape = shapes[static_cast<std::size_t>((index - 1) % kShapeCount)];
        const Look& look = looks[kind];
        // The full block carries its look's surface (the top of flat ground); the outside block,
        // also full, is the plain body the ground is filled with.
        const bool topped = look.topFull && (index - 1) % kShapeCount == 0;
        const int ox = (index % columns) * kTile, oy = (index / columns) * kTile;
        for (int k = 0; k < kTile; ++k) {
            const int h = shape.heights[static_cast<std::size_t>(k)];
            for (int r = kTile - h; r < kTile; ++r) {
                const int depth = r - (kTile - h);  // rows below this column's top
                const Rgb c = look.paint(look, k, r, depth, h < kTile || topped);
                const std::size_t at = static_cast<std::size_t>(((oy + r) * width + ox + k) * 4);
                rgba[at] = c.r;
                rgba[at + 1] = c.g;
                rgba[at + 2] = c.b;
                rgba[at + 3] = 255;
            }
        }
    }
    std::filesystem::create_directories(path.parent_path());
    if (!stbi_write_png(path.string().c_str(), width, height, 4, rgba.data(), width * 4))
        throw std::runtime_error(path.string() + ": cannot be written");
}

void write_catalog(const std::filesystem::path& path, const std::vector<Shape>& shapes,
                   const std::vector<Family>& families) {
    nlohmann::json out;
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
        write_tileset(dataDir / "tilesets" / (lower + "_collision.png"), shapes, kCollisionLooks);
        write_tileset(dataDir / "tilesets" / (lower + "_terrain.png"), shapes, kTerrainLooks);
        write_catalog(argv[4], shapes, families);
    } catch (const std::exception& e) {
        std::cerr << "collision_tiles: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
