// Rooms as the game data holds them: size, tile layers with their tilemaps, and placed instances.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/real.h"

namespace qm {

// A tile's data: its index in the low 19 bits, mirror (drawn reversed left-right) in bit 28, flip
// (drawn upside down) in bit 29. A cell outside the map, or read through an id that names no
// tilemap, reads -1: index 524287 with mirror and flip set.
using TileData = std::int32_t;
inline constexpr TileData kTileIndexMask = 0x7FFFF;
inline constexpr TileData kTileMirrorBit = 1 << 28;
inline constexpr TileData kTileFlipBit = 1 << 29;

constexpr int tile_get_index(TileData t) { return t & kTileIndexMask; }
constexpr bool tile_get_mirror(TileData t) { return (t & kTileMirrorBit) != 0; }
constexpr bool tile_get_flip(TileData t) { return (t & kTileFlipBit) != 0; }
constexpr TileData make_tile(int index, bool mirror, bool flip) {
    return (index & kTileIndexMask) | (mirror ? kTileMirrorBit : 0) | (flip ? kTileFlipBit : 0);
}

struct Tilemap {
    int columns = 0, rows = 0;
    int tileWidth = 16, tileHeight = 16;
    std::vector<TileData> cells;  // row-major

    TileData get(int column, int row) const {
        if (column < 0 || row < 0 || column >= columns || row >= rows) return -1;
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                     static_cast<std::size_t>(column)];
    }
};

struct TileLayer {
    std::string name;
    int depth = 0;
    bool visible = true;
    int tileset = -1;  // index into GameData::tilesets, -1 for none
    Tilemap map;
};

struct PlacedInstance {
    int object = -1;
    std::string objectName;
    Real x = 0, y = 0;
    Real scaleX = 1, scaleY = 1;
    int depth = 0;            // its layer's depth
    int creationCode = -1;    // number of its instance creation code, -1 for none
};

struct RoomData {
    int index = -1;
    std::string name;
    std::string file;
    int width = 0, height = 0;
    int backgroundColour = 0;  // runner colour (red in the low byte)
    std::vector<TileLayer> tileLayers;
    std::vector<PlacedInstance> instances;  // creation order
};

}  // namespace qm
