// The sensor scripts as the game's objects call them: the terrain comes from the room the runner
// holds (its collision tilemaps by the ids in TileLayers, its size), and the solidity rules from
// who is calling - the Player by its Grounded and FloorMode, any other object by the object rules.
//
// Map (4 x 3 tiles, room 64 x 48): one TopSolid full tile in column 1 of row 1 (x 16 .. 31,
// y 16 .. 31) on layer A; layer B empty. Fixture shapes (C = 4): 1 full, 3 a 4-high step; a
// cell outside the map reads shape 3, mirrored and flipped, SideBottomSolid.
#include <gtest/gtest.h>

#include <functional>

#include "collision/tile_pairs.h"
#include "collision/tile_sensors.h"
#include "framework/objects.h"
#include "player/player.h"
#include "probe_game.h"
#include "tests/tile_tables.h"

namespace qm {
namespace {

std::function<void()> g_playerStep;

// The Player with a begin step the test fills in, and no end step: the room's object 6 is a probe,
// not the Stage the end step's gate reads.
class ProbedPlayer : public Player {
public:
    void beginStep() override {
        if (g_playerStep) g_playerStep();
    }
    void endStep() override {}
};

using testing::bottom_rows;
using testing::filled;

class SensorScriptTest : public ::testing::Test, public testing::ProbeWorld {
protected:
    void SetUp() override {
        objects.add(ObjectDef{obj::Player, "Player", [] { return std::make_unique<ProbedPlayer>(); }});
        addProbes<obj::Stage>();
        RoomData& r = room(0, 64, 48);
        for (const char* name : {"CollisionLayerB", "CollisionLayerA"}) {
            TileLayer layer;
            layer.name = name;
            layer.visible = false;
            layer.map.columns = 4;
            layer.map.rows = 3;
            layer.map.cells.assign(12, 0);
            r.tileLayers.push_back(layer);
        }
        r.tileLayers[1].map.cells[1 * 4 + 1] = make_tile(1 + 4, false, false);  // TopSolid full
        PlacedInstance player;
        player.object = obj::Player;
        player.objectName = "Player";
        player.x = 1;
        r.instances.push_back(player);
        place(0, obj::Stage, 2);
        start();

        global.TileData = TileDataSet{"Fixture", 4};
        global.TileLayers = TileLayerSet{};
        global.TileLayers->tilemap = {runner->layer_tilemap_get_id("CollisionLayerA"),
                                      runner->layer_tilemap_get_id("CollisionLayerB")};
        global.TileAngle = {0, 360, 45, 360, 180};
        global.TileHeights = {filled(0), filled(16), filled(8), filled(4), filled(8)};
        global.TileWidths = {filled(0), filled(16), filled(8), bottom_rows(4), bottom_rows(8)};
    }
    void TearDown() override { g_playerStep = nullptr; }

    Player& player() { return static_cast<Player&>(*runner->find_first(obj::Player)); }

    // Runs one frame with the probe calls made inside the Player's begin step.
    std::vector<SensorResult> asPlayer(bool grounded, int floorMode, const std::function<std::vector<SensorResult>()>& probes) {
        player().Grounded = grounded;
        player().CollisionMode[0] = floorMode;
        std::vector<SensorResult> out;
        g_playerStep = [&] { out = probes(); };
        runner->runFrame();
        g_playerStep = nullptr;
        return out;
    }
};

void expect_result(const SensorResult& r, double distance, double angle) {
    EXPECT_DOUBLE_EQ(r.distance.value(), distance);
    EXPECT_DOUBLE_EQ(r.angle.value(), angle);
}

TEST_F(SensorScriptTest, ThePlayerPassesTopSolidByItsFloorMode) {
    const auto probes = [] {
        return std::vector<SensorResult>{tile_find_v(20, 5, true, LayerA), tile_find_v(20, 40, false, LayerA)};
    };
    // On the floor: a floor from above (16 + 15 - 16 - 5), nothing from below.
    auto r = asPlayer(true, Floor, probes);
    ASSERT_EQ(r.size(), 2u);
    expect_result(r[0], 10, 360);
    expect_result(r[1], 32, noone);
    // On the ceiling: the other way round (40 - 32).
    r = asPlayer(true, Ceiling, probes);
    expect_result(r[0], 32, noone);
    expect_result(r[1], 8, 180);
    // In the air: like any object, only the floor.
    r = asPlayer(false, Ceiling, probes);
    expect_result(r[0], 10, 360);
    expect_result(r[1], 32, noone);
}

TEST_F(SensorScriptTest, AnotherObjectProbesFromOnePixelUpAndLeft) {
    std::vector<SensorResult> r;
    testing::g_hook = [&](Instance&, EventType type) {
        if (type == EventType::Step) r = {tile_find_v(21, 6, true, LayerA), tile_find_v(20, 40, false, LayerA)};
    };
    runner->runFrame();
    testing::g_hook = nullptr;
    ASSERT_EQ(r.size(), 2u);
    expect_result(r[0], 10, 360);  // read at (20, 5)
    expect_result(r[1], 32, noone);
}

TEST_F(SensorScriptTest, TerrainComesFromTheRoomsLayersAndSize) {
    const auto probes = [] {
        return std::vector<SensorResult>{
            tile_find_v(20, 5, true, LayerB),    // layer B is empty: two empty tiles, 16 + 15 - 0 - 5
            tile_find_h(64, 17, true, LayerA),   // the room's edge: outside the map row 14 of the flipped step is full,
                                                 // the tile back empty: 64 + 15 - 16 - 64
            tile_find_h(65, 17, true, LayerA),   // past the room's edge
            tile_find_2v(20, 5, 40, 5, true, noone, LayerA),  // the TopSolid tile is the nearer
        };
    };
    const auto r = asPlayer(false, Floor, probes);
    ASSERT_EQ(r.size(), 4u);
    expect_result(r[0], 26, noone);
    expect_result(r[1], -1, 90);
    expect_result(r[2], 32, noone);
    expect_result(r[3], 10, 360);
    EXPECT_TRUE(tile_check(20, 20, false, LayerA));
    EXPECT_FALSE(tile_check(20, 20, true, LayerA));
    // Outside any event no instance is calling: the object rules apply.
    EXPECT_FALSE(tile_ignore_v(5, true));
    EXPECT_TRUE(tile_ignore_h(5, true));
}

}  // namespace
}  // namespace qm
