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

// One look for each tile kind: the surface band, the body (two tones in a checker) and an outline.
struct Look {
    Rgb surfaceLight, surfaceDark, bodyLight, bodyDark, outline;
    int band;       // rows of surface colour under the outline
    bool topFull;   // the full block shows the surface too (the top of flat ground)
};

constexpr Look kCollisionLooks[3] = {
    {hex(0xF0F0F0), hex(0xF0F0F0), hex(0xC8C8C8), hex(0xB8B8B8), hex(0x000000), 1, false},  // FullSolid
    {hex(0x60D0FF), hex(0x60D0FF), hex(0x3090D0), hex(0x2880C0), hex(0x000000), 1, false},  // TopSolid
    {hex(0xFFA060), hex(0xFFA060), hex(0xD06828), hex(0xC05820), hex(0x000000), 1, false},  // SideBottomSolid
};
constexpr Look kTerrainLooks[3] = {
    {hex(0x30B030), hex(0x187818), hex(0xB07038), hex(0x804C24), hex(0x281810), 4, true},  // grass on earth
    {hex(0xD8A860), hex(0x98682C), hex(0xD8A860), hex(0x98682C), hex(0x281810), 2, true},  // planks
    {hex(0x9898A8), hex(0x606070), hex(0x9898A8), hex(0x606070), hex(0x281810), 1, true},  // stone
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
                const bool edge = depth == 0 && (h < kTile || topped);
                const bool checker = ((k / 4) + (r / 4)) % 2 == 0;
                Rgb c = depth < look.band && (h < kTile || topped) ? (checker ? look.surfaceLight : look.surfaceDark)
                                                       : (checker ? look.bodyLight : look.bodyDark);
                if (edge) c = look.outline;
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
