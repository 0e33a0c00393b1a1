// The Renderer: the world surface's geometry on the final picture, the surfaces made again when
// lost, freed at room end and resized, the overlay over the faded scene, and the fade's level.
#include <gtest/gtest.h>

#include "presentation/palette.h"
#include "runner/draw.h"
#include "runner/shader.h"
#include "tests/presentation_world.h"

namespace qm::testing {
namespace {

constexpr int kMarker = 40, kLeftOfView = 41, kLastColumn = 42, kRightOfView = 43, kShaded = 44;
constexpr int kMarkerColour = rgb(255, 0, 0), kLeftColour = rgb(0, 255, 0), kLastColour = rgb(255, 255, 0),
              kRightColour = rgb(0, 255, 255), kShadedColour = rgb(200, 100, 50);
constexpr int kClear = rgb(1, 2, 3);  // the test room's own clear colour

class RendererTest : public ::testing::Test {
protected:
    explicit RendererTest(PresentationWorld::Options o = {.stage = false, .interface = false, .palette = true})
        : world(o) {
        for (auto [sprite, colour] : {std::pair{kMarker, kMarkerColour}, {kLeftOfView, kLeftColour},
                                     {kLastColumn, kLastColour}, {kRightOfView, kRightColour}, {kShaded, kShadedColour}})
            world.add_sprite(sprite, {Surface(1, 1, opaque(colour))});
        world.start();
        world.camera().ViewX = 100;
        world.camera().ViewY = 50;
        // Behind the Renderer (depth 0), so through the palette shader; none is a key colour.
        world.painter(100).onDraw = [](Painter&) {
            draw_sprite(kMarker, 0, 100, 60);        // the view's left edge
            draw_sprite(kLeftOfView, 0, 99, 60);     // one pixel left of it, in the margin
            draw_sprite(kLastColumn, 0, 419, 60);    // ViewX + Width - 1
            draw_sprite(kRightOfView, 0, 420, 60);   // in the right margin
            draw_sprite(kShaded, 0, 150, 80);
        };
    }

    bool shows(int colour) const {
        for (Pixel p : world.runner->screen().pixels)
            if (p == opaque(colour)) return true;
        return false;
    }

    PresentationWorld world;
};

// View 0 is 336 wide at ViewX - 8 and the world surface is composed at -8: room x = ViewX is
// column 0 and ViewX + 319 column 319; a row 10 below ViewY is row 10.
TEST_F(RendererTest, TheViewsLeftEdgeIsColumnZeroAndTheMarginsAreCutOff) {
    world.run(1);
    const Surface& pic = world.picture();
    ASSERT_EQ(pic.width, 320);
    ASSERT_EQ(pic.height, 224);
    EXPECT_EQ(pic.at(0, 10), opaque(kMarkerColour));
    EXPECT_EQ(pic.at(319, 10), opaque(kLastColour));
    EXPECT_EQ(pic.at(1, 10), opaque(kClear));
    EXPECT_FALSE(shows(kLeftColour));
    EXPECT_FALSE(shows(kRightColour));
    const Surface* worldSurface = world.runner->surface(world.renderer().SurfaceLow);
    ASSERT_NE(worldSurface, nullptr);
    EXPECT_EQ(worldSurface->width, 336);
    EXPECT_EQ(worldSurface->at(7, 10), opaque(kLeftColour));
    EXPECT_EQ(worldSurface->at(8, 10), opaque(kMarkerColour));
}

TEST_F(RendererTest, LostSurfacesAreMadeAgainWithNewIdsBeforeTheViewDraws) {
    world.run(1);
    const int low = world.renderer().SurfaceLow, high = world.renderer().SurfaceHigh;
    world.runner->surface_lose_all();
    world.run(1);
    const Renderer& r = world.renderer();
    EXPECT_GT(r.SurfaceLow, high);
    EXPECT_GT(r.SurfaceHigh, high);
    EXPECT_FALSE(world.runner->surface_exists(low));
    EXPECT_FALSE(world.runner->surface_exists(high));
    EXPECT_TRUE(world.runner->surface_exists(r.SurfaceLow));
    EXPECT_TRUE(world.runner->surface_exists(r.SurfaceHigh));
    EXPECT_EQ(world.runner->view_surface_id, r.SurfaceLow);
    EXPECT_EQ(world.picture().at(0, 10), opaque(kMarkerColour));  // the same frame has the whole scene
}

TEST_F(RendererTest, RoomEndFreesBothSurfacesAndTheNewRoomMakesItsOwn) {
    world.run(1);
    const int low = world.renderer().SurfaceLow, high = world.renderer().SurfaceHigh;
    world.runner->room_restart();
    world.run(1);  // the restart is carried out at this frame's end
    EXPECT_FALSE(world.runner->surface_exists(low));
    EXPECT_FALSE(world.runner->surface_exists(high));
    world.run(1);
    EXPECT_TRUE(world.runner->surface_exists(world.renderer().SurfaceLow));
    EXPECT_NE(world.renderer().SurfaceLow, low);
}

TEST_F(RendererTest, ANewResolutionFreesTheSurfacesAndTheNextFrameMakesThemAtItsSize) {
    world.run(1);
    const int low = world.renderer().SurfaceLow;
    global.Width = 640;
    global.Height = 448;
    application_set_size(global.Width, global.Height);
    EXPECT_FALSE(world.runner->surface_exists(low));
    world.run(1);
    const Surface* w = world.runner->surface(world.renderer().SurfaceLow);
    const Surface* o = world.runner->surface(world.renderer().SurfaceHigh);
    ASSERT_TRUE(w && o);
    EXPECT_EQ(w->width, 656);
    EXPECT_EQ(w->height, 448);
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(world.picture().width, 640);
    EXPECT_EQ(world.runner->view_camera.width, 656);
}

TEST_F(RendererTest, AnOpaqueOverlayPixelCoversTheFullyFadedSceneUnfaded) {
    world.painter(-10).onGuiBegin = [this](Painter&) {
        world.runner->surface_set_target(world.renderer().SurfaceHigh);
        draw_sprite(kMarker, 0, 5, 5);
        world.runner->surface_reset_target();
    };
    fade_perform(FadeModeOut, 0, 0);
    world.run(1);
    EXPECT_EQ(world.picture().at(5, 5), opaque(kMarkerColour));
    EXPECT_EQ(world.picture().at(6, 5), opaque(0));
    EXPECT_EQ(world.picture().at(0, 10), opaque(0));
}

// The level the fade shader gets: FadeBlend 2 sends the level's whole thirds.
TEST_F(RendererTest, FadeBlendTwoSendsTheLevelInThirds) {
    Palette& p = world.palette();
    for (auto [blend, sent] : {std::pair{0, 755.0f}, {2, 251.0f}}) {
        p.FadeValue = 755;
        p.FadeSpeed = 0;
        p.FadeMode = FadeModeIn;
        p.FadeBlend = blend;
        world.run(1);
        EXPECT_EQ(shader_uniform_values(global.PalFadeValue), std::vector<float>{sent}) << "blend " << blend;
        EXPECT_EQ(shader_uniform_values(global.PalFadeColour), std::vector<float>{static_cast<float>(blend)});
    }
}

// Level 378 of the staged fade to black: red is gone (it leaves in 756..504), green is half gone
// ((378 - 252) / 252 = 0.5), blue untouched (it leaves in 252..0): (200, 100, 50) shows (0, 50, 50).
TEST_F(RendererTest, TheSceneIsComposedThroughTheFadeAtThePalettesLevel) {
    Palette& p = world.palette();
    p.FadeValue = 378;
    p.FadeSpeed = 0;
    world.run(1);
    EXPECT_EQ(world.picture().at(50, 30), opaque(rgb(0, 50, 50)));
    EXPECT_EQ(world.picture().at(0, 10), opaque(rgb(0, 0, 0)));  // (255, 0, 0): red gone
}

}  // namespace
}  // namespace qm::testing
