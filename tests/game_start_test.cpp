// The game's globals and the Framework: GameSetup's defaults, the game start (settings, save slots,
// window, drawing state), the controllers of a stage room, the tile tables at room start and the
// cursor in full screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "collision/instance_services.h"
#include "framework/framework.h"
#include "framework/game_setup.h"
#include "framework/objects.h"
#include "probe_game.h"
#include "runner/font.h"
#include "save_folder.h"

namespace qm {
namespace {

using testing::g_hook;

// --- GameSetup -----------------------------------------------------------------------------------

TEST(GameSetupTest, GivesEveryGlobalItsDefaultOverWhatItHeld) {
    // Each global first gets a value other than its default, so an assignment that GameSetup
    // leaves out shows up below as a leftover. A global added to the checks needs a wrong value
    // here too, or its check could pass on a value it already held.
    global.WindowTitle = "x";
    global.StartRoom = 9;
    global.DevMode = true;
    global.Width = global.Height = global.ScreenBuffer = 1;
    global.KeyboardControl.fill(0);
    global.Character = Basic;
    global.ActiveSave = -1;
    global.SaveData.assign(4, SaveSlotRecord{});
    global.SaveState = global.StartFullscreen = global.WindowSize = global.MusicVolume = global.SoundVolume = 7;
    global.Score = global.Lives = global.Continues = global.Emeralds = global.ZoneID = global.StageRoom = 7;
    global.GameStartTime = 7;
    global.StarPostData = global.BonusStageData = global.SpecialRingData = global.SpecialRingList = {1};

    GameSetup();
    EXPECT_EQ(global.WindowTitle, "Quillmoor");
    EXPECT_EQ(global.StartRoom, 2);
    EXPECT_FALSE(global.DevMode);
    EXPECT_EQ(global.Width, 320);
    EXPECT_EQ(global.Height, 224);
    EXPECT_EQ(global.ScreenBuffer, 8);
    EXPECT_EQ(global.KeyboardControl, (std::array<int, 9>{38, 40, 37, 39, 90, 88, 67, 32, 13}));
    EXPECT_EQ(global.Character, 0);
    EXPECT_EQ(global.ActiveSave, 0);  // the first slot, not -1
    EXPECT_TRUE(global.SaveData.empty());  // the number 0 until the game start
    // Pointers to the globals rather than copies, so each is read after GameSetup has run. None
    // may still be the 7 it was given above.
    for (const Real* v : {&global.SaveState, &global.StartFullscreen, &global.WindowSize, &global.MusicVolume,
                          &global.SoundVolume, &global.Score, &global.Lives, &global.Continues, &global.Emeralds,
                          &global.ZoneID, &global.StageRoom, &global.GameStartTime})
        EXPECT_EQ(*v, 0);
    EXPECT_TRUE(global.StarPostData.empty() && global.BonusStageData.empty() && global.SpecialRingData.empty() &&
                global.SpecialRingList.empty());
}

TEST(GameSetupTest, TheGameplayOptions) {
    struct Option {
        const char* name;
        // A pointer to member lets one row name a flag, so the loops below both set it and read it
        // back through the same table.
        bool Globals::*field;
        bool value;
    };
    const Option options[] = {
        {"GroundSpeedcap", &Globals::GroundSpeedcap, false},
        {"AirSpeedcap", &Globals::AirSpeedcap, false},
        {"RolljumpControl", &Globals::RolljumpControl, false},
        {"PennikFloorCollision", &Globals::PennikFloorCollision, true},
        {"TamzelSlopePhysics", &Globals::TamzelSlopePhysics, false},
        {"TamzelDeathRestart", &Globals::TamzelDeathRestart, true},
        {"WexorCrouch", &Globals::WexorCrouch, false},
        {"WexorWallCollision", &Globals::WexorWallCollision, true},
        {"BrindoCamera", &Globals::BrindoCamera, false},
        {"FadeCheck", &Globals::FadeCheck, true},
        {"SmoothRotation", &Globals::SmoothRotation, true},
        {"FixRollJump", &Globals::FixRollJump, false},
        {"NoRollSpeedLimit", &Globals::NoRollSpeedLimit, false},
        {"BetterPlayerTileGrip", &Globals::BetterPlayerTileGrip, true},
    };
    // Every flag starts as the opposite of its expected value. PennikFloorCollision, for one, goes
    // in as false and must come out true, so an option that GameSetup skips cannot pass by chance.
    for (const Option& o : options) global.*o.field = !o.value;
    GameSetup();
    for (const Option& o : options) EXPECT_EQ(global.*o.field, o.value) << o.name;
}

TEST(GameSetupTest, TheFiveFontsAreNewAtEveryCall) {
    GameSetup();
    // Kept from the first call, to compare with the handle that the second call at the end stores
    // in the same global.
    const int first = global.FontDefault;
    struct Font {
        int handle;
        int sprite;
        const char* glyphs;
        bool proportional;
        int separation;
    };
    // The table copies the handles as the first GameSetup left them, so it has to be built after
    // that call and looked up before the next one replaces them.
    const Font fonts[] = {
        {global.FontDefault, 19, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890*.:!-+", false, 0},
        {global.FontMenu, 21, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:-></", false, 1},
        {global.FontCard, 15, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_", true, 1},
        {global.FontDigits1, 16, "0123456789:';", false, 1},
        {global.FontDigits2, 17, "0123456789", false, 1},
    };
    for (const Font& f : fonts) {
        const SpriteFont* font = font_get(f.handle);
        ASSERT_NE(font, nullptr) << f.glyphs;
        EXPECT_EQ(font->sprite, f.sprite) << f.glyphs;
        EXPECT_EQ(font->glyphs, f.glyphs);
        EXPECT_EQ(font->proportional, f.proportional) << f.glyphs;
        EXPECT_EQ(font->separation, f.separation) << f.glyphs;
    }
    GameSetup();
    // A second GameSetup makes another font instead of returning the old handle. A handle copied
    // out of the global earlier is therefore not the one the global holds now.
    EXPECT_NE(global.FontDefault, first);
}

// --- the Framework -------------------------------------------------------------------------------

constexpr int kControllers[] = {obj::Background, obj::Palette, obj::Renderer, obj::Camera, obj::Audio, obj::Input};

// The real Framework with probes for the controllers it makes and for a Stage.
class FrameworkTest : public testing::SaveFolderTest, public testing::ProbeWorld {
protected:
    // Registers the objects and lays out both rooms but does not start the game, so a test can
    // still write a config file or tile data before it calls start().
    void SetUp() override {
        SaveFolderTest::SetUp();
        objects.add<Framework>("Framework");
        addProbes<obj::Background, obj::Palette, obj::Renderer, obj::Camera, obj::Audio, obj::Input, obj::Stage>();
        place(rooms::StartupRoom, obj::Framework, 0);
        TileLayer a;
        a.name = "CollisionLayerA";
        room(rooms::StartRoom).tileLayers.push_back(a);
        // The position has fractions and the depth is not zero, so the test of the controllers can
        // tell which of these are passed on unchanged. The Framework must be placed before the
        // Stage, because that test expects the Stage's create to find all six controllers.
        place(rooms::StartRoom, obj::Framework, 40.5, 30.25, 3);
        place(rooms::StartRoom, obj::Stage, 2);
    }
    const WindowState& window() { return platform->window(); }
    // room_goto is followed by a frame because the change of room is carried out within runFrame.
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void enterStage() {
        runner->room_goto(rooms::StartRoom);
        runner->runFrame();
        ASSERT_EQ(runner->room(), rooms::StartRoom);
    }
};

// With no settings file the scale is 3: 3 x 320 = 960 and 3 x 224 = 672. On the 1920 x 1080
// display the middle is (1920 - 960) / 2 = 480 and (1080 - 672) / 2 = 204.
TEST_F(FrameworkTest, GameStartWithDefaultSettingsOpensA960x672WindowInTheMiddle) {
    start();
    EXPECT_EQ(window().width, 960);
    EXPECT_EQ(window().height, 672);
    EXPECT_EQ(window().x, 480);
    EXPECT_EQ(window().y, 204);
    EXPECT_FALSE(window().fullscreen);
    EXPECT_EQ(window().caption, "Quillmoor");
    EXPECT_TRUE(headless_messages(*platform).empty());  // 320 x 224 halves evenly

    // GameSetup leaves these three at 0, so the values here come from the later part of the game
    // start, which fills in the settings' own defaults.
    EXPECT_EQ(global.WindowSize, 3);
    EXPECT_EQ(global.MusicVolume, 1);
    EXPECT_EQ(global.SoundVolume, 1);
    // Four slots that each hold nothing, unlike the empty list GameSetup leaves: the game start
    // has been through the saves and found none.
    ASSERT_EQ(global.SaveData.size(), 4u);
    for (const auto& slot : global.SaveData) EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(global.GameStartTime, platform->currentDateTime());

    // The internal resolution, the view as wide as the world surface, and the drawing state.
    ASSERT_NE(runner->surface(Runner::application_surface), nullptr);
    EXPECT_EQ(runner->surface(Runner::application_surface)->width, 320);
    EXPECT_EQ(runner->surface(Runner::application_surface)->height, 224);
    EXPECT_TRUE(runner->view_enabled);
    EXPECT_TRUE(runner->view_visible);
    // 336 is the 320 of the picture plus the ScreenBuffer of 8 on either side; the height has no
    // such margin.
    EXPECT_EQ(runner->view_camera.width, 336);
    EXPECT_EQ(runner->view_camera.height, 224);
    EXPECT_TRUE(runner->surface_depth_disabled);
    EXPECT_TRUE(runner->alpha_test_enabled);
    EXPECT_EQ(runner->alpha_test_ref, 0);
}

TEST_F(FrameworkTest, TheWindowFollowsTheSizeSetting) {
    struct Case {
        const char* ini;
        int width, height;
        double x, y;
        bool fullscreen;
    };
    // The place follows from the size: at scale 2 it is (1920 - 640) / 2 = 640 and (1080 - 448) /
    // 2 = 316. Full screen does not alter the window's own size or place, as the second and third
    // rows share theirs.
    const Case cases[] = {
        {"[Video]\nSize=2\n", 640, 448, 640, 316, false},
        {"[Video]\nSize=4\nFullscreen=1\n", 1280, 896, 320, 92, true},
        {"[Video]\nSize=9\n", 1280, 896, 320, 92, false},  // 1080 holds four pictures, not nine
        {"[Video]\nSize=0\n", 320, 224, 800, 428, false},  // no size: one picture
    };
    for (const Case& c : cases) {
        // The file must be there before start(), which reads it. The cases run in one fixture, so
        // each start also has to drop the last one's settings: the third names no Fullscreen and
        // must not keep the second's.
        writeFile(saveDir / "config.ini", c.ini);
        start();
        EXPECT_EQ(window().width, c.width) << c.ini;
        EXPECT_EQ(window().height, c.height) << c.ini;
        EXPECT_EQ(window().x, c.x) << c.ini;
        EXPECT_EQ(window().y, c.y) << c.ini;
        EXPECT_EQ(window().fullscreen, c.fullscreen) << c.ini;
    }
}

// The startup room has a Framework of its own, so this shows that its being there is not enough to
// make the controllers; the room decides.
TEST_F(FrameworkTest, TheStartupRoomGetsNoControllers) {
    start();
    for (int object : kControllers) EXPECT_EQ(runner->instance_number(object), 0) << object;
}

TEST_F(FrameworkTest, AStageRoomGetsTheSixControllersInOrderAtTheFrameworksPlace) {
    start();
    struct Made {
        int object;
        double x, y, depth;
        int controllersBefore;
    };
    std::vector<Made> made;
    std::vector<int> seenByStage;
    // Set after start() and before the stage is entered, so the log holds only what the stage room
    // creates.
    g_hook = [&](Instance& self, EventType t) {
        if (t != EventType::Create) return;
        // The Stage is not one of the controllers, so it stays out of the log. It notes how many
        // of each exist at its own create instead.
        if (self.object_index == obj::Stage) {
            for (int object : kControllers) seenByStage.push_back(rt().instance_number(object));
            return;
        }
        int before = 0;
        for (int object : kControllers) before += rt().instance_number(object);
        made.push_back({self.object_index, self.x.value(), self.y.value(), self.depth.value(), before});
    };
    enterStage();
    // The hook refers to this test's local vectors, so it must be gone before they are, or a later
    // event would write to dead objects.
    g_hook = nullptr;

    // An ASSERT, because the loop below indexes six entries and would read past the end of a
    // shorter log.
    ASSERT_EQ(made.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(made[i].object, kControllers[i]) << i;
        // The Framework stands at 40.5, 30.25; its controllers get the whole numbers 40 and 30,
        // while the depth of 3 is handed on as it is.
        EXPECT_EQ(made[i].x, 40) << i;
        EXPECT_EQ(made[i].y, 30) << i;
        EXPECT_EQ(made[i].depth, 3) << i;
        // Each one's create ran before the next was made (the counts include the one being made).
        EXPECT_EQ(made[i].controllersBefore, static_cast<int>(i) + 1) << i;
    }
    EXPECT_EQ(seenByStage, (std::vector<int>{1, 1, 1, 1, 1, 1}));  // placed after the Framework
}

// Both files are filled with one byte, so any entry stands for all. The 4096 bytes of heights make
// 256 tiles of 16 bytes each. No width file is written, and the test expects that to leave
// TileWidths empty without a message.
TEST_F(FrameworkTest, RoomStartLoadsTheStageTablesAndInitialisesEveryInstance) {
    writeFile(dataDir / "tiledata/anglemapOrvak.bin", std::string(256, '\x40'));
    writeFile(dataDir / "tiledata/heightmapOrvak.bin", std::string(4096, '\x10'));
    start();
    // Still in the startup room: the tables wait for a stage room, but the Framework there already
    // has its instance variables.
    EXPECT_FALSE(global.TileData);
    EXPECT_TRUE(global.TileAngle.empty());
    for (const char* guard : {"Obj_AnimDuration", "Obj_SolidX", "Obj_HitX", "Obj_TriggerLeft", "Obj_UnloadType"})
        EXPECT_TRUE(variable_instance_exists(*runner->find_first(obj::Framework), guard)) << guard;

    enterStage();
    ASSERT_TRUE(global.TileData);
    EXPECT_EQ(global.TileData->DataSuffix, "Orvak");
    ASSERT_EQ(global.TileAngle.size(), 256u);
    // The byte 0x40 is 64, a quarter of 256, and comes out as 270 degrees, a full turn less a
    // quarter. The last entry is checked, so the table is converted to its end.
    EXPECT_EQ(global.TileAngle[255], 270);
    EXPECT_EQ(global.TileHeights.size(), 256u);
    EXPECT_TRUE(global.TileWidths.empty());
    EXPECT_TRUE(headless_messages(*platform).empty());
    int instances = 0;
    runner->with(kAllInstances, [&](Instance& inst) {
        ++instances;
        EXPECT_TRUE(variable_instance_exists(inst, "Obj_UnloadType")) << inst.object_index;
        EXPECT_EQ(inst.image_speed, 0) << inst.object_index;
    });
    EXPECT_EQ(instances, 8);  // the Framework, its six controllers and the Stage
}

// Switching to full screen does not touch the cursor itself; the next frame does. Hence the value
// is read both before and after runFrame, and once more on the way back to a window.
TEST_F(FrameworkTest, TheCursorHidesInFullScreenFromTheNextStep) {
    start();
    runner->runFrame();
    EXPECT_EQ(window().cursor, 0);
    window_set_fullscreen(true);
    EXPECT_EQ(window().cursor, 0);
    runner->runFrame();
    EXPECT_EQ(window().cursor, -1);
    window_set_fullscreen(false);
    runner->runFrame();
    EXPECT_EQ(window().cursor, 0);
}

// The three globals are moved off their starting values so that a restart which only changed the
// room would fail. The restart is carried out in the frame after game_restart, not in the call.
TEST_F(FrameworkTest, AGameRestartRunsTheGameStartAgainInTheFirstRoom) {
    start();
    enterStage();
    global.Score = 500;
    global.WindowSize = 1;
    global.SaveData.clear();
    game_restart();
    runner->runFrame();
    EXPECT_EQ(runner->room(), rooms::StartupRoom);
    EXPECT_EQ(global.Score, 0);
    EXPECT_EQ(global.WindowSize, 3);
    EXPECT_EQ(global.SaveData.size(), 4u);
    EXPECT_EQ(window().width, 960);
}

// The resolution check halves each side and asks for an even half: mod keeps the fraction, so an odd
// width (half 160.5) fails it as well as a width whose half is odd.
TEST(ResolutionCheckTest, HalvesMustBeEvenWholeNumbers) {
    // 322 halves to 161 and 226 to 113, both odd, so they warn. 324 x 228 halves to 162 x 114,
    // both even, and passes.
    const std::tuple<double, double, bool> cases[] = {
        {320, 224, false}, {322, 224, true}, {321, 224, true}, {320, 226, true}, {324, 228, false},
    };
    for (const auto& [w, h, warns] : cases)
        EXPECT_EQ(mod(Real(w) / 2, 2) != 0 || mod(Real(h) / 2, 2) != 0, warns) << w << " x " << h;
}

// The sizes come from a settings file and can be any number. Values such as 1e300 do not fit an
// int, so they must be limited before the conversion, and NaN, which fails every comparison, has
// to end at 1 as well.
TEST(WindowScaleTest, KeepsTheScaleWithinWhatTheDisplayHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int> cases[] = {
        {3, 3}, {4, 4}, {2.7, 2},  // whole scales: the fraction goes
        {5, 4}, {1e9, 4}, {1e300, 4},  // 4 x 224 = 896 fits 1080, 5 x 224 does not
        {1, 1}, {0, 1}, {0.5, 1}, {-2, 1}, {-1e300, 1}, {nan, 1},
    };
    for (const auto& [size, scale] : cases) EXPECT_EQ(window_scale_for_display(size, 320, 224, 1920, 1080), scale) << size;
    // Not even one picture fits, yet the scale stays at 1, so the window never gets a size of
    // zero.
    EXPECT_EQ(window_scale_for_display(3, 320, 224, 200, 100), 1);  // a display smaller than one picture
    // The limit comes from the display, not from a fixed 4: 2160 / 224 is about 9.6 and 3840 / 320
    // is 12, so 9 is the largest whole scale that fits.
    EXPECT_EQ(window_scale_for_display(9, 320, 224, 3840, 2160), 9);
}

}  // namespace
}  // namespace qm
