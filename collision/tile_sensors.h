// Terrain sensors: how far is the solid surface from a pixel, looking along one axis in one
// direction on one collision layer, and what is its angle.
//
// The sensors read the tile tables of the current room (global.TileData, TileLayers, TileAngle,
// TileHeights, TileWidths), the collision tilemaps, the room size and, for the solidity rules, who
// is asking. They keep no state and allocate nothing: they are called dozens of times a frame.
//
// Two forms of every sensor: the script form asks the runner for the room and the calling
// instance; the form with a SensorContext takes them from the caller (tests and benchmarks build
// one by hand, the script form builds one per call).
#pragma once

#include <array>

#include "collision/tile_data.h"
#include "player/player.h"  // FloorMode, CollisionLayer
#include "runner/real.h"
#include "runner/room.h"

namespace qm {

// The result of every terrain sensor. distance: pixels to move along the sensor's direction to
// stand on the last free pixel in front of the surface (negative: the point is inside solid
// ground). angle: the surface angle in degrees, or noone when the tile found has no shape.
struct SensorResult {
    Real distance;
    Real angle;
};

// A sensor sees at most this far; a found surface always lies in -SensorReach .. SensorReach - 1.
inline constexpr int SensorReach = 32;
// Nothing usable was found.
inline constexpr SensorResult SensorMiss{SensorReach, noone};

// Who is asking: the solidity rules treat the Player apart, by whether it stands on a surface and
// on which side its floor lies.
struct SensorCaller {
    bool isPlayer = false;   // the calling instance is the Player
    bool grounded = false;   // Player.Grounded
    int floorMode = Floor;   // Player.CollisionMode[0]
};

// The room as the sensors see it.
struct SensorTerrain {
    std::array<const Tilemap*, 2> layers{nullptr, nullptr};  // by CollisionLayer; null: no tilemap
    int roomWidth = 0;
    int roomHeight = 0;
};

struct SensorContext {
    SensorTerrain terrain;
    SensorCaller caller;
};

// The current room's terrain and the calling instance, from the runner.
SensorContext sensor_context();

// --- shape lookups ---------------------------------------------------------------------------
// The shape's stored angle, or noone for the empty shape.
Real tile_get_angle(int index);
// Height (0 .. 16) of the shape's pixel column under x; the mirror flag reverses the columns.
int tile_get_height(int x, TileData data, int index);
// Width (0 .. 16) of the shape's pixel row under y; the flip flag reverses the rows.
int tile_get_width(int y, TileData data, int index);

// --- solidity rules --------------------------------------------------------------------------
// True when the tile is not solid for this vertical (or horizontal) sensor.
bool tile_ignore_v(int index, bool toPositive, const SensorCaller& caller);
bool tile_ignore_h(int index, bool toPositive, const SensorCaller& caller);
bool tile_ignore_v(int index, bool toPositive);
bool tile_ignore_h(int index, bool toPositive);

// --- sensors ---------------------------------------------------------------------------------
// toPositive: look down (vertical) or right (horizontal); false: up or left.
SensorResult tile_find_v(const SensorContext& context, Real x, Real y, bool toPositive, Real layer);
SensorResult tile_find_h(const SensorContext& context, Real x, Real y, bool toPositive, Real layer);
SensorResult tile_find_v(Real x, Real y, bool toPositive, Real layer);
SensorResult tile_find_h(Real x, Real y, bool toPositive, Real layer);

}  // namespace qm
