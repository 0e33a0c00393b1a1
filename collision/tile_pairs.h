// Paired terrain sensors and the point test.
//
// A paired sensor runs two sensors that look the same way from two points a little apart (the
// player's two feet, say) and keeps the nearer surface. Given the caller's current angle, a surface
// that turns away from it by more than 45 degrees hands on the current angle snapped to the nearest
// quarter turn instead of its own (with PennikFloorCollision).
#pragma once

#include "collision/tile_sensors.h"

namespace qm {

// angle: the caller's current surface angle, or noone for no snapping.
SensorResult tile_find_2v(const SensorContext& context, Real x1, Real y1, Real x2, Real y2, bool toPositive,
                          Real angle, Real layer);
SensorResult tile_find_2h(const SensorContext& context, Real x1, Real y1, Real x2, Real y2, bool toPositive,
                          Real angle, Real layer);
SensorResult tile_find_2v(Real x1, Real y1, Real x2, Real y2, bool toPositive, Real angle, Real layer);
SensorResult tile_find_2h(Real x1, Real y1, Real x2, Real y2, bool toPositive, Real angle, Real layer);

// Is the pixel inside the solid part of its tile? fullOnly: only FullSolid tiles count. No solidity
// rule applies, and the flip flag puts the solid part at the top of the tile.
bool tile_check(const SensorTerrain& terrain, Real x, Real y, bool fullOnly, Real layer);
bool tile_check(Real x, Real y, bool fullOnly, Real layer);

}  // namespace qm
