// A stage room made in code, for the stage flow and the camera: the real Stage, Camera, Audio and
// Palette controllers (the room has no palette sprite), a Renderer that only holds the
// animation switch, an Interface that only starts play at its first draw GUI begin, a Player
// whose variables the test sets and which moves by its own speeds, and level tokens that count
// their events.
//
// Frame 1 runs in an empty room 0; the stage room (room 2, as the stage's set-up wants) is built
// at its end, so stageFrame(1) is the stage's first frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "audio/audio.h"
#include "collision/instance_services.h"
#include "framework/globals.h"
#include "framework/stage.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/audio_mixer.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "tests/probe_game.h"  // game numbers print as numbers

namespace qm::testing {

// Moves by Xsp and Ysp each begin step and, while airborne, gains Grv; nothing else. Its create
// puts the camera on it as the player's start-up does.
struct ScriptedPlayer : Player {
    void create() override {
        PosX = x;
        PosY = y;
        Camera& c = the<Camera>();
        c.PosX = PosX - global.Width / 2;
        c.PosY = PosY - global.Height / 2 + 16;
    }
    void beginStep() override {
        PosX += Xsp;
        PosY += Ysp;
        if (!Grounded) Ysp += Grv;
    }
    void endStep() override {}
    void draw() override {}
    void roomEnd() override {}

    // What the player's death leaves: the fall starts at 7 px a frame upward.
    void die() {
        the<Camera>().Enabled = false;
        Death = true;
        AllowCollision = false;
        Grounded = false;
        Animation = AnimDeath;
        Ysp = -7;
        Xsp = Gsp = 0;
        Grv = 0.21875;
    }
};

struct SwitchOnlyRenderer : Renderer {
    void create() override {}
};

struct PlayStarter : Instance {
    static constexpr int kObject = obj::Interface;
    PlayStarter() : Instance(kObject) {}
    void drawGuiBegin() override {
        if (started) return;
        started = true;
        Stage& s = the<Stage>();
        s.UpdateObjects = true;
        s.TimeEnabled = 1;
        the<Renderer>().UpdateAnimations = true;
    }
    bool started = false;
};

// A level object that counts its events. Its create sets the unload type `nextUnload` holds.
struct Token : Instance {
    static constexpr int kObject = obj::SinkingPlatform;
    Token() : Instance(kObject) {}
    void create() override {
        ++creates;
        unloadType = nextUnload;
        if (unloadType != UnloadNever) object_set_unload(*this, unloadType);
    }
    void beginStep() override { ++beginSteps; }
    void step() override { ++steps; }
    void draw() override { ++draws; }

    static inline int nextUnload = UnloadNever;
    int unloadType = UnloadNever;
    int creates = 0, beginSteps = 0, steps = 0, draws = 0;
};

class StageWorld {
public:
    static constexpr int kRoomWidth = 4096;
    static constexpr int kRoomHeight = 5856;

    // The player starts at (x, y) on the ground.
    explicit StageWorld(Real playerX = 1000, Real playerY = 5000) {
        global = Globals{};
        global.Width = 320;
        global.Height = 224;
        global.ScreenBuffer = 8;
        global.TamzelDeathRestart = true;
        global.MusicVolume = 1;
        Token::nextUnload = UnloadNever;
        mixer.setSound(2, SoundBuffer{std::vector<float>(48000 * 4, 0.25f)});  // the stage theme, 2 s
        set_mixer(&mixer);

        objects.add<Palette>("Palette");
        objects.add<ScriptedPlayer>("Player");
        objects.add<PlayStarter>("Interface");
        objects.add<Stage>("Stage");
        objects.add<Audio>("Audio");
        objects.add<SwitchOnlyRenderer>("Renderer");
        objects.add<Token>("Token");
        objects.add<Camera>("Camera");

        data.rooms.resize(3);
        data.rooms[0] = make_room(0, 320, 224);
        RoomData stage = make_room(2, kRoomWidth, kRoomHeight);
        // The controllers first, as the Framework makes them, then the stage's own objects.
        for (int object : {obj::Palette, obj::Renderer, obj::Camera, obj::Audio, obj::Stage, obj::Interface})
            stage.instances.push_back(PlacedInstance{object, "controller"});
        PlacedInstance start{obj::Player, "Player", playerX, playerY};
        stage.instances.push_back(start);
        data.rooms[2] = stage;

        runner = std::make_unique<Runner>(*platform, data, objects);
        runner->addFrameObserver([this](Runner& r) {
            if (observe) observe(r.frame() - 1);
        });
        runner->startGame();
        runner->room_goto(2);
        runner->runFrame();
        player().Grounded = true;
    }
    ~StageWorld() {
        runner.reset();
        set_mixer(nullptr);
        global = Globals{};
    }
    StageWorld(const StageWorld&) = delete;
    StageWorld& operator=(const StageWorld&) = delete;

    // Frames counted from the stage room's first.
    std::int64_t stageFrame() const { return runner->frame() - 1; }
    void runTo(std::int64_t frame) {
        while (stageFrame() < frame) runner->runFrame();
    }
    void run(int frames) { runTo(stageFrame() + frames); }

    ScriptedPlayer& player() { return the<ScriptedPlayer>(); }
    Stage& stage() { return the<Stage>(); }
    Camera& camera() { return the<Camera>(); }
    Palette& palette() { return the<Palette>(); }
    Audio& audio() { return the<Audio>(); }

    Token& token(Real x, Real y, int unload = UnloadNever) {
        Token::nextUnload = unload;
        auto& t = static_cast<Token&>(runner->instance_create_depth(x, y, 0, Token::kObject));
        instance_initialise(t);
        Token::nextUnload = UnloadNever;
        return t;
    }

    static RoomData make_room(int index, int width, int height) {
        RoomData r;
        r.index = index;
        r.name = "Room" + std::to_string(index);
        r.file = r.name + ".tmj";
        r.width = width;
        r.height = height;
        return r;
    }

    // Called after every frame's last event with the stage frame's number.
    std::function<void(std::int64_t)> observe;

    Mixer mixer;
    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    std::unique_ptr<Runner> runner;
};

}  // namespace qm::testing
