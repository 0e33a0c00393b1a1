// stage_picture: draws a room's collision layer with the collision tile set, for a person to look
// at the layout.
//
//   stage_picture ROOM.tmj COLLISION_TILESET.png OUT.png
//
// The picture covers the room's full width and the rows from a little above its highest tile to
// its bottom (the sky above the terrain is left out). FullSolid tiles are grey, TopSolid blue and
// SideBottomSolid orange; the room's placed objects are marked with a red cross.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "runner/layer_data.h"

namespace {

// Tile edge in pixels, used both for cutting the tile set and for laying out the output, so the
// two are drawn at one scale.
constexpr int kTile = 16;
// A cell's number carries flip flags in its top bits and the tile number below them. The mask
// drops the top four bits, so a cell must be masked before it is tested for emptiness or used as
// an index: 0x80000103 is tile 0x103, mirrored.
constexpr std::uint32_t kMirror = 0x80000000u, kFlip = 0x40000000u, kGidMask = 0x0FFFFFFFu;

// Pixels lie row by row without padding, four bytes each. at() checks no bounds, so callers must
// clip first.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint8_t* at(int x, int y) { return &rgba[static_cast<std::size_t>((y * width + x) * 4)]; }
};

Picture load(const std::string& file) {
    Picture p;
    int n = 0;
    // Asking for 4 channels makes stb expand every picture to RGBA, which at() relies on; n only
    // receives the file's own channel count. The pixels are copied so that stb's buffer can be
    // freed here.
    unsigned char* px = stbi_load(file.c_str(), &p.width, &p.height, &n, 4);
    if (!px) throw std::runtime_error(file + ": cannot be read as a PNG picture");
    p.rgba.assign(px, px + static_cast<std::size_t>(p.width * p.height * 4));
    stbi_image_free(px);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: stage_picture ROOM.tmj COLLISION_TILESET.png OUT.png\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string(argv[1]) + ": cannot be read");
        const nlohmann::json room = nlohmann::json::parse(in);
        Picture tiles = load(argv[2]);
        // One whole tile at least keeps tilesetColumns above zero, and the drawing loop divides by
        // it.
        if (tiles.width < kTile || tiles.height < kTile)
            throw std::runtime_error(std::string(argv[2]) + ": is smaller than one tile");
        const int columns = room.at("width"), rows = room.at("height");
        if (columns <= 0 || rows <= 0) throw std::runtime_error(std::string(argv[1]) + ": has no cells");
        // Tile numbers in the room count from the tile set's firstgid. If several sources contain
        // "collision" the last one wins, and if none does, 1 stands.
        std::uint32_t firstgid = 1;
        for (const auto& t : room.at("tilesets"))
            if (t.value("source", "").find("collision") != std::string::npos) firstgid = t.at("firstgid");

        const nlohmann::json* layer = nullptr;
        for (const auto& l : room.at("layers"))
            if (l.value("name", "") == "CollisionLayerA") layer = &l;
        if (!layer) throw std::runtime_error(std::string(argv[1]) + ": has no layer CollisionLayerA");
        std::vector<std::uint32_t> cells;
        try {
            // The sides are widened before multiplying so that the cell count cannot overflow int.
            cells = qm::decode_layer_data(*layer, static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
        } catch (const qm::LayerDataError& e) {
            throw std::runtime_error(std::string(argv[1]) + ": CollisionLayerA " + e.what());
        }

        // Starting at rows means "no tile found"; the outer loop stops after the first row that
        // holds one.
        int top = rows;
        for (int r = 0; r < rows && top == rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (cells[static_cast<std::size_t>(r * columns + c)] & kGidMask) top = r;
        // Leaves eight rows of sky, clamped to the room. With 30 rows and the highest tile in row
        // 12, top is 4 and the picture is 26 rows high. An empty layer counts as if its last row
        // were filled, so the height stays positive.
        top = std::max(0, std::min(top, rows - 1) - 8);

        Picture out;
        out.width = columns * kTile;
        out.height = (rows - top) * kTile;
        out.rgba.assign(static_cast<std::size_t>(out.width * out.height * 4), 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                std::uint8_t* p = out.at(x, y);
                // The first pixel row and column of each cell are lighter, which gives a grid
                // wherever no tile covers it.
                const bool grid = x % kTile == 0 || y % kTile == 0;
                p[0] = grid ? 70 : 48;
                p[1] = grid ? 86 : 64;
                p[2] = grid ? 120 : 96;
                p[3] = 255;
            }
        const int tilesetColumns = tiles.width / kTile;
        for (int r = top; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const std::uint32_t gid = cells[static_cast<std::size_t>(r * columns + c)];
                const std::uint32_t g = gid & kGidMask;
                // Empty cells hold 0 and fall out here with tiles of lower-numbered sets; the test
                // also keeps the unsigned subtraction below from wrapping.
                if (g < firstgid) continue;
                const int index = static_cast<int>(g - firstgid);
                const int sx = (index % tilesetColumns) * kTile, sy = (index / tilesetColumns) * kTile;
                // A number past the last full row of the tile set is skipped, so at() never reads
                // beyond its pixels.
                if (sy + kTile > tiles.height) continue;
                for (int y = 0; y < kTile; ++y) {
                    for (int x = 0; x < kTile; ++x) {
                        // Flips are applied to the source position: in a mirrored tile, output x 0
                        // reads column 15.
                        const int fx = (gid & kMirror) ? kTile - 1 - x : x;
                        const int fy = (gid & kFlip) ? kTile - 1 - y : y;
                        const std::uint8_t* s = tiles.at(sx + fx, sy + fy);
                        // Fully transparent pixels leave the background and grid showing; all
                        // others replace it, alpha included, without blending.
                        if (s[3] == 0) continue;
                        std::copy(s, s + 4, out.at(c * kTile + x, (r - top) * kTile + y));
                    }
                }
            }
        }
        for (const auto& l : room.at("layers")) {
            if (l.value("type", "") != "objectgroup") continue;
            for (const auto& o : l.at("objects")) {
                const int ox = static_cast<int>(o.at("x").get<double>());
                // Objects are placed in room pixels, so the cut sky is taken off: y 200 with top 4
                // lands at 136.
                const int oy = static_cast<int>(o.at("y").get<double>()) - top * kTile;
                for (int d = -4; d <= 4; ++d) {
                    // Each step paints one pixel of the level arm and one of the upright arm, nine
                    // pixels each. Clipping is per pixel, so a cross at the edge is drawn in part.
                    for (const auto& [x, y] : {std::pair{ox + d, oy}, std::pair{ox, oy + d}}) {
                        if (x < 0 || y < 0 || x >= out.width || y >= out.height) continue;
                        std::uint8_t* p = out.at(x, y);
                        p[0] = 255;
                        p[1] = 32;
                        p[2] = 32;
                    }
                }
            }
        }
        if (!stbi_write_png(argv[3], out.width, out.height, 4, out.rgba.data(), out.width * 4))
            throw std::runtime_error(std::string(argv[3]) + ": cannot be written");
    } catch (const nlohmann::json::exception& e) {
        // The room is the only JSON read: a damaged one is named.
        std::cerr << "stage_picture: " << argv[1] << ": " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "stage_picture: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
