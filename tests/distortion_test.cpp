// The wave distortion's set-up and its per-frame values: the modes, the bands' bounds and the
// water split, the phases, the layers it goes on, and the framed message when the filter is
// missing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "presentation/distortion.h"
#include "runner/draw.h"
#include "runner/fx.h"
#include "runner/texture.h"
#include "tests/presentation_world.h"

namespace qm::testing {
namespace {

constexpr int kWave = 40;

class DistortionTest : public ::testing::Test {
protected:
    explicit DistortionTest(bool stage) : world({.stage = stage, .interface = true, .palette = true}) {
        world.add_sprite(kWave, {Surface(4, 8)});
        RoomData& room = *world.data.rooms[2];
        room.tileLayers.push_back(TileLayer{"Front", 100, true, -1, {}});
        world.start();
        world.camera().ViewY = 100;
    }
    ~DistortionTest() override { fx_install_wave_filter(true); }

    Renderer& renderer() { return world.renderer(); }
    double param(std::size_t slot, const char* name, std::size_t at = 0) {
        const FilterEffect* fx = fx_get(to_int(renderer().DistortionEffect[slot]));
        return fx ? fx->number(name, at) : -1;
    }
    bool has(std::size_t slot, const char* name) {
        const FilterEffect* fx = fx_get(to_int(renderer().DistortionEffect[slot]));
        return fx && fx->parameters.contains(name);
    }

    PresentationWorld world;
};

struct ScreenDistortion : DistortionTest {
    ScreenDistortion() : DistortionTest(false) {}
};
struct StageDistortion : DistortionTest {
    StageDistortion() : DistortionTest(true) {}
};

// Without a Stage only the upper band is loaded; the bands meet at the room's foot (1024).
TEST_F(ScreenDistortion, OnlyTheUpperBandAndTheRoomsFootAsTheSplit) {
    distortion_set(renderer(), kWave, kWave, 1.5, std::nullopt, std::nullopt);
    EXPECT_EQ(renderer().DistortionMode[DistortionFG], "Screen");
    EXPECT_TRUE(renderer().DistortionLoaded[DistortionFG][WaveBandUpper]);
    EXPECT_FALSE(renderer().DistortionLoaded[DistortionFG][WaveBandLower]);
    EXPECT_EQ(param(0, "g_WaveData1"), kWave);
    EXPECT_FALSE(has(0, "g_WaveData2"));
    // The wave sprite is its own 4 x 8 page: the first texel's centre and the texel height.
    EXPECT_EQ(param(0, "g_DataParams1", 0), 0.125);
    EXPECT_EQ(param(0, "g_DataParams1", 1), 0.0625);
    EXPECT_EQ(param(0, "g_DataParams1", 2), 0.125);
    EXPECT_EQ(param(0, "g_Bound4"), 1024);
    EXPECT_EQ(param(0, "g_ScreenWid"), 336);
    world.run(3);  // animations run from the first frame's GUI begin: 2 frames of phase
    EXPECT_EQ(param(0, "g_Bound2"), 1024);
    EXPECT_EQ(param(0, "g_Bound3"), 1024);
    EXPECT_EQ(param(0, "g_Bound1"), 0);
    EXPECT_EQ(param(0, "g_WaveY1"), 103);  // floor(2 x 1.5 + 100)
}

// The split is the water line's screen row rounded up and held to 0..224: water at ViewY gives 0,
// at ViewY + 224 gives 224, 10.3 rows below the top 11. Both bands loaded with no range: the
// upper starts at 0 and the lower ends at 224.
TEST_F(StageDistortion, TheBandsMeetAtTheWaterLine) {
    distortion_set(renderer(), kWave, kWave, 0, std::nullopt, std::nullopt);
    EXPECT_EQ(renderer().DistortionMode[DistortionFG], "Stage");
    EXPECT_TRUE(renderer().DistortionLoaded[DistortionFG][WaveBandLower]);
    for (auto [water, split] : {std::pair{100.0, 0.0}, {324.0, 224.0}, {110.3, 11.0}, {50.0, 0.0}, {900.0, 224.0}}) {
        world.stage().WaterLevel = water;
        world.run(1);
        EXPECT_EQ(param(0, "g_Bound2"), split) << water;
        EXPECT_EQ(param(0, "g_Bound1"), 0);
        EXPECT_EQ(param(0, "g_Bound3"), 224);
    }
}

TEST_F(StageDistortion, RangesAreHeldToTheScreenAndPhasesRunWithTheWorld) {
    world.run(1);  // play has started
    distortion_set(renderer(), kWave, kWave, 2, std::nullopt, DistortionRange{150, 5000});
    world.stage().WaterLevel = 200;
    world.stage().UpdateObjects = false;
    world.run(3);
    EXPECT_EQ(param(0, "g_Bound1"), 50);   // 150 - 100
    EXPECT_EQ(param(0, "g_Bound3"), 224);  // 4900 held to 224
    EXPECT_EQ(param(0, "g_WaveY2"), 100);  // the world stood still: no phase yet
    world.stage().UpdateObjects = true;
    world.run(3);
    EXPECT_EQ(param(0, "g_WaveY2"), 106);
    distortion_set(renderer(), kWave, kWave, 2, std::nullopt, DistortionRange{-50, 120});
    world.run(1);
    EXPECT_EQ(param(0, "g_Bound1"), 0);
    EXPECT_EQ(param(0, "g_Bound3"), 20);
}

TEST_F(StageDistortion, TheEffectGoesOnTheNamedLayersOnly) {
    distortion_set(renderer(), kWave, noone, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(world.runner->layer_get_fx(0), -1);
    EXPECT_FALSE(renderer().DistortionLoaded[DistortionFG][WaveBandLower]);
    distortion_set(renderer(), kWave, noone, 1, std::vector<LayerRef>{std::string("Front")}, std::nullopt);
    EXPECT_EQ(world.runner->layer_get_fx(0), to_int(renderer().DistortionEffect[DistortionFG]));
}

// The filter draws the layer's depth apart and shifts its rows: a wave of red 130 moves rows 2 to
// the right, one of red 127 1 to the left. ViewY 100 with the water at 200 splits at row 100.
TEST_F(StageDistortion, TheFilterShiftsTheRowsOfItsLayerByEachBandsWave) {
    constexpr int kRight = 43, kLeft = 44, kLine = 45;
    world.add_sprite(kRight, {Surface(1, 4, make_pixel(130))});
    world.add_sprite(kLeft, {Surface(1, 4, make_pixel(127))});
    world.add_sprite(kLine, {Surface(1, 224, make_pixel(rgb(9, 9, 9)))});
    world.camera().ViewX = 8;  // room x is world surface column x
    world.stage().WaterLevel = 200;
    world.painter(100).onDraw = [](Painter&) { draw_sprite(kLine, 0, 20, 100); };  // on the layer
    world.painter(90).onDraw = [](Painter&) { draw_sprite(kLine, 0, 40, 100); };   // in front of it
    distortion_set(renderer(), kRight, kLeft, 0, std::vector<LayerRef>{std::string("Front")}, std::nullopt);
    world.run(1);
    const Surface& s = *world.runner->surface(renderer().SurfaceLow);
    const Pixel line = opaque(rgb(9, 9, 9));
    for (int y : {0, 50, 99}) {
        EXPECT_EQ(s.at(22, y), line) << y;
        EXPECT_NE(s.at(20, y), line) << y;
    }
    for (int y : {100, 223}) {
        EXPECT_EQ(s.at(19, y), line) << y;
        EXPECT_NE(s.at(20, y), line) << y;
    }
    for (int y : {0, 150}) EXPECT_EQ(s.at(40, y), line) << y;
}

// A missing filter: one framed text to the debug output, the slot off, what was written before
// the error kept; play goes on.
TEST_F(StageDistortion, AMissingFilterIsReportedInAFrameAndLeavesTheSlotOff) {
    fx_install_wave_filter(false);
    ::testing::internal::CaptureStderr();
    distortion_set(renderer(), kWave, kWave, 1, std::nullopt, std::nullopt);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string rule(45, '=');
    EXPECT_EQ(err, "\n" + rule + " \ndistortion_set function didn't proceed,  \nan error has occured! \n\n"
                   "If you don't have the effect, please, install it from the Release Package you downloaded. \n"
                   "You may also get this message because you configured the distortion incorrectly. \n" +
                   rule + "\n");
    EXPECT_EQ(renderer().DistortionEffect[DistortionFG], noone);
    EXPECT_EQ(renderer().DistortionMode[DistortionFG], "Stage");
    EXPECT_NO_THROW(world.run(2));
    // The background slot needs the Background's layer: without a Background it fails the same way.
    fx_install_wave_filter(true);
    ::testing::internal::CaptureStderr();
    distortion_set_bg(renderer(), kWave, noone, 1, std::nullopt);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("distortion_set_bg function didn't proceed"),
              std::string::npos);
    EXPECT_EQ(renderer().DistortionEffect[DistortionBG], noone);
}

}  // namespace
}  // namespace qm::testing
