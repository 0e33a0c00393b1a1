// A stage room made in code for the presentation: the real Palette, Renderer and Interface, a
// camera held where the test puts it, painters that draw what the test asks in their events, and
// small sprites made in the test. The palette sprite's texel (row, slot) is colour
// palette_colour(slot, row): red = slot, green = row, blue 0x80, so a pixel painted with slot s's
// key (row 0) shows (s, r, 0x80) at row r.
//
// Frame 1 runs in an empty room 0; the stage room (room 2) is built at its end, so stageFrame(1)
// is the stage's first frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "framework/globals.h"
#include "framework/stage.h"
#include "presentation/camera.h"
#include "presentation/interface.h"
#include "presentation/palette.h"
#include "presentation/renderer.h"
#include "runner/platform_headless.h"
#include "runner/runner.h"
#include "tests/probe_game.h"  // game numbers print as numbers
#include "tests/stage_world.h"

namespace qm::testing {

constexpr int rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr Pixel opaque(int colour) { return make_pixel(colour, 255); }
constexpr int palette_colour(int slot, int row) { return rgb(slot, row, 0x80); }

// A camera that stays where the test puts ViewX and ViewY and moves view 0 there.
struct HeldCamera : Camera {
    void create() override { application_set_size(global.Width, global.Height); }
    void endStep() override {
        rt().view_camera.x = (ViewX - global.ScreenBuffer).value();
        rt().view_camera.y = ViewY.value();
    }
};

// A Stage with no set-up of its own: the test sets its water and switches.
struct QuietStage : Stage {
    void create() override {}
    void roomStart() override {}
    void endStep() override {}
};

// Does in its events what the test puts in its hooks.
struct Painter : Instance {
    static constexpr int kObject = obj::SinkingPlatform;
    Painter() : Instance(kObject) {}
    void create() override {
        if (onCreate) onCreate(*this);
    }
    void step() override {
        if (onStep) onStep(*this);
    }
    void draw() override {
        if (onDraw) onDraw(*this);
    }
    void endStep() override {
        if (onEndStep) onEndStep(*this);
    }
    void drawGuiBegin() override {
        if (onGuiBegin) onGuiBegin(*this);
    }
    std::function<void(Painter&)> onStep, onEndStep, onDraw, onGuiBegin;
    static inline std::function<void(Painter&)> onCreate;  // for the painters made from now on
};

class PresentationWorld {
public:
    static constexpr int kRoomWidth = 2048;
    static constexpr int kRoomHeight = 1024;

    struct Options {
        bool stage = false;      // a QuietStage in the room
        bool interface = true;   // the Interface (it starts the fade-in and play)
        bool palette = true;     // the palette sprite 8
    };

    PresentationWorld() : PresentationWorld(Options{}) {}
    explicit PresentationWorld(Options o) {
        global = Globals{};
        global.Width = 320;
        global.Height = 224;
        global.ScreenBuffer = 8;
        look_up_shader_handles();

        objects.add<Palette>("Palette");
        objects.add<Renderer>("Renderer");
        objects.add<HeldCamera>("Camera");
        objects.add<Interface>("Interface");
        objects.add<QuietStage>("Stage");
        objects.add<Painter>("Painter");

        data.sprites.resize(64);
        if (o.palette) {
            Surface pal(6, kColourSlots);
            for (int slot = 0; slot < kColourSlots; ++slot)
                for (int row = 0; row < 6; ++row) pal.at(row, slot) = opaque(palette_colour(slot, row));
            add_sprite(StagePaletteSprite, {pal});
        }
        data.rooms.resize(3);
        data.rooms[0] = make_room(0);
        RoomData stage = make_room(2);
        stage.backgroundColour = rgb(1, 2, 3);
        std::vector<int> placed{obj::Palette, obj::Renderer, obj::Camera};
        if (o.stage) placed.push_back(obj::Stage);
        if (o.interface) placed.push_back(obj::Interface);
        for (int object : placed) stage.instances.push_back(PlacedInstance{object, "controller"});
        data.rooms[2] = stage;
    }
    ~PresentationWorld() {
        runner.reset();
        global = Globals{};
    }
    PresentationWorld(const PresentationWorld&) = delete;
    PresentationWorld& operator=(const PresentationWorld&) = delete;

    // A sprite of the images (all one size) with its origin.
    Sprite& add_sprite(int index, std::vector<Surface> images, int xorigin = 0, int yorigin = 0) {
        Sprite s;
        s.index = index;
        s.name = "Sprite" + std::to_string(index);
        s.width = images.front().width;
        s.height = images.front().height;
        s.xorigin = xorigin;
        s.yorigin = yorigin;
        s.frames = std::move(images);
        data.sprites[static_cast<std::size_t>(index)] = std::move(s);
        return *data.sprites[static_cast<std::size_t>(index)];
    }

    // Starts the runner and enters the stage room: after this the stage's frame 0 is done.
    void start() {
        runner = std::make_unique<Runner>(*platform, data, objects);
        runner->startGame();
        runner->room_goto(2);
        runner->runFrame();
    }

    std::int64_t stageFrame() const { return runner->frame() - 1; }
    void runTo(std::int64_t frame) {
        while (stageFrame() < frame) runner->runFrame();
    }
    void run(int frames) { runTo(stageFrame() + frames); }

    Painter& painter(Real depth) {
        return static_cast<Painter&>(runner->instance_create_depth(0, 0, depth, obj::SinkingPlatform));
    }

    Palette& palette() { return the<Palette>(); }
    Renderer& renderer() { return the<Renderer>(); }
    HeldCamera& camera() { return static_cast<HeldCamera&>(the<Camera>()); }
    Interface& interface() { return the<Interface>(); }
    QuietStage& stage() { return static_cast<QuietStage&>(the<Stage>()); }
    // The picture shown at the end of the last frame.
    const Surface& picture() { return runner->screen(); }

    static RoomData make_room(int index) { return StageWorld::make_room(index, kRoomWidth, kRoomHeight); }

    std::unique_ptr<Platform> platform = make_headless_platform();
    GameData data;
    ObjectTable objects;
    std::unique_ptr<Runner> runner;
};

}  // namespace qm::testing
