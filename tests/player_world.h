// A room for the player's steps: the Player with the controllers it reads (an Input whose flags
// the test holds, a Stage whose boundaries the test sets, the Camera and the Palette), over a tile
// map drawn in text, with a silent mixer that tells which sounds were started.
//
// Tiles of the fixture set (one shape of each kind used; FullSolid 1 .. 3):
//   '#' full block (flat, stored angle 360), '/' slope 1:1 rising to the right (45),
//   '\' the same mirrored, rising to the left (315); '.' empty.
// A test moves the player where it wants it and sets its state; the steps run as they do in a
// frame, as the Player.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_assets.h"
#include "framework/game_setup.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "framework/stage.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "presentation/palette.h"
#include "runner/audio_mixer.h"
#include "tests/probe_game.h"
#include "tests/tile_tables.h"

namespace qm::testing {

// Flags stay as the test sets them: no device is read.
class HeldInput : public Input {
public:
    void create() override {}
    void beginStep() override {}
};

// Boundaries as the test sets them; no stage set-up, music or clock.
class FixedStage : public Stage {
public:
    void create() override {}
    void roomStart() override {}
    void endStep() override {}
};

// Stays where the test puts it; no view or clamping.
class StillCamera : public Camera {
public:
    void create() override {}
    void endStep() override {}
};

// A hazard that hurts the player from where it stands when its step runs.
class Hazard : public Instance {
public:
    static constexpr int kObject = 20;
    Hazard() : Instance(kObject) {}
    void step() override { player_damage(false, false, false); }
};

inline constexpr int kTile = 16;

inline TileColumns rising() {
    TileColumns t{};
    for (int k = 0; k < 16; ++k) t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k + 1);
    return t;
}

class PlayerWorld : public ProbeWorld {
public:
    static constexpr int kSoundLengthFrames = 48000;

    // rows: the tile map, one string a row of tiles; the player is placed at (x, y), the bottom
    // of its box one pixel above y.
    explicit PlayerWorld(const std::vector<std::string>& rows, Real x, Real y) {
        GameSetup();  // the options at their defaults
        global.TileData = TileDataSet{"Fixture", 3};
        global.TileLayers = TileLayerSet{};
        global.TileLayers->tilemap = {0, -1};
        global.TileLayers->name = {"CollisionA", "CollisionB"};
        global.TileAngle = {0, 360, 45, 360};
        global.TileHeights = {filled(0), filled(16), rising(), filled(16)};
        global.TileWidths = {filled(0), filled(16), rising(), filled(16)};

        objects.add<HeldInput>("Input");
        objects.add<Palette>("Palette");
        objects.add<Player>("Player");
        objects.add<FixedStage>("Stage");
        objects.add<StillCamera>("Camera");
        objects.add<Hazard>("Hazard");

        const int columns = static_cast<int>(rows[0].size());
        RoomData& rd = room(0, columns * kTile, static_cast<int>(rows.size()) * kTile);
        TileLayer layer;
        layer.name = "CollisionA";
        layer.map.columns = columns;
        layer.map.rows = static_cast<int>(rows.size());
        for (const std::string& row : rows)
            for (char c : row) layer.map.cells.push_back(cell_of(c));
        rd.tileLayers.push_back(layer);

        // In object order, as the game's stage room creates them.
        placeObject(obj::Input, 0, 0);
        placeObject(obj::Palette, 0, 0);
        placeObject(obj::Stage, 0, 0);
        placeObject(obj::Camera, 0, 0);
        placeObject(obj::Player, x, y);

        for (int s : {sounds::HitSound, sounds::JumpSound, sounds::RollSound, sounds::SkidSound, sounds::HitGuardSound})
            sounds.setSound(s, SoundBuffer{std::vector<float>(2 * kSoundLengthFrames, 0.0f)});
        set_mixer(&sounds);
        start();

        Stage& s = stage();
        s.RightBoundary = room_width();
        s.DeathBoundary = room_height();
    }
    ~PlayerWorld() {
        runner.reset();
        set_mixer(nullptr);
        global = Globals{};
    }

    Player& player() { return the<Player>(); }
    Input& input() { return the<Input>(); }
    Stage& stage() { return the<Stage>(); }
    Camera& camera() { return the<Camera>(); }
    Palette& palette() { return the<Palette>(); }

    // Which effects have been started, and forget them.
    bool played(int sound) { return sounds.isPlaying(sound); }
    void quiet() { sounds.stopAll(); }

    // Holds exactly these directions and buttons from now on; a jump press lasts one frame.
    void hold(bool left, bool right, bool up = false, bool down = false, bool jump = false) {
        Input& in = input();
        in.Left = left;
        in.Right = right;
        in.Up = up;
        in.Down = down;
        in.ABCPress = jump && !in.ABC;
        in.ABC = jump;
    }
    // One whole frame of the runner; the jump press lasts only this frame.
    void frame() {
        runner->runFrame();
        input().ABCPress = false;
    }
    // A hazard at (x, y) hurts the player, as its step event would.
    void hurtFrom(Real x, Real y) {
        Instance& hazard = runner->instance_create_depth(x, y, 0, Hazard::kObject);
        runner->event_perform(hazard, EventType::Step);
    }

    Mixer sounds;

private:
    static TileData cell_of(char c) {
        switch (c) {
            case '#': return make_tile(1, false, false);
            case '/': return make_tile(2, false, false);
            case '\\': return make_tile(2, true, false);
            default: return 0;
        }
    }
    void placeObject(int object, Real x, Real y) {
        PlacedInstance p;
        p.object = object;
        p.objectName = std::to_string(object);
        p.x = x;
        p.y = y;
        room(0).instances.push_back(p);
    }
};

}  // namespace qm::testing
