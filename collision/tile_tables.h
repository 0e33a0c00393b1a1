// The room's tile collision tables as the sensors and the point test read them.
#pragma once

#include "collision/tile_sensors.h"
#include "framework/globals.h"

namespace qm {

// The number of shapes of the room's data set; 0 when the room has no tile collision. A data set
// without shapes counts as none: its shape ids could not be computed.
inline int shape_count() {
    if (!global.TileData) return 0;
    const int count = to_int(global.TileData->ShapeCount);
    return count > 0 ? count : 0;
}

// The table row of a tile index: its three copies (and every index above them) share one shape.
inline int shape_id(int index, int count) { return index <= count ? index : ((index - 1) % count) + 1; }

// The collision tilemap of a layer; null (every cell reads -1) for a layer that is neither A nor B.
inline const Tilemap* layer_map(const SensorTerrain& terrain, Real layer) {
    const int l = to_int(layer);
    return (l == LayerA || l == LayerB) ? terrain.layers[static_cast<std::size_t>(l)] : nullptr;
}

// `mod` for the angles the sensors turn: the same value as the general remainder, without its cost
// for dividends within one turn either side of the divisor's range.
inline Real angle_mod(Real a, double b) {
    const double v = a.value();
    if (v > -b && v < b) return v;
    if (v >= b && v < 2 * b) return v - b;  // exact: b <= v < 2b
    return mod(a, b);
}

inline TileData cell_at(const Tilemap* map, int column, int row) {
    return map ? map->get(column, row) : TileData{-1};
}

}  // namespace qm
