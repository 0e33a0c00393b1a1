// Terrain sensors over the tile collision tables.
//
// A sensor reads the tile under its point and at most one more: one tile further on when the first
// is empty or not solid for it, or one tile back when the first is full (the surface may lie in
// the tile before). The vertical and the horizontal sensor are one algorithm with the axes
// exchanged.
#include "collision/tile_sensors.h"

#include <cmath>

#include "collision/tile_tables.h"

namespace qm {

namespace {

constexpr int kFullHeight = TileSize;
constexpr Real kFlatAngle = 360;

// A row the table lacks (its file was missing or short) reads like a record past the file's end.
int column_value(const std::vector<TileColumns>& table, int shape, int k) {
    if (shape < 0 || static_cast<std::size_t>(shape) >= table.size() || k < 0 || k >= TileSize) return 0;
    return table[static_cast<std::size_t>(shape)][static_cast<std::size_t>(k)];
}

// The empty tile counts with FullSolid: it is never passed over.
TileKind solidity_kind(int index, int count) {
    if (index <= count) return FullSolid;
    if (index <= 2 * count) return TopSolid;
    return SideBottomSolid;
}

int height_of(int x, TileData data, int index, int count) {
    if (count == 0) return 0;
    const int column = tile_get_mirror(data) ? 15 - (x % TileSize) : x % TileSize;
    return column_value(global.TileHeights, shape_id(index, count), column);
}

int width_of(int y, TileData data, int index, int count) {
    if (count == 0) return 0;
    const int row = tile_get_flip(data) ? 15 - (y % TileSize) : y % TileSize;
    return column_value(global.TileWidths, shape_id(index, count), row);
}

Real angle_of(int index, int count) {
    if (count == 0) return 0;
    const int shape = shape_id(index, count);
    if (shape == 0) return noone;
    if (static_cast<std::size_t>(shape) >= global.TileAngle.size()) return 0;
    return global.TileAngle[static_cast<std::size_t>(shape)];
}

// The Player in the air obeys the same rules as every other object.
bool follows_object_rules(const SensorCaller& caller) { return !caller.isPlayer || !caller.grounded; }

bool ignore_v(int index, bool toPositive, const SensorCaller& caller, int count) {
    switch (solidity_kind(index, count)) {
        case EmptyTile:
        case FullSolid:
            return false;
        case TopSolid:
            // Solid only for the sensor that points toward the floor side.
            if (follows_object_rules(caller)) return !toPositive;
            switch (caller.floorMode) {
                case Floor: return !toPositive;
                case Ceiling: return toPositive;
                case RightWall:
                case LeftWall: return true;
                default: return false;
            }
        case SideBottomSolid:
            // Never solid looking down; the grounded Player off the floor passes through it.
            if (follows_object_rules(caller) || caller.floorMode == Floor) return toPositive;
            return true;
    }
    return false;
}

bool ignore_h(int index, bool toPositive, const SensorCaller& caller, int count) {
    switch (solidity_kind(index, count)) {
        case EmptyTile:
        case FullSolid:
            return false;
        case TopSolid:
            if (follows_object_rules(caller)) return true;
            switch (caller.floorMode) {
                case RightWall: return !toPositive;
                case LeftWall: return toPositive;
                case Floor:
                case Ceiling: return true;
                default: return false;
            }
        case SideBottomSolid:
            return !follows_object_rules(caller) && caller.floorMode != Floor;
    }
    return false;
}

enum class Axis { Vertical, Horizontal };

struct Cell {
    TileData data;
    int index;
    int h;
    bool ignored;
};

template <Axis axis>
Cell read_cell(const Tilemap* map, int along, int across, bool toPositive, const SensorCaller& caller,
               int count) {
    Cell c{};
    if constexpr (axis == Axis::Vertical) {
        c.data = cell_at(map, across / TileSize, along / TileSize);
        c.index = tile_get_index(c.data);
        c.h = height_of(across, c.data, c.index, count);
        c.ignored = ignore_v(c.index, toPositive, caller, count);
    } else {
        c.data = cell_at(map, along / TileSize, across / TileSize);
        c.index = tile_get_index(c.data);
        c.h = width_of(across, c.data, c.index, count);
        c.ignored = ignore_h(c.index, toPositive, caller, count);
    }
    return c;
}

template <Axis axis>
SensorResult tile_find(const SensorContext& context, Real x, Real y, bool toPositive, Real layer) {
    const SensorTerrain& terrain = context.terrain;
    double px = std::floor(x.value());
    double py = std::floor(y.value());
    // Other objects probe downward from one pixel up and one pixel left of their point.
    if (toPositive && !context.caller.isPlayer) {
        px -= 1;
        py -= 1;
    }
    const int count = shape_count();
    if (count == 0) return SensorMiss;
    // The room's right and bottom edges still count as inside (a point that is no number does not).
    if (!(px >= 0 && py >= 0 && px <= terrain.roomWidth && py <= terrain.roomHeight)) return SensorMiss;

    const Tilemap* map = layer_map(terrain, layer);
    const int along = static_cast<int>(axis == Axis::Vertical ? py : px);
    const int across = static_cast<int>(axis == Axis::Vertical ? px : py);
    const int dir = toPositive ? 1 : -1;

    int offset = 0;
    Cell cell = read_cell<axis>(map, along, across, toPositive, context.caller, count);
    if (cell.h == 0 || cell.ignored) {
        offset = TileSize;  // nothing here: look one tile further on
        cell = read_cell<axis>(map, along + offset * dir, across, toPositive, context.caller, count);
    } else if (cell.h == kFullHeight) {
        // A full tile: the surface may lie in the tile before it.
        const Cell back = read_cell<axis>(map, along - TileSize * dir, across, toPositive, context.caller, count);
        if (back.h != 0 && !back.ignored) {
            offset = -TileSize;
            cell = back;
        }
    }
    if (cell.ignored) return SensorMiss;

    const int base = (along + offset * dir) & ~(TileSize - 1);
    if constexpr (axis == Axis::Vertical) {
        if (base >= terrain.roomHeight) return SensorMiss;
    }
    const int distance = toPositive ? base + (TileSize - 1) - cell.h - along : along - (base + cell.h);

    Real angle = angle_of(cell.index, count);
    if (angle == Real(noone)) return {distance, angle};  // no shape: no angle to turn
    if (angle == kFlatAngle) {
        if constexpr (axis == Axis::Vertical) {
            angle = toPositive ? 360 : 180;
        } else {
            angle = toPositive ? 90 : 270;
        }
    } else {
        if (tile_get_flip(cell.data)) angle = angle_mod(540 - angle, 360);
        if (tile_get_mirror(cell.data)) angle = 360 - angle;
    }
    return {distance, angle};
}

}  // namespace

Real tile_get_angle(int index) { return angle_of(index, shape_count()); }

int tile_get_height(int x, TileData data, int index) { return height_of(x, data, index, shape_count()); }

int tile_get_width(int y, TileData data, int index) { return width_of(y, data, index, shape_count()); }

bool tile_ignore_v(int index, bool toPositive, const SensorCaller& caller) {
    return ignore_v(index, toPositive, caller, shape_count());
}

bool tile_ignore_h(int index, bool toPositive, const SensorCaller& caller) {
    return ignore_h(index, toPositive, caller, shape_count());
}

bool tile_ignore_v(int index, bool toPositive) {
    return tile_ignore_v(index, toPositive, sensor_context().caller);
}
bool tile_ignore_h(int index, bool toPositive) {
    return tile_ignore_h(index, toPositive, sensor_context().caller);
}

SensorResult tile_find_v(const SensorContext& context, Real x, Real y, bool toPositive, Real layer) {
    return tile_find<Axis::Vertical>(context, x, y, toPositive, layer);
}
SensorResult tile_find_h(const SensorContext& context, Real x, Real y, bool toPositive, Real layer) {
    return tile_find<Axis::Horizontal>(context, x, y, toPositive, layer);
}
SensorResult tile_find_v(Real x, Real y, bool toPositive, Real layer) {
    return tile_find<Axis::Vertical>(sensor_context(), x, y, toPositive, layer);
}
SensorResult tile_find_h(Real x, Real y, bool toPositive, Real layer) {
    return tile_find<Axis::Horizontal>(sensor_context(), x, y, toPositive, layer);
}

}  // namespace qm
