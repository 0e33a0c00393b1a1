// Drawing by the runner's rules, on small sprites whose pixels are letters: origins, mirrors
// about the origin (and the player's one-pixel correction), turns, scales, parts, the alpha test,
// blending, image indices, and surfaces with their ids and target stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/draw.h"
#include "runner/runner.h"
#include "tests/bare_world.h"

namespace qm {
namespace {

// A letter is an opaque colour of that code; '.' is a pixel with alpha 0.
Pixel letter(char c) { return c == '.' ? 0u : make_pixel(c); }

Surface picture(const std::vector<std::string>& rows) {
    Surface s(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) s.at(x, y) = letter(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
    return s;
}

class DrawTest : public ::testing::Test, public BareWorld {
protected:
    void SetUp() override { data.sprites.resize(16); }

    void sprite(int index, std::vector<std::vector<std::string>> images, int xorigin = 0, int yorigin = 0) {
        Sprite s;
        s.index = index;
        for (const auto& rows : images) s.frames.push_back(picture(rows));
        s.width = s.frames.front().width;
        s.height = s.frames.front().height;
        s.xorigin = xorigin;
        s.yorigin = yorigin;
        data.sprites[static_cast<std::size_t>(index)] = std::move(s);
    }
    // A target of '.' pixels, drawn into from now on.
    void target(int width, int height) { runner.surface_set_target(runner.surface_create(width, height)); }
    std::vector<std::string> rows() {
        const Surface& s = runner.drawTarget();
        std::vector<std::string> out;
        for (int y = 0; y < s.height; ++y) {
            std::string r;
            for (int x = 0; x < s.width; ++x) {
                const Pixel p = s.at(x, y);
                r += pixel_alpha(p) == 0 ? '.' : static_cast<char>(p & 0xFF);
            }
            out.push_back(r);
        }
        return out;
    }
    using Rows = std::vector<std::string>;
};

// "ABCD" with its origin on B (column 1). At x 5 the origin column lands in column 5. Mirrored,
// the image turns about the origin's left edge (x = 5): columns 2..5 show D C B A, so B lands one
// pixel left, in column 4; drawn at x + 1, as the player's display does, B is back in column 5.
TEST_F(DrawTest, AMirroredSpriteTurnsAboutItsOriginsEdge) {
    sprite(1, {{"ABCD"}}, 1, 0);
    target(10, 3);
    draw_sprite_ext(1, 0, 5, 0, 1, 1, 0, 16777215, 1);
    draw_sprite_ext(1, 0, 5, 1, -1, 1, 0, 16777215, 1);
    draw_sprite_ext(1, 0, 6, 2, -1, 1, 0, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{"....ABCD..", "..DCBA....", "...DCBA..."}));
}

// A column A / B / C with its origin on B: drawn at y 2, B is row 2; flipped, the column turns
// about the origin's top edge (y = 2): rows 0..2 show C B A.
TEST_F(DrawTest, AFlippedSpriteTurnsAboutItsOriginsTopEdge) {
    sprite(1, {{"A", "B", "C"}}, 0, 1);
    target(2, 4);
    draw_sprite_ext(1, 0, 0, 2, 1, 1, 0, 16777215, 1);
    draw_sprite_ext(1, 0, 1, 2, 1, -1, 0, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{".C", "AB", "BA", "C."}));
}

// "AB" with its origin at its top-left, at (2, 2). Turned 90 degrees counter-clockwise on screen,
// its row points up: A's pixel is (2, 1), B's (2, 0). Turned 180 it points left: A (1, 1), B (0, 1).
// A whole turn (the player's still sprites carry 360) draws as no turn.
TEST_F(DrawTest, AnglesTurnCounterClockwiseAboutTheOrigin) {
    sprite(1, {{"AB"}});
    target(4, 3);
    draw_sprite_ext(1, 0, 2, 2, 1, 1, 90, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{"..B.", "..A.", "...."}));
    target(4, 3);
    draw_sprite_ext(1, 0, 2, 2, 1, 1, 180, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{"....", "BA..", "...."}));
    target(4, 3);
    draw_sprite_ext(1, 0, 1, 1, 1, 1, 360, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{"....", ".AB.", "...."}));
}

TEST_F(DrawTest, ScalesStretchFromTheOrigin) {
    sprite(1, {{"AB"}}, 1, 0);
    target(6, 2);
    draw_sprite_ext(1, 0, 3, 0, 2, 2, 0, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{".AABB.", ".AABB."}));
}

// A part is placed by its own top-left corner, whatever the sprite's origin; a negative y scale
// mirrors it upward from y.
TEST_F(DrawTest, APartIsPlacedByItsCornerAndMirrorsUpward) {
    sprite(1, {{"ABC", "DEF"}}, 2, 1);
    target(4, 4);
    draw_sprite_part(1, 0, 1, 0, 2, 2, 0, 0);
    draw_sprite_part_ext(1, 0, 0, 0, 2, 2, 2, 4, 1, -1, 16777215, 1);
    EXPECT_EQ(rows(), (Rows{"BC..", "EF..", "..DE", "..AB"}));
}

TEST_F(DrawTest, ImageIndicesAreTruncatedAndWrapByTheImageCount) {
    sprite(1, {{"A"}, {"B"}, {"C"}});
    target(5, 1);
    const double indices[] = {0, 4, -1, 2.9, 7.2};
    for (int i = 0; i < 5; ++i) draw_sprite(1, indices[i], i, 0);
    EXPECT_EQ(rows(), (Rows{"ABCCB"}));
}

// With the alpha test at reference 0 a texel of alpha 0 is not drawn; with blending off a texel
// replaces the pixel, alpha and all; with blending on half of red over blue mixes them.
TEST_F(DrawTest, TheAlphaTestDropsClearTexelsAndBlendingOffReplaces) {
    runner.alpha_test_enabled = true;
    runner.alpha_test_ref = 0;
    data.sprites.resize(16);
    Sprite s;
    s.frames = {Surface(2, 1)};
    s.frames[0].at(0, 0) = make_pixel(0x0000FF, 128);  // half red
    s.frames[0].at(1, 0) = make_pixel(0x00FF00, 0);    // clear green
    s.width = 2;
    s.height = 1;
    data.sprites[1] = s;
    target(2, 2);
    draw_clear(0xFF0000);  // opaque blue
    draw_sprite(1, 0, 0, 0);
    gpu_set_blendenable(false);
    draw_sprite(1, 0, 0, 1);
    gpu_set_blendenable(true);
    const Surface& t = runner.drawTarget();
    // 128 / 255 of red: 255 x 0.502 = 128 red, 255 x 0.498 = 127 blue, opaque.
    EXPECT_EQ(t.at(0, 0), make_pixel(0x7F0080, 255));
    EXPECT_EQ(t.at(1, 0), make_pixel(0xFF0000, 255));
    EXPECT_EQ(t.at(0, 1), make_pixel(0x0000FF, 128));
    EXPECT_EQ(t.at(1, 1), make_pixel(0xFF0000, 255));
    draw_sprite_ext(1, 0, 0, 0, 1, 1, 0, 16777215, 0);  // drawing alpha 0: nothing
    EXPECT_EQ(t.at(0, 0), make_pixel(0x7F0080, 255));
}

// A clear is seen by whatever draws on or reads the target next, and of two clears in a row the
// second is what shows; an opaque picture's rows and a masked one's come out the same over it.
TEST_F(DrawTest, ClearsShowTheLastColourUnderWhatIsDrawnAfter) {
    sprite(1, {{"AB", ".C"}});
    target(3, 2);
    draw_clear('X');
    draw_clear('Y');
    draw_sprite(1, 0, 1, 0);
    EXPECT_EQ(rows(), (Rows{"YAB", "YYC"}));
    draw_clear('Z');
    EXPECT_EQ(rows(), (Rows{"ZZZ", "ZZZ"}));
}

// A surface cleared to alpha 0 draws nothing onto another; once something is drawn on it, that
// shows when it is drawn, and so does a colour it is cleared to later.
TEST_F(DrawTest, ASurfaceClearedClearDrawsNothingUntilDrawnOn) {
    sprite(1, {{"A"}});
    const int overlay = runner.surface_create(2, 1);
    const int below = runner.surface_create(2, 1);
    runner.surface_set_target(below);
    draw_clear('Q');
    runner.surface_set_target(overlay);
    draw_clear_alpha('W', 0);
    runner.surface_reset_target();
    draw_surface(overlay, 0, 0);
    EXPECT_EQ(rows(), (Rows{"QQ"}));

    runner.surface_set_target(overlay);
    draw_sprite(1, 0, 1, 0);
    runner.surface_reset_target();
    draw_surface(overlay, 0, 0);
    EXPECT_EQ(rows(), (Rows{"QA"}));

    runner.surface_set_target(overlay);
    draw_clear('R');
    runner.surface_reset_target();
    draw_surface(overlay, 0, 0);
    EXPECT_EQ(rows(), (Rows{"RR"}));
}

// Ids are never reused, so an id the game kept after a free never names a new surface; targets
// stack, and a freed one is refused (drawing goes on where it went).
TEST_F(DrawTest, SurfaceIdsAreNeverReusedAndTargetsStack) {
    const int a = runner.surface_create(2, 1);
    runner.surface_free(a);
    const int b = runner.surface_create(2, 1), c = runner.surface_create(2, 1);
    EXPECT_NE(b, a);
    EXPECT_FALSE(runner.surface_exists(a));
    runner.surface_set_target(b);
    runner.surface_set_target(c);
    runner.surface_set_target(a);  // refused
    draw_clear(3);
    runner.surface_reset_target();
    EXPECT_EQ(&runner.drawTarget(), runner.surface(c));
    runner.surface_reset_target();
    draw_clear(2);
    runner.surface_reset_target();
    EXPECT_EQ(runner.surface(c)->at(1, 0), make_pixel(3));
    EXPECT_EQ(runner.surface(b)->at(1, 0), make_pixel(2));
    EXPECT_EQ(&runner.drawTarget(), &runner.screen());
}

}  // namespace
}  // namespace qm
