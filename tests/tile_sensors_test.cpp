// Terrain sensors, paired sensors and the point test over small hand-made tile maps.
//
// Every expected value is worked out by hand from the sensor rules; the working is beside the
// case. Shapes of the fixture set (C = 4 shapes, so FullSolid 1..4, TopSolid 5..8, SideBottomSolid
// 9 and above; a cell outside the map reads index 524287, ShapeId ((524287 - 1) mod 4) + 1 = 3,
// mirrored and flipped):
//   0 empty, 1 full block (flat), 2 slope 1:1 rising right (column k is k + 1 high, row r is
//   r + 1 wide, angle 45), 3 flat step 4 high, 4 flat step 8 high stored with angle 180.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "tests/tile_tables.h"

namespace qm {
namespace {

constexpr int kShapes = 4;
constexpr int kTopSolidFull = 1 + kShapes;
constexpr int kSideBottomFull = 1 + 2 * kShapes;

TileData cell_of(char c) {
    switch (c) {
        case '#': return make_tile(1, false, false);
        case '/': return make_tile(2, false, false);
        case '\\': return make_tile(2, true, false);   // mirrored: rises to the left
        case 'F': return make_tile(2, false, true);    // flipped
        case 'X': return make_tile(2, true, true);     // mirrored and flipped
        case '_': return make_tile(3, false, false);
        case 'K': return make_tile(3, false, true);
        case 'G': return make_tile(4, false, true);
        case '^': return make_tile(kTopSolidFull, false, false);
        case 'v': return make_tile(kSideBottomFull, false, false);
        case 'e': return make_tile(0, true, true);     // the empty tile, flipped and mirrored
        default: return 0;
    }
}

struct FixtureMap {
    Tilemap map;
    int width, height;  // the room, in pixels
};

FixtureMap make_map(std::vector<std::string> rows, int roomWidth, int roomHeight) {
    FixtureMap f{{}, roomWidth, roomHeight};
    f.map.rows = static_cast<int>(rows.size());
    f.map.columns = static_cast<int>(rows[0].size());
    for (const std::string& row : rows)
        for (char c : row) f.map.cells.push_back(cell_of(c));
    return f;
}

enum MapId { Floor2, FloorShortRoom, Ceiling2, Slopes, CeilingSlopes, FlippedFlat, Kinds, Solid, Checks, FlippedEmpty };

const FixtureMap& fixture(MapId id) {
    static const std::vector<FixtureMap> maps = {
        make_map({"..", "..", "##", "##"}, 32, 64),
        make_map({"..", "..", "##", "##"}, 32, 32),
        make_map({"##", "..", ".."}, 32, 48),
        make_map({"...", "/#\\", "###"}, 48, 48),
        make_map({"#FX", "..."}, 48, 32),
        make_map({".", "G"}, 16, 32),
        make_map({"....", ".^v.", "...."}, 64, 48),
        make_map({"##", "##"}, 32, 32),
        make_map({"_#", "K^", "\\."}, 32, 48),
        make_map({"e", "e"}, 16, 32),
    };
    return maps[static_cast<std::size_t>(id)];
}

SensorContext context_for(MapId id, SensorCaller caller, int layer = LayerA) {
    const FixtureMap& f = fixture(id);
    SensorContext c;
    c.terrain.layers[static_cast<std::size_t>(layer)] = &f.map;
    c.terrain.roomWidth = f.width;
    c.terrain.roomHeight = f.height;
    c.caller = caller;
    return c;
}

using testing::bottom_rows;
using testing::filled;

TileColumns rising(int plus) {
    TileColumns t{};
    for (int k = 0; k < 16; ++k) t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k + plus);
    return t;
}

class TileSensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = global;
        global.TileData = TileDataSet{"Fixture", kShapes};
        global.TileLayers = TileLayerSet{};
        global.TileAngle = {0, 360, 45, 360, 180};
        global.TileHeights = {filled(0), filled(16), rising(1), filled(4), filled(8)};
        global.TileWidths = {filled(0), filled(16), rising(1), bottom_rows(4), bottom_rows(8)};
        global.PennikFloorCollision = true;
    }
    void TearDown() override { global = saved_; }

private:
    Globals saved_;
};

const SensorCaller kObject{false, false, Floor};
const SensorCaller kAirborne{true, false, Floor};
const SensorCaller kOnFloor{true, true, Floor};
const SensorCaller kOnRightWall{true, true, RightWall};
const SensorCaller kOnCeiling{true, true, Ceiling};
const SensorCaller kOnLeftWall{true, true, LeftWall};

enum Axis { V, H };
constexpr bool kDown = true, kUp = false, kRight = true, kLeft = false;

struct Probe {
    const char* what;
    MapId map;
    SensorCaller caller;
    Axis axis;
    double x, y;
    bool toPositive;
    double distance, angle;
};

// (x, y) are the probe point; "row"/"column" are tiles; base is the start of the tile found.
const Probe kProbes[] = {
    // Flat floor: full tiles in rows 2 and 3 (y 32 .. 63).
    {"last free pixel above a full tile: 32 + 15 - 16 - 31", Floor2, kAirborne, V, 5, 31, kDown, 0, 360},
    {"one pixel into it: 32 + 15 - 16 - 32", Floor2, kAirborne, V, 5, 32, kDown, -1, 360},
    {"fractions are floored first", Floor2, kAirborne, V, 5.9, 31.99, kDown, 0, 360},
    {"deepest pixel of the top tile, empty above", Floor2, kAirborne, V, 5, 47, kDown, -16, 360},
    {"lower full tile under a full tile: surface of the upper one, 32 - 1 - 48", Floor2, kAirborne, V, 5, 48, kDown,
     -17, 360},
    {"bottom pixel of the lower tile: 32 - 1 - 63", Floor2, kAirborne, V, 5, 63, kDown, -32, 360},
    {"empty tile below an empty tile: end of the second one, 16 + 15 - 10", Floor2, kAirborne, V, 5, 10, kDown, 21,
     noone},
    {"another object probes from one pixel up and left: (6, 32) reads as (5, 31)", Floor2, kObject, V, 6, 32, kDown,
     0, 360},
    {"nothing above: 31 - 0, no shape", Floor2, kAirborne, V, 5, 31, kUp, 31, noone},
    {"looking up from row 0 reaches row 0 again (-11 div 16 = 0), base -16: 5 + 16", Floor2, kAirborne, V, 5, 5, kUp,
     21, noone},
    {"looking up from y 0 reads row -1: outside, shape 3 (4 high), 0 - (-16 + 4), flat up = 180", Floor2, kAirborne,
     V, 5, 0, kUp, 12, 180},
    {"room bottom edge counts as inside; row 4 and 5 lie outside: SideBottomSolid, ignored down", Floor2, kAirborne,
     V, 5, 64, kDown, 32, noone},
    {"below the room", Floor2, kAirborne, V, 5, 65, kDown, 32, noone},
    {"left of the room", Floor2, kAirborne, V, -0.5, 20, kDown, 32, noone},
    {"right of the room", Floor2, kAirborne, V, 33, 20, kDown, 32, noone},
    {"the object shift takes x 0 out of the room", Floor2, kObject, V, 0.5, 20, kDown, 32, noone},
    {"room edge x itself is inside: column 2 is outside the map, SideBottomSolid ignored down", Floor2, kAirborne, V,
     32, 20, kDown, 32, noone},
    {"the floor's row starts at the room's height: no surface", FloorShortRoom, kAirborne, V, 5, 31, kDown, 32,
     noone},
    // Ceiling: a full tile in row 0.
    {"first free pixel below a ceiling: 16 - (0 + 16)", Ceiling2, kAirborne, V, 5, 16, kUp, 0, 180},
    {"one pixel into it", Ceiling2, kAirborne, V, 5, 15, kUp, -1, 180},
    {"top pixel of the ceiling tile, empty below it", Ceiling2, kAirborne, V, 5, 0, kUp, -16, 180},
    // Slopes: '/' in column 0 of row 1, '\' (mirrored) in column 2, full tiles elsewhere.
    {"slope column 0 is 1 high: 16 + 15 - 1 - 20", Slopes, kAirborne, V, 0, 20, kDown, 10, 45},
    {"slope column 15 is full, empty above: 16 + 15 - 16 - 20", Slopes, kAirborne, V, 15, 20, kDown, -5, 45},
    {"slope column 7 (8 high) found one tile further: 16 + 15 - 8 - 5", Slopes, kAirborne, V, 7, 5, kDown, 18, 45},
    {"mirrored slope, x 32 reads column 15: 16 + 15 - 16 - 20, angle 360 - 45", Slopes, kAirborne, V, 32, 20, kDown,
     -5, 315},
    {"mirrored slope, x 47 reads column 0", Slopes, kAirborne, V, 47, 20, kDown, 10, 315},
    {"row 4 of the slope is 5 wide: 0 + 15 - 5 - 0", Slopes, kAirborne, H, 0, 20, kRight, 10, 45},
    {"inside the full tile, looking left: the mirrored slope behind is 5 wide, base 32: 20 - 37", Slopes, kAirborne,
     H, 20, 20, kLeft, -17, 315},
    {"inside a full tile in column 0, the tile back is column 0 again (-2 div 16 = 0), base -16: -16 + 15 - 16 - 14",
     Slopes, kAirborne, H, 14, 40, kRight, -31, 90},
    // Flip: 'F' (flipped slope) in column 1 and 'X' (flipped and mirrored) in column 2 of row 0.
    {"flipped slope from below: column 0 is 1 high at the top: 20 - 1, angle (540 - 45) mod 360", CeilingSlopes,
     kAirborne, V, 16, 20, kUp, 19, 135},
    {"flipped slope, column 15", CeilingSlopes, kAirborne, V, 31, 16, kUp, 0, 135},
    {"flipped and mirrored: 360 - 135", CeilingSlopes, kAirborne, V, 32, 16, kUp, 0, 225},
    {"flip reverses the rows: row 10 reads row 5, 6 wide: 16 + 15 - 6 - 16", CeilingSlopes, kAirborne, H, 16, 10,
     kRight, 9, 135},
    {"a flipped tile's solid part is still its bottom rows for a downward sensor; stored 180 flips to 0",
     FlippedFlat, kAirborne, V, 3, 10, kDown, 13, 0},
    // Tile kinds: TopSolid '^' in column 1 and SideBottomSolid 'v' in column 2 of row 1 (y 16 .. 31).
    {"TopSolid is a floor for the airborne player", Kinds, kAirborne, V, 20, 5, kDown, 10, 360},
    {"TopSolid is a floor for the player on the floor", Kinds, kOnFloor, V, 20, 5, kDown, 10, 360},
    {"TopSolid is no ceiling for the airborne player", Kinds, kAirborne, V, 20, 40, kUp, 32, noone},
    {"TopSolid is no ceiling for another object", Kinds, kObject, V, 20, 40, kUp, 32, noone},
    {"TopSolid is no wall for the player on the floor", Kinds, kOnFloor, H, 5, 20, kRight, 32, noone},
    {"TopSolid is no wall for another object", Kinds, kObject, H, 5, 20, kRight, 32, noone},
    {"TopSolid is the floor of the player on a right wall: 16 + 15 - 16 - 5", Kinds, kOnRightWall, H, 5, 20, kRight,
     10, 90},
    {"TopSolid is the floor of the player on a left wall, past the SideBottomSolid it ignores: 40 - 32", Kinds,
     kOnLeftWall, H, 40, 20, kLeft, 8, 270},
    {"TopSolid is the floor of the player on the ceiling: 40 - 32", Kinds, kOnCeiling, V, 20, 40, kUp, 8, 180},
    {"TopSolid is not solid downward for the player on the ceiling", Kinds, kOnCeiling, V, 20, 5, kDown, 32, noone},
    {"TopSolid is not solid upward for the player on a right wall", Kinds, kOnRightWall, V, 20, 40, kUp, 32, noone},
    {"SideBottomSolid is no floor for the airborne player", Kinds, kAirborne, V, 40, 5, kDown, 32, noone},
    {"SideBottomSolid is no floor for the player on the floor", Kinds, kOnFloor, V, 40, 5, kDown, 32, noone},
    {"SideBottomSolid is no floor for another object (shifted to 40, 5)", Kinds, kObject, V, 41, 6, kDown, 32, noone},
    {"SideBottomSolid is a ceiling for the airborne player: 40 - 32", Kinds, kAirborne, V, 40, 40, kUp, 8, 180},
    {"SideBottomSolid is a wall for another object: 60 - 48", Kinds, kObject, H, 60, 20, kLeft, 12, 270},
    {"SideBottomSolid is a wall for the player on the floor", Kinds, kOnFloor, H, 60, 20, kLeft, 12, 270},
    {"SideBottomSolid is nothing to the player on a right wall", Kinds, kOnRightWall, V, 40, 40, kUp, 32, noone},
    {"SideBottomSolid is nothing to the player on a right wall, sideways", Kinds, kOnRightWall, H, 58, 20, kLeft, 32,
     noone},
    // Outside the map (column 4): tile data -1, shape 3 mirrored and flipped, SideBottomSolid.
    {"past the last column, row 11 of the flipped step is empty: 64 + 15 - 0 - 60", Kinds, kAirborne, H, 60, 20,
     kRight, 19, 90},
    {"past the last column, row 14 of the flipped step is full: 64 + 15 - 16 - 60", Kinds, kAirborne, H, 60, 17,
     kRight, 3, 90},
    {"at the room's right edge, the cell outside is full and the one back empty: 79 - 16 - 64", Kinds, kAirborne, H,
     64, 17, kRight, -1, 90},
    {"the player on a right wall passes through the outside", Kinds, kOnRightWall, H, 60, 17, kRight, 32, noone},
    // The empty shape has no angle to turn, whatever the tile's flags.
    {"flipped and mirrored empty tiles: 16 + 15 - 0 - 5, no shape", FlippedEmpty, kAirborne, V, 3, 5, kDown, 26,
     noone},
    // One tile back from a full tile near the top: -13 div 16 is row 0 again, base -16.
    {"looking back above row 0: -16 + 15 - 16 - 3", Solid, kAirborne, V, 5, 3, kDown, -20, 360},
};

TEST_F(TileSensorTest, ProbesAnswerTheFixtureTable) {
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(p.what);
        const SensorContext c = context_for(p.map, p.caller);
        const SensorResult r = p.axis == V ? tile_find_v(c, p.x, p.y, p.toPositive, LayerA)
                                           : tile_find_h(c, p.x, p.y, p.toPositive, LayerA);
        EXPECT_DOUBLE_EQ(r.distance.value(), p.distance);
        EXPECT_DOUBLE_EQ(r.angle.value(), p.angle);
    }
}

TEST_F(TileSensorTest, FoundDistancesStayWithinTheReach) {
    const SensorContext c = context_for(Slopes, kAirborne);
    for (int y = 0; y <= 48; ++y) {
        for (int x = 0; x <= 48; ++x) {
            for (bool toPositive : {true, false}) {
                for (const SensorResult& r : {tile_find_v(c, x, y, toPositive, LayerA),
                                              tile_find_h(c, x, y, toPositive, LayerA)}) {
                    if (r.distance == Real(SensorReach)) continue;  // a miss
                    EXPECT_GE(r.distance.value(), -32) << x << "," << y;
                    EXPECT_LE(r.distance.value(), 31) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(TileSensorTest, EachLayerReadsItsOwnTilemap) {
    // The floor map on layer B only; layer A names no tilemap, so every cell there reads -1
    // (SideBottomSolid, never solid downward).
    const SensorContext c = context_for(Floor2, kAirborne, LayerB);
    EXPECT_DOUBLE_EQ(tile_find_v(c, 5, 31, kDown, LayerB).distance.value(), 0);
    EXPECT_DOUBLE_EQ(tile_find_v(c, 5, 31, kDown, LayerA).distance.value(), 32);
    // A layer that is neither A nor B names no tilemap either.
    EXPECT_DOUBLE_EQ(tile_find_v(c, 5, 31, kDown, 2).distance.value(), 32);
    // The layer is taken as a whole number.
    EXPECT_DOUBLE_EQ(tile_find_v(c, 5, 31, kDown, 1.7).distance.value(), 0);
}

TEST_F(TileSensorTest, NoTileCollisionMeansEveryProbeMisses) {
    const SensorContext c = context_for(Floor2, kAirborne);
    global.TileData.reset();
    for (const SensorResult& r : {tile_find_v(c, 5, 31, kDown, LayerA), tile_find_h(c, 5, 40, kRight, LayerA)}) {
        EXPECT_DOUBLE_EQ(r.distance.value(), 32);
        EXPECT_DOUBLE_EQ(r.angle.value(), noone);
    }
    // The pair misses too, and its snap still applies (current 90 against noone: d = 94).
    const SensorResult pair = tile_find_2v(c, 5, 31, 6, 31, kDown, 90, LayerA);
    EXPECT_DOUBLE_EQ(pair.distance.value(), 32);
    EXPECT_DOUBLE_EQ(pair.angle.value(), 90);
    EXPECT_FALSE(tile_check(c.terrain, 5, 40, false, LayerA));

    // A data set of no shapes cannot name a shape: it counts as none.
    global.TileData = TileDataSet{"Fixture", 0};
    EXPECT_DOUBLE_EQ(tile_find_v(c, 5, 31, kDown, LayerA).distance.value(), 32);
    EXPECT_FALSE(tile_check(c.terrain, 5, 40, false, LayerA));
}

TEST_F(TileSensorTest, MissingTableRowsReadAsEmpty) {
    // The height file could not be opened: every column reads 0 high, so the full tile in row 2
    // measures like an empty one (16 + 15 - 0 - 31), and keeps its stored angle.
    global.TileHeights.clear();
    const SensorResult r = tile_find_v(context_for(Floor2, kAirborne), 5, 31, kDown, LayerA);
    EXPECT_DOUBLE_EQ(r.distance.value(), 16);
    EXPECT_DOUBLE_EQ(r.angle.value(), 360);
    // No angle file: the angle reads 0, like a record past the end of the file.
    global.TileAngle.clear();
    EXPECT_DOUBLE_EQ(tile_get_angle(1).value(), 0);
    EXPECT_DOUBLE_EQ(tile_get_angle(0).value(), noone);
}

TEST_F(TileSensorTest, ShapeLookupsShareOneShapeAcrossTheThreeCopies) {
    // Index 2, 6 and 10 are the FullSolid, TopSolid and SideBottomSolid copies of shape 2.
    for (int index : {2, 2 + kShapes, 2 + 2 * kShapes}) {
        SCOPED_TRACE(index);
        EXPECT_DOUBLE_EQ(tile_get_angle(index).value(), 45);
        EXPECT_EQ(tile_get_height(3, make_tile(index, false, false), index), 4);
        EXPECT_EQ(tile_get_height(3, make_tile(index, true, false), index), 13);  // column 12
        EXPECT_EQ(tile_get_width(3, make_tile(index, false, false), index), 4);
        EXPECT_EQ(tile_get_width(3, make_tile(index, false, true), index), 13);   // row 12
        // The height lookup reads only the mirror flag and the width lookup only the flip flag.
        EXPECT_EQ(tile_get_height(3, make_tile(index, false, true), index), 4);
        EXPECT_EQ(tile_get_width(3, make_tile(index, true, false), index), 4);
    }
    EXPECT_DOUBLE_EQ(tile_get_angle(0).value(), noone);
    EXPECT_EQ(tile_get_height(7, 0, 0), 0);
    // -1 reads shape 3 (a 4-high step).
    EXPECT_EQ(tile_get_height(7, -1, tile_get_index(-1)), 4);
}

struct PairCase {
    const char* what;
    MapId map;
    double x1, y1, x2, y2;
    bool toPositive;
    double currentAngle;
    bool pennik;
    double distance, angle;
};

// Single probes these build on (airborne player, from the table above):
//   Slopes (15, 20) down [-5, 45]; Slopes (32, 20) down [-5, 315]; Slopes (0, 0) down: row 0
//   empty, slope column 0 one tile further, 16 + 15 - 1 - 0 = [30, 45]; Slopes (20, 48) down:
//   below the room, a miss; Floor2 (5, 31) down [0, 360]; Floor2 (5, 31) up [31, noone];
//   CeilingSlopes (31, 16) up [0, 135].
const PairCase kPairs[] = {
    {"a tie takes the first sensor", Slopes, 15, 20, 32, 20, kDown, noone, true, -5, 45},
    {"a tie takes the first sensor, swapped", Slopes, 32, 20, 15, 20, kDown, noone, true, -5, 315},
    {"the nearer surface wins over a miss", Slopes, 20, 49, 0, 0, kDown, noone, true, 30, 45},
    {"the nearer surface wins over a miss, swapped", Slopes, 0, 0, 20, 49, kDown, noone, true, 30, 45},
    {"both miss", Slopes, 20, 49, 21, 49, kDown, noone, true, 32, noone},
    {"on a right wall (90) a floor (360 mod 180 = 0, d = 90) snaps to 90", Floor2, 5, 31, 6, 31, kDown, 90, true, 0,
     90},
    {"without PennikFloorCollision the floor keeps its angle", Floor2, 5, 31, 6, 31, kDown, 90, false, 0, 360},
    {"current 80, found 45: d = 35 keeps it", Slopes, 15, 20, 14, 20, kDown, 80, true, -5, 45},
    {"current 100, found 45: d = 55, round(100 / 90) = 1 gives 90", Slopes, 15, 20, 14, 20, kDown, 100, true, -5,
     90},
    {"current exactly 315 (135 against 45): round(3.5) = 4 mod 4 = 0 gives 360", Slopes, 15, 20, 14, 20, kDown, 315,
     true, -5, 360},
    {"current exactly 135 against 45: round(1.5) = 2 gives 180", Slopes, 15, 20, 14, 20, kDown, 135, true, -5, 180},
    {"current exactly 225 (45) against 315 (135): round(2.5) = 2 gives 180", Slopes, 32, 20, 33, 20, kDown, 225,
     true, -5, 180},
    {"current exactly 45 against 135: round(0.5) = 0 gives 360", CeilingSlopes, 31, 16, 30, 16, kUp, 45, true, 0,
     360},
    {"no shape found (noone mod 180 = -4), current 90: d = 94 snaps to 90", Floor2, 5, 31, 6, 31, kUp, 90, true, 31,
     90},
    {"no shape found, current 0: d = 4 keeps noone", Floor2, 5, 31, 6, 31, kUp, 0, true, 31, noone},
    {"both miss, current 90: the snap replaces noone", Slopes, 20, 49, 21, 49, kDown, 90, true, 32, 90},
};

TEST_F(TileSensorTest, PairedSensorsTakeTheNearerAndSnapTheAngle) {
    for (const PairCase& p : kPairs) {
        SCOPED_TRACE(p.what);
        global.PennikFloorCollision = p.pennik;
        const SensorContext c = context_for(p.map, kAirborne);
        const SensorResult r = tile_find_2v(c, p.x1, p.y1, p.x2, p.y2, p.toPositive, p.currentAngle, LayerA);
        EXPECT_DOUBLE_EQ(r.distance.value(), p.distance);
        EXPECT_DOUBLE_EQ(r.angle.value(), p.angle);
    }
}

TEST_F(TileSensorTest, HorizontalPairSnapsAlike) {
    // Slopes (0, 20) right [10, 45] and (14, 40) right [-31, 90]: the wall is nearer. Current 0:
    // d = |0 - 90| = 90, snapped to 360.
    const SensorContext c = context_for(Slopes, kAirborne);
    const SensorResult r = tile_find_2h(c, 0, 20, 14, 40, kRight, 0, LayerA);
    EXPECT_DOUBLE_EQ(r.distance.value(), -31);
    EXPECT_DOUBLE_EQ(r.angle.value(), 360);
}

TEST_F(TileSensorTest, PairedSnapUsesTheToleranceOnItsBounds) {
    // Current 30 against a stored 80: d = 50, snapped to 360; against 70: d = 40, kept; against a
    // stored 75.000001 with current 30: d = 45.000001 is not above 45 within the tolerance: kept.
    const SensorContext c = context_for(Slopes, kAirborne);
    for (const auto& [stored, expected] : {std::pair{80.0, 360.0}, {70.0, 70.0}, {75.000001, 75.000001}}) {
        global.TileAngle[2] = stored;
        const SensorResult r = tile_find_2v(c, 15, 20, 14, 20, kDown, 30, LayerA);
        EXPECT_DOUBLE_EQ(r.angle.value(), expected) << stored;
    }
}

struct CheckCase {
    const char* what;
    double x, y;
    bool fullOnly;
    bool solid;
};

// Checks map: row 0 '_' (4-high step) and '#'; row 1 'K' (flipped step) and '^' (TopSolid full);
// row 2 '\' (mirrored slope) and empty. Room 32 x 48.
const CheckCase kChecks[] = {
    {"unflipped step: row 12 is in the bottom 4 rows (15 - 12 = 3 < 4)", 5, 12, false, true},
    {"unflipped step: row 11 is not (15 - 11 = 4)", 5, 11, false, false},
    {"flipped step: row 3 is in the top 4 rows", 5, 19, false, true},
    {"flipped step: row 4 is not", 5, 20, false, false},
    {"x 0 counts as outside even over a tile", 0, 12, false, false},
    {"y 0 counts as outside", 20, 0, false, false},
    {"the last column inside the room is tested", 31, 5, false, true},
    {"x = room width is outside", 32, 5, false, false},
    {"y = room height is outside", 20, 48, false, false},
    {"TopSolid counts without fullOnly", 20, 20, false, true},
    {"TopSolid does not count with fullOnly", 20, 20, true, false},
    {"FullSolid counts with fullOnly", 20, 5, true, true},
    {"mirrored slope: x 1 reads column 14 (15 high), row 1", 1, 33, false, true},
    {"mirrored slope: x 14 reads column 1 (2 high), row 1", 14, 33, false, false},
    {"fractions are floored", 5.99, 12.2, false, true},
};

TEST_F(TileSensorTest, PointTestAnswersTheFixtureTable) {
    const SensorTerrain terrain = context_for(Checks, kObject).terrain;
    for (const CheckCase& k : kChecks) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(tile_check(terrain, k.x, k.y, k.fullOnly, LayerA), k.solid);
    }
}

}  // namespace
}  // namespace qm
