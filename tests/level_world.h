// A world for the level objects' tests: a Player whose variables the test sets (its own events do
// nothing), a Camera whose view the test places, and the stage's level objects or probes in their
// places, in a room built in code. No frame need run: a test calls the scripts directly.
#pragma once

#include "audio/audio.h"
#include "collision/instance_services.h"
#include "framework/globals.h"
#include "framework/input.h"
#include "framework/objects.h"
#include "framework/stage.h"
#include "player/player.h"
#include "presentation/camera.h"
#include "presentation/interface.h"
#include "presentation/palette.h"
#include "probe_game.h"

namespace qm::testing {

// The Player with no behaviour of its own: the test writes its state.
class StillPlayer : public Player {
public:
    void create() override {}
    void beginStep() override {}
    void endStep() override {}
    void draw() override {}
    void roomEnd() override {}
};

// A camera that stays where the test puts its view.
class StillCamera : public Camera {
public:
    void create() override {}
    void endStep() override {}
};

// Controllers that only hold their variables.
class StillStage : public Stage {
public:
    void create() override {}
    void roomStart() override {}
    void endStep() override {}
};
class StillAudio : public Audio {
public:
    void create() override {}
    void endStep() override {}
    void roomEnd() override {}
};
class StillInput : public Input {
public:
    void create() override {}
    void beginStep() override {}
};
class StillInterface : public Interface {
public:
    void create() override {}
    void drawGuiBegin() override {}
};

// A palette with nothing loaded: colour changes are refused quietly.
class StillPalette : public Palette {
public:
    void create() override { ColourSet.assign(2, std::nullopt); }
    void draw() override {}
};

class LevelWorld : public ProbeWorld {
public:
    LevelWorld() {
        objects.add<StillPlayer>("Player");
        objects.add<StillCamera>("Camera");
        global.Width = 320;
        global.Height = 224;
    }
    // Builds the empty room and creates the Player and the Camera, the view at (viewX, viewY).
    void begin(int width = 4096, int height = 1024, Real viewX = 0, Real viewY = 0) {
        room(0, width, height);
        start();
        thePlayer = &static_cast<Player&>(runner->instance_create_depth(0, 0, 0, obj::Player));
        camera = &static_cast<Camera&>(runner->instance_create_depth(0, 0, 0, obj::Camera));
        instance_initialise(*thePlayer);
        instance_initialise(*camera);
        camera->ViewX = viewX;
        camera->ViewY = viewY;
    }
    // An instance of the object at (x, y), its common fields given.
    Instance& instanceAt(int object, Real x, Real y) {
        Instance& i = runner->instance_create_depth(x, y, 0, object);
        instance_initialise(i);
        i.xprevious = x;
        i.yprevious = y;
        return i;
    }
    // The player at a position with speeds, standing when grounded.
    void putPlayer(Real posX, Real posY, Real xsp, Real ysp, bool grounded) {
        Player& p = *thePlayer;
        p.PosX = posX;
        p.PosY = posY;
        p.Xsp = xsp;
        p.Ysp = ysp;
        p.Gsp = xsp;
        p.Grounded = grounded;
    }

    Player* thePlayer = nullptr;
    Camera* camera = nullptr;
};

}  // namespace qm::testing
