// A Player over a small tile map drawn in text, for the tests of the player's terrain steps. The
// steps run inside the Player's begin step, as the game runs them, so the sensors see the Player
// as their caller.
//
// Shapes of the fixture set (C = 8: FullSolid 1..8, TopSolid 9..16, SideBottomSolid above), column
// k of a tile counted from its left (a mirrored tile reads column 15 - k); every row is as wide as
// the columns reaching into it, against the tile's right side:
//   1 '#'  full block, flat (stored 360)
//   2 '/'  1:1 slope rising right, column k is k + 1 high, 45 degrees
//   3 's'  1:2 slope rising right, lower tile, column k is k div 2 + 1 high, 26.71875 degrees
//   4 'S'  2:1 slope rising right, lower tile, column k is min(2k + 2, 16) high, 63.28125 degrees
//   5 'g'  1:4 slope rising right, column k is k div 4 + 1 high, 14.0625 degrees
//   6 'w'  a flat step 12 high (stored 360)
//   7 'q'  a flat step 4 high (stored 360)
// Upper-case mirror letters: '\' is '/' mirrored (315), 'z' is 's' mirrored (333.28125), 'Z' is
// 'S' mirrored (296.71875), 'G' is 'g' mirrored (345.9375). Flipped (ceiling) tiles: 'F' is '/'
// flipped (135), 'X' is '/' flipped and mirrored (225), 'T' is 'S' flipped (116.71875), 'Y' is 'S'
// flipped and mirrored (243.28125). '^' is a TopSolid full block. Anything else is empty.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/input.h"
#include "framework/objects.h"
#include "player/player.h"
#include "probe_game.h"
#include "runner/room.h"

namespace qm::testing {

inline constexpr int kFixtureShapes = 8;

// A row of a table of cases: its name names the test and is what a failure prints.
struct NamedCase {
    const char* name;
};
template <class C>
    requires std::derived_from<C, NamedCase>
void PrintTo(const C& c, std::ostream* os) {
    *os << c.name;
}
struct CaseName {
    template <class C>
    std::string operator()(const ::testing::TestParamInfo<C>& info) const {
        return info.param.name;
    }
};

// A room framed by full blocks: floor row 7 (y 112 ..), ceiling row 0 (.. y 15), left wall
// column 0 (.. x 15), right wall column 7 (x 112 ..). The free inside is x 16 .. 111, y 16 .. 111.
inline const std::vector<std::string> kBox = {
    "########", "#......#", "#......#", "#......#", "#......#", "#......#", "#......#", "########",
};

// The Player with its events emptied: a test sets its variables and runs one step.
class TestPlayer : public Player {
public:
    void create() override {}
    void beginStep() override {
        if (step) step();
    }
    void endStep() override {}
    void draw() override {}
    void roomEnd() override {}
    std::function<void()> step;
};

inline TileColumns fixture_heights(int shape) {
    TileColumns h{};
    for (int k = 0; k < 16; ++k) {
        int v = 0;
        switch (shape) {
            case 1: v = 16; break;
            case 2: v = k + 1; break;
            case 3: v = k / 2 + 1; break;
            case 4: v = std::min(2 * k + 2, 16); break;
            case 5: v = k / 4 + 1; break;
            case 6: v = 12; break;
            case 7: v = 4; break;
            default: v = 0; break;
        }
        h[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v);
    }
    return h;
}

// Row r (from the top) is as wide as the number of columns that reach into it.
inline TileColumns widths_of(const TileColumns& heights) {
    TileColumns w{};
    for (int r = 0; r < 16; ++r) {
        int n = 0;
        for (int k = 0; k < 16; ++k) n += heights[static_cast<std::size_t>(k)] >= 16 - r ? 1 : 0;
        w[static_cast<std::size_t>(r)] = static_cast<std::uint8_t>(n);
    }
    return w;
}

inline TileData fixture_tile(char c) {
    switch (c) {
        case '#': return make_tile(1, false, false);
        case '/': return make_tile(2, false, false);
        case '\\': return make_tile(2, true, false);
        case 'F': return make_tile(2, false, true);
        case 'X': return make_tile(2, true, true);
        case 's': return make_tile(3, false, false);
        case 'z': return make_tile(3, true, false);
        case 'S': return make_tile(4, false, false);
        case 'Z': return make_tile(4, true, false);
        case 'T': return make_tile(4, false, true);
        case 'Y': return make_tile(4, true, true);
        case 'g': return make_tile(5, false, false);
        case 'G': return make_tile(5, true, false);
        case 'w': return make_tile(6, false, false);
        case 'q': return make_tile(7, false, false);
        case '^': return make_tile(1 + kFixtureShapes, false, false);
        default: return 0;
    }
}

// One Player (and an Input, and a probe object to stand on) in a room whose collision layer A is
// the map; the room is as large as the map.
class PlayerTerrain : public ::testing::Test, public ProbeWorld {
protected:
    PlayerTerrain() {
        objects.add(ObjectDef{obj::Player, "Player", [] { return std::make_unique<TestPlayer>(); }});
        objects.add(ObjectDef{obj::Input, "Input", [] { return std::make_unique<Input>(); }});
        addProbes<obj::SinkingPlatform>();
    }
    void SetUp() override { saved_ = global; }
    void TearDown() override { global = saved_; }

    // Builds the room over the map (rows of tile letters, all of one length) with a fresh Player
    // and sets the options to the game's defaults. A test may build again: the old room is gone.
    void build(const std::vector<std::string>& rows) {
        runner.reset();
        data.rooms.clear();
        const int columns = static_cast<int>(rows.at(0).size());
        RoomData& r = room(0, columns * 16, static_cast<int>(rows.size()) * 16);
        for (const char* name : {"CollisionLayerA", "CollisionLayerB"}) {
            TileLayer layer;
            layer.name = name;
            layer.visible = false;
            layer.map.columns = columns;
            layer.map.rows = static_cast<int>(rows.size());
            layer.map.cells.assign(static_cast<std::size_t>(columns) * rows.size(), 0);
            r.tileLayers.push_back(layer);
        }
        for (std::size_t row = 0; row < rows.size(); ++row)
            for (std::size_t c = 0; c < rows[row].size(); ++c)
                r.tileLayers[0].map.cells[row * static_cast<std::size_t>(columns) + c] = fixture_tile(rows[row][c]);
        for (int object : {obj::Input, obj::Player}) {
            PlacedInstance p;
            p.object = object;
            p.objectName = object == obj::Player ? "Player" : "Input";
            r.instances.push_back(p);
        }
        place(0, obj::SinkingPlatform, 0);
        start();

        global.TileData = TileDataSet{"Fixture", kFixtureShapes};
        global.TileLayers = TileLayerSet{};
        global.TileLayers->tilemap = {runner->layer_tilemap_get_id("CollisionLayerA"),
                                      runner->layer_tilemap_get_id("CollisionLayerB")};
        global.TileAngle = {0, 360, 45, 26.71875, 63.28125, 14.0625, 360, 360, 360};
        global.TileHeights.clear();
        global.TileWidths.clear();
        for (int s = 0; s <= kFixtureShapes; ++s) {
            global.TileHeights.push_back(fixture_heights(s));
            global.TileWidths.push_back(widths_of(global.TileHeights.back()));
        }
        global.PennikFloorCollision = true;
        global.WexorCrouch = false;
        global.WexorWallCollision = true;
        global.BetterPlayerTileGrip = true;
    }

    TestPlayer& player() { return static_cast<TestPlayer&>(*runner->find_first(obj::Player)); }
    // The Player at a place, on the ground or in the air.
    TestPlayer& playerAt(double posX, double posY, double angle, bool grounded) {
        TestPlayer& p = player();
        p.PosX = posX;
        p.PosY = posY;
        p.Angle = angle;
        p.Grounded = grounded;
        return p;
    }
    Input& input() { return static_cast<Input&>(*runner->find_first(obj::Input)); }
    Instance& solidObject() { return *runner->find_first(obj::SinkingPlatform); }

    // Runs `step` on the Player as its begin step.
    void run(void (Player::*step)()) {
        TestPlayer& p = player();
        p.step = [&p, step] { (p.*step)(); };
        runner->event_perform(p, EventType::BeginStep);
        p.step = nullptr;
    }

private:
    Globals saved_;
};

}  // namespace qm::testing
