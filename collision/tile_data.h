// The room's tile collision: which data set and layers it uses, and the three tables (surface
// angle, column heights, row widths of every shape) loaded from the data set's files.
#pragma once

#include <string>

#include "runner/instance.h"

namespace qm {

inline constexpr int TileSize = 16;
// Tile kinds by index range, for C shapes: 0 empty, 1..C FullSolid, C+1..2C TopSolid, above SideBottomSolid.
enum TileKind { EmptyTile = 0, FullSolid = 1, TopSolid = 2, SideBottomSolid = 3 };

// Sets up the room's tile collision. `name` noone clears it (any caller); a data set may only be
// chosen by the Framework.
void tile_data_set(const Instance& caller, Real name, Real count, const std::string& layerA, const std::string& layerB);
void tile_data_set(const Instance& caller, const std::string& name, Real count, const std::string& layerA,
                   const std::string& layerB);

// The per-room collision hook.
void CollisionSetup(const Instance& caller);

// Empties the three tables and, when the room has a data set, fills them from its files; with no
// data set in a room that holds a Stage, says so.
void load_tile_tables();

}  // namespace qm
