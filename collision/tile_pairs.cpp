// Paired terrain sensors and the point test.
#include "collision/tile_pairs.h"

#include <cmath>

#include "collision/tile_tables.h"

namespace qm {

namespace {

// The nearer of two results (the first on a tie), its angle snapped to the quarter turn nearest
// the current angle when the surface turns away from it by more than 45 degrees.
SensorResult nearer_of(SensorResult first, SensorResult second, Real angle) {
    SensorResult taken = first.distance > second.distance ? second : first;
    if (angle != Real(noone) && global.PennikFloorCollision) {
        const Real d = abs(angle_mod(angle, 180) - angle_mod(taken.angle, 180));
        if (d > 45 && d < 135) {
            taken.angle = mod(round(angle / 90), 4) * 90;
            if (!truthy(taken.angle)) taken.angle = 360;
        }
    }
    return taken;
}

}  // namespace

SensorResult tile_find_2v(const SensorContext& context, Real x1, Real y1, Real x2, Real y2, bool toPositive,
                          Real angle, Real layer) {
    const SensorResult first = tile_find_v(context, x1, y1, toPositive, layer);
    const SensorResult second = tile_find_v(context, x2, y2, toPositive, layer);
    return nearer_of(first, second, angle);
}

SensorResult tile_find_2h(const SensorContext& context, Real x1, Real y1, Real x2, Real y2, bool toPositive,
                          Real angle, Real layer) {
    const SensorResult first = tile_find_h(context, x1, y1, toPositive, layer);
    const SensorResult second = tile_find_h(context, x2, y2, toPositive, layer);
    return nearer_of(first, second, angle);
}

SensorResult tile_find_2v(Real x1, Real y1, Real x2, Real y2, bool toPositive, Real angle, Real layer) {
    return tile_find_2v(sensor_context(), x1, y1, x2, y2, toPositive, angle, layer);
}

SensorResult tile_find_2h(Real x1, Real y1, Real x2, Real y2, bool toPositive, Real angle, Real layer) {
    return tile_find_2h(sensor_context(), x1, y1, x2, y2, toPositive, angle, layer);
}

bool tile_check(const SensorTerrain& terrain, Real x, Real y, bool fullOnly, Real layer) {
    const double px = std::floor(x.value());
    const double py = std::floor(y.value());
    const int count = shape_count();
    if (count == 0) return false;
    // Strict on all four sides: the room's first column and row count as outside.
    if (!(px > 0 && py > 0 && px < terrain.roomWidth && py < terrain.roomHeight)) return false;

    const int ix = static_cast<int>(px);
    const int iy = static_cast<int>(py);
    const TileData data = cell_at(layer_map(terrain, layer), ix / TileSize, iy / TileSize);
    const int index = tile_get_index(data);
    if (fullOnly && index > count) return false;
    const int h = tile_get_height(ix, data, index);
    const int row = iy % TileSize;
    return tile_get_flip(data) ? row < h : (TileSize - 1 - row) < h;
}

bool tile_check(Real x, Real y, bool fullOnly, Real layer) {
    return tile_check(sensor_context().terrain, x, y, fullOnly, layer);
}

}  // namespace qm
