// The stage room as the build ships it: the map loads, its order of controllers is right, and the
// terrain holds what the stage needs where the layout puts it, seen through the game's own sensors
// over the Orvak tables.
//
// Layout facts used below (tools/stage_layout.py prints them): the start's floor is row 350
// (y 5600); the loop's centre is (2528, 5536), radius 96, its bridge row 352 (y 5632) with the wall
// face at column 152 (x 2432), a shelf at y 5552 from x 2464 to 2527 inside it and the tunnel floor
// at row 360 (y 5760); the 48 px wall at column 186 (x 2976) with a plateau at row 357 under a
// ceiling ending at y 5647, its ledge at x 3296; the fork's TopSolid steps from column 295 (x 4720)
// in rows 356, 352 and 348; the high road's slab from x 5008 to 5999, its surface at y 5568 and its
// underside at 5631, over the low road at 5760; the pit under it over x 5488 .. 5903 with two
// sinking platforms; the wall blocks on the road at y 5568 from x 6608; the middle road's gap over
// x 7984 .. 8367 with four sinking platforms; a second loop centred on (10112, 5536); the marsh's
// bog holes from x 12992; the terraces' ledges at x 21936, 22352 and 22864; the tors from x 23440;
// the stepping stones from x 30928; the mesa's shoulder at x 33232; the boss arena's floor from x
// 34864 to the end wall at x 35632, at y 5344.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/globals.h"
#include "framework/object_table.h"
#include "runner/game_data.h"
#include "tests/game_run.h"
#include "tests/tile_tables.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class StageRoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        GameData data;
        room = new RoomData(load_room(fs::path(QM_DATA_DIR) / "rooms" / "stage.tmj", data, make_object_table().names()));
    }
    static void TearDownTestSuite() {
        delete room;
        room = nullptr;
    }

    void SetUp() override {
        saved = global;
        // The tables as the room start loads them.
        const auto angles = testing::tiledata_bytes("anglemapOrvak.bin");
        const auto heights = testing::tiledata_bytes("heightmapOrvak.bin");
        const auto widths = testing::tiledata_bytes("widthmapOrvak.bin");
        ASSERT_EQ(angles.size(), 256u);
        global.TileData = TileDataSet{"Orvak", 255};
        global.TileAngle.clear();
        global.TileHeights.assign(256, {});
        global.TileWidths.assign(256, {});
        for (std::size_t j = 0; j < 256; ++j) {
            global.TileAngle.push_back((256 - angles[j]) * 360.0 / 256);
            for (std::size_t k = 0; k < 16; ++k) {
                global.TileHeights[j][k] = heights[j * 16 + k];
                global.TileWidths[j][k] = widths[j * 16 + k];
            }
        }
        const TileLayer* a = layer("CollisionLayerA");
        ASSERT_NE(a, nullptr);
        context.terrain.layers = {&a->map, &layer("CollisionLayerB")->map};
        context.terrain.roomWidth = room->width;
        context.terrain.roomHeight = room->height;
        context.caller = onFloor;
    }
    void TearDown() override { global = saved; }

    static const TileLayer* layer(const std::string& name) {
        for (const TileLayer& l : room->tileLayers)
            if (l.name == name) return &l;
        return nullptr;
    }
    // Any solid pixel in the box (edges included)? fullOnly: FullSolid tiles only.
    bool any_solid(int x0, int y0, int x1, int y1, bool fullOnly) const {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (tile_check(context.terrain, x, y, fullOnly, LayerA)) return true;
        return false;
    }
    void expect_floor(int x0, int x1, int y, const SensorCaller& caller) const {
        SensorContext c = context;
        c.caller = caller;
        for (int x = x0; x <= x1; ++x) {
            const SensorResult r = tile_find_v(c, x, y, true, LayerA);
            ASSERT_DOUBLE_EQ(r.distance.value(), 0) << "x " << x;
            ASSERT_DOUBLE_EQ(r.angle.value(), 360) << "x " << x;
        }
    }

    static RoomData* room;
    Globals saved;
    SensorContext context;
    const SensorCaller onFloor{true, true, Floor};
    const SensorCaller airborne{true, false, Floor};
};

RoomData* StageRoomTest::room = nullptr;

TEST_F(StageRoomTest, RoomHoldsTheControllersFirstAndBothCollisionLayers) {
    EXPECT_GE(room->height, 5856);
    ASSERT_GE(room->instances.size(), 4u);
    EXPECT_EQ(room->instances[0].objectName, "Framework");
    EXPECT_EQ(room->instances[1].objectName, "Stage");
    EXPECT_EQ(room->instances[2].objectName, "Interface");
    EXPECT_EQ(room->instances[3].objectName, "Player");
    for (const char* name : {"CollisionLayerA", "CollisionLayerB"}) {
        const TileLayer* l = layer(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_FALSE(l->visible) << name;
        EXPECT_EQ(l->map.columns * 16, room->width) << name;
        EXPECT_EQ(l->map.rows * 16, room->height) << name;
    }
    // Nothing switches the player's layer: both layers hold the same terrain.
    EXPECT_EQ(layer("CollisionLayerA")->map.cells, layer("CollisionLayerB")->map.cells);
    bool picture = false;
    for (const TileLayer& l : room->tileLayers) picture = picture || l.visible;
    EXPECT_TRUE(picture);
}

// The Renderer is made at the Framework's depth and switches the palette shader off when the draw
// reaches it, so everything the stage draws must lie behind the controllers.
TEST_F(StageRoomTest, ControllersStandInFrontOfEverythingDrawn) {
    const int front = room->instances[0].depth;
    for (std::size_t i = 3; i < room->instances.size(); ++i)
        EXPECT_GT(room->instances[i].depth, front) << room->instances[i].objectName << " #" << i;
    for (const TileLayer& l : room->tileLayers) EXPECT_GT(l.depth, front) << l.name;
    // The sinking platform puts itself 10 behind the player, the background lies at 9999.
    EXPECT_LT(front, room->instances[3].depth - 10);
}

TEST_F(StageRoomTest, StartIsFlatWithOpenSky) {
    // The player stands at (160, 5600): its feet at 5599 from x - 9 to 640 px on, floor at 0;
    // nothing solid within 160 px over its head (5560) along the way.
    EXPECT_DOUBLE_EQ(room->instances[3].x.value(), 160);
    EXPECT_DOUBLE_EQ(room->instances[3].y.value(), 5600);
    expect_floor(151, 160 + 640 + 9, 5599, onFloor);
    EXPECT_FALSE(any_solid(140, 5400, 820, 5599, false));
}

TEST_F(StageRoomTest, LoopIsClosedSaveForTheWayIn) {
    // Just inside the circle is free all round. Just outside it (angles counter-clockwise from the
    // right point, 270 the bottom): FullSolid from the bottom right over the top and round the
    // left point, where rock backs the upper left quarter down to y 5583; the lower left quarter
    // open (the way in, and out down the shaft); the TopSolid bridge at the bottom, rock from the
    // bottom point on, under the lower right quarter's thin low end (a jump up from the tunnel
    // bumps it instead of passing its head through that end and standing in it).
    constexpr double cx = 2528, cy = 5536;
    struct Arc {
        int from, to;
        bool solid, full;
    };
    const Arc arcs[] = {{0, 198, true, true}, {201, 250, false, false}, {255, 267, true, false},
                        {270, 357, true, true}};
    for (const Arc& arc : arcs) {
        for (int deg = arc.from; deg <= arc.to; deg += 3) {
            const double t = deg * std::numbers::pi / 180;
            const double ox = std::cos(t), oy = -std::sin(t);
            EXPECT_FALSE(tile_check(context.terrain, cx + 90 * ox, cy + 90 * oy, false, LayerA)) << deg;
            EXPECT_EQ(tile_check(context.terrain, cx + 101 * ox, cy + 101 * oy, false, LayerA), arc.solid) << deg;
            EXPECT_EQ(tile_check(context.terrain, cx + 101 * ox, cy + 101 * oy, true, LayerA), arc.full) << deg;
        }
    }
}

TEST_F(StageRoomTest, LoopIsEnteredOverTopSolidAndLeftThroughTheTunnel) {
    // The way in, from the end of the run down to the loop's bottom, holds no FullSolid pixel at
    // the player's height. Over the ground left of the shaft the rock behind the loop's upper
    // left quarter reaches from the roof (y 5424) down to 5583 and no further: a doorway of 48 px
    // to run in by, and no ledge to stand on in mid-air (its top is the roof's).
    EXPECT_FALSE(any_solid(2400, 5592, 2527, 5631, true));
    EXPECT_FALSE(any_solid(2400, 5584, 2431, 5631, false));
    EXPECT_FALSE(any_solid(2400, 5423, 2415, 5631, false));
    EXPECT_TRUE(any_solid(2416, 5424, 2431, 5583, true));
    EXPECT_FALSE(any_solid(2416, 5408, 2431, 5423, false));
    // The bridge carries the grounded player from three tiles past the wall face to the loop,
    // whose first column (x 2528) rises 1 px; the 48 px before it are the way down from the loop's
    // left side to the tunnel, so nothing stops a player falling there.
    expect_floor(2480, 2527, 5631, onFloor);
    EXPECT_FALSE(any_solid(2432, 5536, 2463, 5631, false));
    EXPECT_FALSE(any_solid(2464, 5568, 2479, 5631, false));
    // The way down curves from the wall face (x 2432, y 5632) to the tunnel floor (5760) on a
    // circle of radius 128 px about (2560, 5632). A player falling off the wall stands 19 px out
    // from it, so its left floor sensor reads x 2442 +- 3: there the circle is 3.1 tiles down and
    // its tile (2432..2447, 5680..5695) holds the stretch from x 2441 to 2448, whose tangent at the
    // middle is (128 - 12.9) / 55 = 2.1: about 64 degrees, steeper than the 60 a landing turns
    // into a slide at, so a fall of any speed onto it does not kill.
    SensorContext falling = context;
    falling.caller = airborne;
    for (int x = 2439; x <= 2445; ++x) {
        const double angle = tile_find_v(falling, x, 5640, true, LayerA).angle.value();
        EXPECT_GT(angle, 270) << "x " << x;
        EXPECT_LT(angle, 300) << "x " << x;
    }
    // The tunnel past the curve is clear, with a floor at 5760.
    EXPECT_FALSE(any_solid(2560, 5648, 2660, 5759, false));
    expect_floor(2560, 2660, 5759, onFloor);
    // The player on the tunnel floor meets no wall (only empty tiles ahead: no shape); the bridge
    // is 112 px over its feet.
    for (int x = 2560; x <= 2640; x += 7)
        EXPECT_DOUBLE_EQ(tile_find_h(context, x, 5740, true, LayerA).angle.value(), noone) << x;
}

TEST_F(StageRoomTest, TheLoopsRoofComesDownInDropsTooShortToKill) {
    // A fall kills once it reaches 10.5 px a frame: at 0.21875 a frame from a standstill that is
    // 48 frames and 0.21875 * 48 * 49 / 2 = 257 px; a jump (6.5 px a frame) rises 6.5 ^ 2 /
    // 0.4375 = 97 px in 29.7 frames, so from its top 160 px of drop. The roof (y 5424, x 2416 to
    // 2655) stands 336 px over the tunnel floor. Off its far end a TopSolid shelf at 5568 (144 px
    // down) reaches to x 3135: a jump off the roof's end at top speed (6 px a frame) comes down
    // 241 px from its top in 47 frames, 77 in all, 460 px on, to x 3115. Under it a second at
    // 5616 (48 px lower, 144 px over the floor), carried on by the low ceiling's top over the
    // plateau, reaches to x 3551: a jump off the upper one's end comes down to it 145 px from its
    // top in 36 frames, 66 in all, 397 px on, to x 3532.
    expect_floor(2416, 2655, 5423, airborne);
    expect_floor(2656, 3135, 5567, airborne);
    expect_floor(2656, 3551, 5615, airborne);
    EXPECT_FALSE(any_solid(2656, 5424, 3551, 5566, false));
    EXPECT_FALSE(any_solid(2656, 5584, 3551, 5614, false));
    EXPECT_FALSE(any_solid(3136, 5568, 3551, 5583, false));
    EXPECT_FALSE(any_solid(2656, 5568, 3135, 5568, true));   // the shelves: jumped through from below
    EXPECT_FALSE(any_solid(2656, 5616, 3071, 5616, true));
    EXPECT_FALSE(any_solid(3232, 5616, 3551, 5616, true));
    EXPECT_FALSE(any_solid(2656, 5632, 2975, 5759, false));  // headroom over the way out of the tunnel
}

TEST_F(StageRoomTest, AShelfInTheLoopCatchesAJumpFromItsUpperLeftQuarter) {
    // Round the loop at the 6 px a frame of a run, a jump at an angle p past the top leaves from
    // 77 px out from the centre (y 5536 - 77 cos p, x 2528 - 77 sin p) at v = 6 sin p + 6.5 cos p
    // px a frame downward (the run along the surface, the jump along its normal), and a fall
    // kills once it reaches 10.5 px a frame: the ball's feet (14 px under its centre) have then
    // come down 14 + n v + 0.21875 n (n - 1) / 2 px, n = ceil((10.5 - v) / 0.21875) frames. From
    // p 10 to 68 degrees that stops short of the bridge (p 36: v 8.79, n 8, feet at 5473.7 + 14 +
    // 76.4 = 5564; p 10: v 7.44, n 14, 5598; p 68: v 8.0, n 12, 5632): such a jump would die on
    // it. Every one of them reaches 5563 alive, so a TopSolid shelf 16 px under the centre
    // (5552) catches it, over x 2464 .. 2527 where they come down (p 10: 4.8 px a frame to the
    // left for 9 frames from 2515, to 2475; p 68: 3.8 to the right for 4 frames from 2457, its
    // right foot to 2479). It starts clear of a player sliding down the rock behind the left
    // quarter (its centre 19 px out from the wall face, x 2451, its right foot at 2460) and ends
    // at the loop's lowest point.
    expect_floor(2464, 2527, 5551, airborne);
    EXPECT_FALSE(any_solid(2464, 5552, 2527, 5567, true));       // jumped through from below
    EXPECT_FALSE(any_solid(2464, 5472, 2527, 5550, false));      // nothing over it inside the loop
    EXPECT_FALSE(any_solid(2464, 5568, 2527, 5630, false));      // nor under it to the bridge
    // The same shelf in the second loop, 7584 px on.
    expect_floor(2464 + 7584, 2527 + 7584, 5551, airborne);
    EXPECT_FALSE(any_solid(2464 + 7584, 5472, 2527 + 7584, 5550, false));
}

TEST_F(StageRoomTest, TheMoorsSteepDropsCurveIntoTheirFeet) {
    // The 4:1, 3:1 and 2:1 faces (x 4208, 4432, 4576) end in a concave 32 px curve into a dip two
    // tiles deep, a 1:1 back up to the moor's floor (y 5760): going back left the floor tilts
    // gradually from flat to the face, so no floor reading turns by 45 degrees or more between
    // neighbouring pixels and the player never stands flat against a wall at its foot.
    SensorContext c = context;
    for (const int face : {4208, 4432, 4576}) {
        double last = 360;  // the dip's floor
        for (int x = face + 47; x >= face + 16; --x) {
            const SensorResult r = tile_find_v(c, x, 5760, true, LayerA);
            const double angle = r.angle.value();
            EXPECT_LT(std::abs(angle - last), 45) << "face " << face << " x " << x << " angle " << angle;
            last = angle;
        }
        EXPECT_LT(last, 300) << "face " << face;  // steep where it meets the face
    }
}

TEST_F(StageRoomTest, WallCeilingAndLedge) {
    // The wall face at x 2976: from 2960, the last free pixel 2975 is 15 px away, a flat wall.
    const SensorResult wall = tile_find_h(context, 2960, 5740, true, LayerA);
    EXPECT_DOUBLE_EQ(wall.distance.value(), 15);
    EXPECT_DOUBLE_EQ(wall.angle.value(), 90);
    // Standing on the plateau (surface 5712) the head is at 5673: the ceiling's underside, 5647,
    // is beyond the sensor's two tiles (25 px to the end of row 353), room enough to jump.
    const SensorResult head = tile_find_v(context, 3100, 5673, false, LayerA);
    EXPECT_DOUBLE_EQ(head.distance.value(), 25);
    EXPECT_TRUE(any_solid(3072, 5616, 3200, 5647, true));
    // The ledge: floor up to x 3295, then 48 px of drop (one tile of nothing: 16, no shape).
    expect_floor(2980, 3295, 5711, onFloor);
    const SensorResult over = tile_find_v(context, 3300, 5711, true, LayerA);
    EXPECT_DOUBLE_EQ(over.distance.value(), 16);
    EXPECT_DOUBLE_EQ(over.angle.value(), noone);
}

TEST_F(StageRoomTest, ForkStepsLeadUpToTheHighRoadOverTheLowRoad) {
    // The three TopSolid steps (rows 356, 352, 348 from x 4720, 4816, 4912): passed from below by
    // a jump, stood on from above.
    SensorContext air = context;
    air.caller = airborne;
    EXPECT_DOUBLE_EQ(tile_find_v(air, 4736, 5720, false, LayerA).distance.value(), 32);
    expect_floor(4720, 4799, 5695, airborne);
    expect_floor(4816, 4895, 5631, airborne);
    expect_floor(4912, 5007, 5567, airborne);
    // The high road's slab carries on from the last step at y 5568; the low road runs under it
    // with 128 px of headroom: clear from 5632 to 5759, a floor at 5760 and a ceiling at 5631.
    expect_floor(5008, 5072, 5567, onFloor);
    EXPECT_FALSE(any_solid(5008, 5632, 5102, 5759, false));
    expect_floor(5008, 5102, 5759, onFloor);
    const SensorResult head = tile_find_v(context, 5052, 5640, false, LayerA);
    EXPECT_DOUBLE_EQ(head.distance.value(), 8);  // the underside's last row, 5631, is 9 px up
}

TEST_F(StageRoomTest, NoTopSolidTileStandsOnAnother) {
    // A column of TopSolid tiles is a ladder of floors that an airborne player's downward
    // sensors stand on in mid-air: every TopSolid tile has no TopSolid tile right under it.
    const TileLayer* a = layer("CollisionLayerA");
    const auto topSolid = [&](int col, int row) {
        const int index = tile_get_index(a->map.cells[static_cast<std::size_t>(row * a->map.columns + col)]);
        return index > 255 && index <= 510;
    };
    for (int row = 0; row + 1 < a->map.rows; ++row)
        for (int col = 0; col < a->map.columns; ++col) {
            if (topSolid(col, row)) {
                ASSERT_FALSE(topSolid(col, row + 1)) << "column " << col << " row " << row;
            }
        }
}

TEST_F(StageRoomTest, PitUnderTheHighRoadFallsOutOfTheRoom) {
    // Over the pit a downward probe finds only empty tiles (no shape), and from the last row on
    // nothing at all: the rows below start at the room's height.
    EXPECT_FALSE(any_solid(5488, 5700, 5903, 5855, false));
    for (int y = 5760; y <= 5856; y += 8) {
        const SensorResult r = tile_find_v(context, 5662, y, true, LayerA);
        EXPECT_DOUBLE_EQ(r.angle.value(), noone) << y;
        if (y >= 5840) {
            EXPECT_DOUBLE_EQ(r.distance.value(), 32) << y;
        }
    }
}

// The placed level content, by object name.
std::vector<const PlacedInstance*> placed(const RoomData& room, const std::string& name) {
    std::vector<const PlacedInstance*> out;
    for (const PlacedInstance& p : room.instances)
        if (p.objectName == name) out.push_back(&p);
    return out;
}

TEST_F(StageRoomTest, SinkingPlatformsSpanThePitWithAGapThatNeedsAJump) {
    // Two 64 px platforms (solid box 32 either side of x) whose tops (y - 10) are the ground's
    // height, 5760: between the pit's edges (5488 and 5904) they leave 64, 160 and 64 px of air.
    // A landing on a solid's top catches a player less than 16 px below it (falling k frames
    // drops 0.109375 k (k + 1) px): at top speed, 6 px a frame, 160 px are 27 frames and 83 px;
    // even at the 10 px a frame the loop gives, 16 frames and 30 px. The middle gap takes a jump.
    const auto platforms = placed(*room, "im_exhausted_as_it_is");
    ASSERT_GE(platforms.size(), 2u);  // the pit's two come first
    EXPECT_DOUBLE_EQ(platforms[0]->x.value(), 5584);
    EXPECT_DOUBLE_EQ(platforms[1]->x.value(), 5808);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(platforms[i]->y.value() - 10, 5760) << i;
    EXPECT_DOUBLE_EQ(platforms[0]->x.value() - 32 - 5488, 64);
    EXPECT_DOUBLE_EQ((platforms[1]->x.value() - 32) - (platforms[0]->x.value() + 32), 160);
    EXPECT_DOUBLE_EQ(5904 - (platforms[1]->x.value() + 32), 64);
}

// The middle road's gap, down to the room's bottom, with four platforms whose tops are the road's
// height (5568): 32 px of air before and between them, which a runner crosses and a slow player
// hops; the last meets the far side.
TEST_F(StageRoomTest, TheMiddleRoadCrossesItsGapOnFourPlatforms) {
    EXPECT_FALSE(any_solid(7984, 5568, 8367, 5855, false));
    const auto platforms = placed(*room, "im_exhausted_as_it_is");
    ASSERT_GE(platforms.size(), 6u);  // after the pit's two
    double edge = 7984;
    for (std::size_t i = 2; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(platforms[i]->y.value() - 10, 5568) << i;
        EXPECT_DOUBLE_EQ(platforms[i]->x.value() - 32 - edge, 32) << i;
        edge = platforms[i]->x.value() + 32;
    }
    EXPECT_DOUBLE_EQ(edge, 8368);
}

// The marsh's four holes, 144 to 176 px wide, open from the tussocks' height to the room's bottom:
// even at 11 px a frame, 13 frames over 144 px drop 20 px, past what a floor sensor catches.
TEST_F(StageRoomTest, TheMarshHolesAreTooWideToRunOver) {
    struct Hole {
        int left, right, surface;
    };
    for (const Hole& h : {Hole{12992, 13135, 5792}, Hole{13520, 13679, 5776}, Hole{14064, 14239, 5760},
                          Hole{14912, 15071, 5744}}) {
        EXPECT_FALSE(any_solid(h.left, h.surface - 16, h.right, 5855, false)) << h.left;
        EXPECT_TRUE(tile_check(context.terrain, h.left - 1, h.surface + 8, false, LayerA)) << h.left;
        EXPECT_TRUE(tile_check(context.terrain, h.right + 1, h.surface - 8, false, LayerA)) << h.left;
        EXPECT_GE(h.right - h.left + 1, 144);
    }
}

// The wall block on the third tussock (y 5744, x 14240 .. 14911, between holes of 176 and 160 px)
// stops a runner, and a block has no top: it is hopped. A jump held to its top is in the air
// about 60 frames, at 6 px a frame 360 px on: over hole 3 it comes down at most 360 - 176 = 184
// px past the hole; rising 64 px takes it 12 frames (6.5 * 12 - 0.21875 * 66 = 63.6), 72 px at a
// run, so it clears the block from 72 px or more before it and comes down at most 360 - 72 = 288
// px past it. A hop from a stand against the block with Right held rises clear of it first and
// then gathers 0.09375 px a frame: 0.09375 * 48 * 49 / 2 = 110 px on in the 48 frames to come
// down. So: 304 px of tussock before the block (184 to land, a run-up of 120 to hop it) and 352
// after (288 for the hop, and a run-up of 64 to jump the hole).
TEST_F(StageRoomTest, TheMarshBlockLeavesRoomToHopItAndJumpTheNextHole) {
    const PlacedInstance* found = nullptr;
    for (const PlacedInstance* b : placed(*room, "yeah_speaking_of_how_far_is_it"))
        if (b->y.value() + 32 == 5744) found = b;
    ASSERT_NE(found, nullptr);
    const double left = found->x.value() - 8, right = found->x.value() + 8;  // its solid sides
    expect_floor(14240, static_cast<int>(left) - 1, 5743, onFloor);
    expect_floor(static_cast<int>(right), 14911, 5743, onFloor);
    EXPECT_GE(left - 14240, 184 + 120);
    EXPECT_GE(14912 - right, 288 + 64);
    EXPECT_FALSE(any_solid(14912, 5744, 15071, 5855, false));
}

// The highlands' crossings: air down to the room's bottom, in the fells' clefts from side to
// side, elsewhere between planks (TopSolid, jumped onto from below) and, in the gorge, a sinking
// platform (64 px, its top 10 px over its y). A landing catches a player less than 16 px below a
// top, and falling k frames drops 0.109375 k (k + 1) px: at top speed, 6 px a frame, 96 px of air
// are 16 frames and 30 px, so every span takes a jump.
TEST_F(StageRoomTest, TheHighlandsCrossingsTakeAJumpEachSpan) {
    struct Crossing {
        const char* name;
        int surface;
        std::vector<std::pair<int, int>> air, planks;  // x ranges, edges included
    };
    const Crossing crossings[] = {
        {"the gorge", 5120, {{21040, 21167}, {21232, 21327}, {21392, 21487}, {21552, 21647}},
         {{21168, 21231}, {21488, 21551}}},
        {"the fells' first cleft", 5408, {{27632, 27775}}, {}},
        {"the fells' second cleft", 5408, {{28608, 28767}}, {}},
        {"the fells' third cleft", 5408, {{29824, 29999}}, {}},
        {"the stepping stones", 5408, {{30928, 31055}, {31296, 31423}, {31664, 31791}},
         {{31056, 31295}, {31424, 31663}}},
    };
    for (const Crossing& c : crossings) {
        EXPECT_TRUE(tile_check(context.terrain, c.air.front().first - 1, c.surface, true, LayerA)) << c.name;
        EXPECT_TRUE(tile_check(context.terrain, c.air.back().second + 1, c.surface, true, LayerA)) << c.name;
        for (const auto& [left, right] : c.air) {
            EXPECT_FALSE(any_solid(left, c.surface - 16, right, 5855, false)) << c.name << " at " << left;
            EXPECT_GE(right - left + 1, 96) << c.name << " at " << left;
        }
        for (const auto& [left, right] : c.planks) {
            expect_floor(left, right, c.surface - 1, airborne);
            EXPECT_FALSE(any_solid(left, c.surface, right, c.surface, true)) << c.name << " at " << left;
            EXPECT_FALSE(any_solid(left, c.surface + 16, right, 5855, false)) << c.name << " at " << left;
        }
    }
    // The gorge's sinking platform fills the air between its planks but for 96 px either side.
    bool found = false;
    for (const PlacedInstance* p : placed(*room, "im_exhausted_as_it_is"))
        if (p->x.value() == 21360) {
            found = true;
            EXPECT_DOUBLE_EQ(p->y.value() - 10, 5120);
        }
    EXPECT_TRUE(found);
}

// A jump at top speed held to its top is in the air about 60 frames (6.5 * 2 / 0.21875 = 59.4 up
// and down), at 6 px a frame some 356 px on, so planks 368 px apart take it from anywhere on one
// to the next; the shortest hop (A let go at once: Ysp -4, 2 * 4 / 0.21875 = 37 frames, 227 px)
// reaches the next plank from a plank's last 240 + 128 - 227 = 141 px; and a jump from a stand at
// a plank's end with Right held gathers 0.09375 px a frame each frame, 0.09375 * 60 * 61 / 2 =
// 172 px, over the 128 px of air and the foot (7 px) that lands first.
TEST_F(StageRoomTest, TheSteppingStonesAreAJumpApart) {
    const int planks[] = {31056, 31424};
    for (const int left : planks) {
        expect_floor(left, left + 239, 5407, airborne);
        EXPECT_FALSE(any_solid(left - 128, 5392, left - 1, 5855, false)) << left;
    }
    EXPECT_EQ(planks[1] - planks[0], 368);
    EXPECT_FALSE(any_solid(31664, 5392, 31791, 5855, false));
    EXPECT_TRUE(tile_check(context.terrain, 31792, 5408, true, LayerA));
}

// A jump held to its top rises 6.5 * 30 - 0.21875 * 435 = 100 px, and its fall kills once it
// reaches 10.5 px a frame, 48 frames and 0.0625 * 48 + 0.21875 * 47 * 48 / 2 = 250 px from the top:
// 150 px under where it left. The rounded ledges come down 64, 96 and 128 px, and nowhere past
// an edge does the ground lie deeper than the tread below it, so a jump off one lands alive.
TEST_F(StageRoomTest, RoundedLedgesComeDownNoDeeperThanTheirTreads) {
    struct Ledge {
        const char* name;
        int edge, top, tread, tiles;  // tiles: the width of the face, then the tread checked after it
    };
    const Ledge ledges[] = {
        {"terrace 1", 21936, 5120, 5184, 4},  {"terrace 2", 22352, 5184, 5280, 6},
        {"terrace 3", 22864, 5280, 5408, 8},  {"the tors' first knoll", 23792, 5344, 5408, 4},
        {"the mesa's shoulder", 33232, 5216, 5344, 8},
    };
    for (const Ledge& l : ledges) {
        EXPECT_TRUE(tile_check(context.terrain, l.edge - 1, l.top, true, LayerA)) << l.name;
        EXPECT_FALSE(tile_check(context.terrain, l.edge - 1, l.top - 1, false, LayerA)) << l.name;
        for (int x = l.edge; x < l.edge + 16 * (l.tiles + 10); ++x) {
            int y = l.top;
            while (y < 5856 && !tile_check(context.terrain, x, y, false, LayerA)) ++y;
            ASSERT_LE(y, l.tread) << l.name << " at x " << x;
        }
        expect_floor(l.edge + 16 * l.tiles, l.edge + 16 * (l.tiles + 10) - 1, l.tread - 1, onFloor);
    }
}

// The terraces send a runner into the tors at 10 px a frame. A jump leaves a slope at the ground
// speed along it plus 6.5 across it: up 1:1 that is 10 sin 45 + 6.5 cos 45 = 11.7 px a frame
// upward, more than the 10.5 that kill when it lands back at the height it left. Up 1:4 (14.04
// degrees) it is 10 x 0.243 + 6.5 x 0.970 = 8.73, which climbs 8.73^2 / (2 x 0.21875) = 174 px; a
// knoll's top 64 px over the level makes the longest fall 238 px, short of the 10.5^2 / 0.4375 =
// 252 px that kill. So over the tors (x 23440 .. 25135) no rising face is steeper than 1:4 and no
// surface stands more than 64 px over the level (y 5408); the flat between them is the level.
TEST_F(StageRoomTest, TheTorsAreLowKnollsOnGentleSides) {
    SensorContext c = context;
    const double steepestRise = std::atan(0.25) * 180 / std::numbers::pi;
    double highest = 5408;
    for (int x = 23440; x < 25136; ++x) {
        int y = 5408 - 96;
        while (!tile_check(context.terrain, x, y, false, LayerA)) ++y;
        highest = std::min<double>(highest, y);
        ASSERT_LE(y, 5408) << "x " << x << ": a dip below the level";
        const double angle = tile_find_v(c, x, y - 1, true, LayerA).angle.value();
        if (angle > 0 && angle < 90) {
            EXPECT_LE(angle, steepestRise + 0.05) << "x " << x;
        }
    }
    EXPECT_GE(highest, 5408 - 64);
    EXPECT_LT(highest, 5408 - 48) << "the highest knoll";
}

// A jump on the frame a runner tops a rise keeps the rise's upward speed, Gsp sin(rise), under
// the jump's 6.5, and its fall kills at 10.5 px a frame: off a 1:1 at 5.5 px a frame it leaves at
// 3.9 + 6.5 = 10.4 px a frame, climbs 10.4^2 / 0.4375 = 248 px and comes down in the moor's dips,
// 96 px under the crest; off a 1:2 at the 10.5 px a frame the second loop gives, 4.7 + 6.5 = 11.2,
// faster than a fall may land at the height it left. Off a 1:4 the same runs climb 140 and 187 px.
// So where the route tops a rise fast with lower ground ahead, the rise is 1:4 or gentler: the way
// up to the moor's 4:1 drop (x 3888 .. 4143) and the ridge's two humps (x 11296 .. 11359 and
// 11728 .. 11791).
TEST_F(StageRoomTest, RisesToppedFastAreGentle) {
    struct Rise {
        const char* name;
        int left, right, top;  // top: a row above the whole rise
    };
    SensorContext c = context;
    const double steepest = std::atan(0.25) * 180 / std::numbers::pi;
    for (const Rise& r : {Rise{"the moor's way up", 3888, 4143, 5680}, Rise{"the ridge's first hump", 11296, 11359, 5700},
                          Rise{"the ridge's second hump", 11728, 11791, 5680}}) {
        int last = 1 << 20;
        for (int x = r.left; x <= r.right; ++x) {
            int y = r.top;
            while (!tile_check(context.terrain, x, y, false, LayerA)) ++y;
            ASSERT_GT(y, r.top) << r.name << " at x " << x << ": the top row is solid";
            EXPECT_LE(y, last) << r.name << " at x " << x << ": not a rise";
            last = y;
            const double angle = tile_find_v(c, x, y - 1, true, LayerA).angle.value();
            EXPECT_TRUE(angle == 360 || (angle > 0 && angle <= steepest + 0.05)) << r.name << " at x " << x << ": " << angle;
        }
    }
}

TEST_F(StageRoomTest, WallBlocksCarryEveryOverrideOnceAndLeaveNoSlits) {
    const auto blocks = placed(*room, "yeah_speaking_of_how_far_is_it");
    std::vector<int> uses(19, 0);
    int plain = 0;
    for (const PlacedInstance* b : blocks) {
        if (b->creationCode < 0) ++plain;
        else uses.at(static_cast<std::size_t>(b->creationCode)) += 1;
    }
    for (int n = 0; n < 19; ++n) EXPECT_EQ(uses[static_cast<std::size_t>(n)], 1) << "override " << n;
    EXPECT_GE(plain, 2);
    // Neighbours in a row touch (16 px apart) or leave room to stand and jump between them (80 px
    // of floor or more): the 18 px player never meets a slit it cannot pass.
    for (const PlacedInstance* a : blocks) {
        double nearest = 1e9;
        for (const PlacedInstance* b : blocks)
            if (b != a && b->y == a->y && b->x > a->x) nearest = std::min(nearest, b->x.value() - a->x.value());
        EXPECT_TRUE(nearest == 16 || nearest >= 96) << a->x.value() << ", " << a->y.value() << ": next " << nearest;
    }
    // No solid block touches another side by side. A block stops the player at its sides only:
    // come down on its top, the player is pushed out of the half its centre is in, 16 px and
    // more, and beside that half stood the next block, which pushes it on out of its own far side,
    // 36 px in one frame through a pair. The overrides that make a block a picture only: 0, 4, 9
    // to 14; a block with none, or with another, is solid.
    const auto solid = [](const PlacedInstance* b) {
        const int code = b->creationCode;
        return !(code == 0 || code == 4 || (code >= 9 && code <= 14));
    };
    for (const PlacedInstance* a : blocks)
        for (const PlacedInstance* b : blocks)
            EXPECT_FALSE(solid(a) && solid(b) && b->y == a->y && b->x == a->x + 16)
                << "solid blocks side by side at " << a->x.value() << " and " << b->x.value() << ", y " << a->y.value();
    // Every block stands on the ground or on another block: its bottom (y + 31) over a solid row.
    for (const PlacedInstance* b : blocks) {
        const bool onGround = tile_check(context.terrain, b->x.value(), b->y.value() + 32, false, LayerA);
        bool onBlock = false;
        for (const PlacedInstance* o : blocks) onBlock = onBlock || (o->x == b->x && o->y == b->y + 64);
        EXPECT_TRUE(onGround || onBlock) << b->x.value() << ", " << b->y.value();
    }
}

TEST_F(StageRoomTest, BossArenaIsFlatAndOpenWithTheTriggerAndTheBossInIt) {
    // The arena's floor, y 5344, from x 34864 to the end wall 768 px on, with 325 px of air over it.
    expect_floor(34864, 35631, 5343, onFloor);
    EXPECT_FALSE(any_solid(34864, 5019, 35631, 5343, false));
    const auto trigger = placed(*room, "_123456789_123456789__");
    const auto boss = placed(*room, "i_dont_want_to_talk");
    ASSERT_EQ(trigger.size(), 1u);
    ASSERT_EQ(boss.size(), 1u);
    // The arena locks 160 px either side of the trigger: floor all the way, and the boss inside,
    // standing: its hitbox's bottom (y + 19.5) on the floor's top row.
    const double tx = trigger[0]->x.value();
    expect_floor(static_cast<int>(tx) - 160, static_cast<int>(tx) + 159, 5343, onFloor);
    EXPECT_GT(boss[0]->x.value(), tx - 160 + 16);
    EXPECT_LT(boss[0]->x.value(), tx + 160 - 16);
    EXPECT_DOUBLE_EQ(boss[0]->y.value() + 20, 5344);
    // A player standing on the floor (PosY 5324) is inside the trigger box (y +- 112).
    EXPECT_LE(trigger[0]->y.value() - 112, 5324);
    EXPECT_GE(trigger[0]->y.value() + 111, 5324);
}

TEST(StageRoomRun, LoadsTheCollisionDataSetWithoutComplaint) {
    // 300 frames of the game headless: the start-up screen hands over to the stage, whose room
    // start finds its data set (no message) and whose map loads without a word on stderr.
    const testing::TempFolder dir("quillmoor-stage");
    const testing::ProgramExit run = testing::run_game(
        dir.path(), {"--frames", "300", "--data", QM_DATA_DIR, "--trace", (dir / "trace.csv").string()});
    const std::vector<std::string> rows = testing::lines_of(testing::read_file(dir / "trace.csv"));
    const std::string last = rows.empty() ? "" : rows.back();
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.find("NO COLLISION TILEDATA FOUND!"), std::string::npos) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(last.rfind("300,2,", 0), 0u) << last;
}

}  // namespace
}  // namespace qm
