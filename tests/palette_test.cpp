// The Palette: what a drawn pixel shows through the palette lookup and the boundary row, the
// stage's colour cycle, the cycle and row scripts, and the screen fade's starts and its lag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/palette.h"
#include "runner/draw.h"
#include "runner/shader.h"
#include "tests/presentation_world.h"

namespace qm::testing {
namespace {

constexpr int kPainted = 40;  // a 3 x 1 sprite: slot 51's key, slot 7's key, a colour that is no key
constexpr int kNotAKey = rgb(9, 9, 9);

class PaletteTest : public ::testing::Test {
protected:
    explicit PaletteTest(PresentationWorld::Options o = {.stage = true, .interface = true, .palette = true})
        : world(o) {
        Surface art(3, 1);
        art.at(0, 0) = opaque(palette_colour(51, 0));
        art.at(1, 0) = opaque(palette_colour(7, 0));
        art.at(2, 0) = opaque(kNotAKey);
        world.add_sprite(kPainted, {art});
        world.start();
        world.camera().ViewX = 8;
        world.camera().ViewY = 0;
        // Draws the sprite at the view's top-left corner and at row 200, behind the Renderer.
        world.painter(100).onDraw = [](Painter&) {
            draw_sprite(kPainted, 0, 8, 0);
            draw_sprite(kPainted, 0, 8, 200);
        };
    }

    Pixel shown(int x, int y) { return world.picture().at(x, y); }

    PresentationWorld world;
};

// Rows start at 1: slot 51 shows (51, 1, 0x80) and slot 7 (7, 1, 0x80); the other colour is
// drawn as it is.
TEST_F(PaletteTest, APixelInAKeyColourShowsItsSlotAtItsRowAndOtherColoursStay) {
    world.palette().FadeValue = Palette::FadeRange;  // no fade in the way
    world.palette().FadeSpeed = 0;
    world.run(1);
    EXPECT_EQ(shown(0, 0), opaque(palette_colour(51, 1)));
    EXPECT_EQ(shown(1, 0), opaque(palette_colour(7, 1)));
    EXPECT_EQ(shown(2, 0), opaque(kNotAKey));
    world.palette().IndexType1[7] = 5;
    world.run(1);
    EXPECT_EQ(shown(1, 0), opaque(palette_colour(7, 5)));
}

// StartRoomCycle: PalDelay 6 counts down in every draw from frame 1, so the cycle writes rows in
// the draws of frames 6, 12, 18, 24, 30: rows 1, 2, 3, 4, 1. Writes are allowed from frame 2 on
// (play starts in frame 1's GUI begin), so frame 6's row 1 changes nothing and row 2 is the first
// change on screen, in frame 12.
TEST_F(PaletteTest, TheStageCyclesSlots51To54ThroughRows1To4EverySixFrames) {
    world.palette().FadeValue = Palette::FadeRange;
    world.palette().FadeSpeed = 0;
    struct Expected {
        int frame;
        Real row;
    };
    const Expected table[] = {{1, 1}, {5, 1}, {6, 1}, {11, 1}, {12, 2}, {17, 2}, {18, 3}, {24, 4}, {29, 4}, {30, 1}};
    for (const Expected& e : table) {
        world.runTo(e.frame);
        for (int slot = 51; slot <= 54; ++slot)
            EXPECT_EQ(world.palette().IndexType1[static_cast<std::size_t>(slot)], e.row) << "frame " << e.frame;
        EXPECT_EQ(shown(0, 0), opaque(palette_colour(51, to_int(e.row)))) << "frame " << e.frame;
    }
    EXPECT_EQ(world.palette().IndexType1[50], 1);
    EXPECT_EQ(world.palette().IndexType1[55], 1);
}

TEST_F(PaletteTest, ASlotHeldAtRowFiveIsLeftOutOfTheCycle) {
    world.run(1);
    palette_set_colour(PalettePrimary, 52, 5);
    world.runTo(12);
    EXPECT_EQ(world.palette().IndexType1[51], 2);
    EXPECT_EQ(world.palette().IndexType1[52], 5);
}

// The boundary row: the water line's screen row held to 0..224. ViewY 0 with the water at 100
// gives 100: both palettes are sent, and row 200 of the picture uses the secondary (a palette
// whose sampler has no texture leaves the colours as they are: here the key itself).
TEST_F(PaletteTest, RowsBelowTheWaterLineUseTheSecondaryPalette) {
    world.stage().WaterEnabled = true;
    world.stage().WaterLevel = 100;
    world.palette().FadeValue = Palette::FadeRange;
    world.palette().FadeSpeed = 0;
    world.run(1);
    EXPECT_EQ(shader_uniform_values(global.PalBoundary), std::vector<float>{100});
    EXPECT_EQ(shown(0, 0), opaque(palette_colour(51, 1)));
    EXPECT_EQ(shown(0, 200), opaque(palette_colour(51, 0)));
}

// Which sets are sent: boundary 0 (water at or above the view's top) only the secondary, 224
// (water at or below the foot, or none) only the primary. The sets sent before are kept.
TEST_F(PaletteTest, OnlyThePalettesWithRowsOnScreenAreSent) {
    struct Case {
        bool water;
        Real level;
        float bound;
        bool primary;
    };
    const Case table[] = {{false, 0, 224, true}, {true, -10, 0, false}, {true, 0, 0, false}, {true, 224, 224, true},
                          {true, 500, 224, true}};
    world.palette().ColourSet[PaletteSecondary] = world.palette().ColourSet[PalettePrimary];
    for (const Case& c : table) {
        shader_clear_all();
        world.stage().WaterEnabled = c.water;
        world.stage().WaterLevel = c.level;
        world.run(1);
        EXPECT_EQ(shader_uniform_values(global.PalBoundary), std::vector<float>{c.bound}) << c.level.value();
        EXPECT_EQ(shader_uniform_values(global.PalIndex1).size(), c.primary ? 64u : 0u) << c.level.value();
        EXPECT_EQ(shader_uniform_values(global.PalIndex2).size(), c.primary ? 0u : 64u) << c.level.value();
    }
}

// palette_updt_colour with first 2, last 4, each case from row `start` over `calls` calls.
struct CycleCase {
    const char* name;
    Real start, duration;
    int calls;
    Real row;  // after the calls
};
void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }

class PaletteCycleTest : public PaletteTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(PaletteCycleTest, StepsOnTheDurationthCallAndWrapsToTheFirstRow) {
    const CycleCase& c = GetParam();
    world.run(1);  // animations run from here
    world.palette().IndexType1[20] = c.start;
    for (int i = 0; i < c.calls; ++i) palette_updt_colour(PalettePrimary, 20, 2, 4, c.duration);
    EXPECT_EQ(world.palette().IndexType1[20], c.row);
}

// Duration 1 steps on every call, the first included; duration 3 on the 3rd, 6th ...; 0, -2 and
// 0.5 store the cycle and never step; rows above the last (7 + 1 = 8 > 4) and below the first
// (1 + 1 = 2) come to the first.
INSTANTIATE_TEST_SUITE_P(
    Palette, PaletteCycleTest,
    ::testing::Values(CycleCase{"EveryCall", 2, 1, 1, 3}, CycleCase{"EveryCallTwice", 2, 1, 2, 4},
                      CycleCase{"FourWrapsToTwo", 4, 1, 1, 2}, CycleCase{"OneClimbsToTwo", 1, 1, 1, 2},
                      CycleCase{"SevenWrapsToTwo", 7, 1, 1, 2}, CycleCase{"ThreeNotYet", 2, 3, 2, 2},
                      CycleCase{"ThreeOnTheThird", 2, 3, 3, 3}, CycleCase{"ThreeOnTheSixth", 2, 3, 6, 4},
                      CycleCase{"ZeroNever", 2, 0, 5, 2}, CycleCase{"NegativeNever", 2, -2, 5, 2},
                      CycleCase{"HalfNever", 2, 0.5, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaletteTest, AlternatingCyclesRestartEachOtherAndAManualSetRestartsTheCountdown) {
    world.run(1);
    for (int i = 0; i < 6; ++i) palette_updt_colour(PalettePrimary, 21, i % 2 == 0 ? 2 : 3, 4, 2);
    EXPECT_EQ(world.palette().IndexType1[21], 1);
    palette_updt_colour(PalettePrimary, 22, 1, 4, 3);  // started, 2 calls to go
    palette_updt_colour(PalettePrimary, 22, 1, 4, 3);
    palette_set_colour(PalettePrimary, 22, 3);          // the countdown is 3 again
    palette_updt_colour(PalettePrimary, 22, 1, 4, 3);
    palette_updt_colour(PalettePrimary, 22, 1, 4, 3);
    EXPECT_EQ(world.palette().IndexType1[22], 3);
    palette_updt_colour(PalettePrimary, 22, 1, 4, 3);
    EXPECT_EQ(world.palette().IndexType1[22], 4);
}

TEST_F(PaletteTest, RowsChangeOnlyWhileAnimationsRunAndAMissingPaletteChangesNothing) {
    // Before the first GUI begin animations are off: the write is refused.
    palette_set_colour(PalettePrimary, 30, 3);
    EXPECT_EQ(world.palette().IndexType1[30], 1);
    world.run(1);
    palette_set_colour(PalettePrimary, 30, 3);
    EXPECT_EQ(world.palette().IndexType1[30], 3);
    // No secondary palette in this room: it answers 0 and takes no row.
    EXPECT_EQ(palette_get_colour(PaletteSecondary, 30), 0);
    palette_set_colour(PaletteSecondary, 30, 4);
    EXPECT_EQ(world.palette().IndexType2[30], 1);
    palette_sync_colour(PalettePrimary, 31, 33, PalettePrimary, 30);
    for (std::size_t s : {31u, 32u, 33u}) EXPECT_EQ(world.palette().IndexType1[s], 3);
    EXPECT_EQ(world.palette().IndexType1[34], 1);
    EXPECT_THROW(palette_set_colour(PalettePrimary, 64, 1), RuntimeError);
}

// fade_perform from a level and mode: what the level, mode, blend and speed become.
struct FadeStartCase {
    const char* name;
    Real level, mode;          // before
    Real newMode, speed;       // the call (blend 0)
    Real levelAfter, modeAfter, speedAfter;
};
void PrintTo(const FadeStartCase& c, std::ostream* os) { *os << c.name; }

class FadeStartTest : public PaletteTest, public ::testing::WithParamInterface<FadeStartCase> {};

TEST_P(FadeStartTest, LevelModeAndSpeedAfterTheCall) {
    const FadeStartCase& c = GetParam();
    Palette& p = world.palette();
    p.FadeValue = c.level;
    p.FadeMode = c.mode;
    fade_perform(c.newMode, 0, c.speed);
    EXPECT_EQ(p.FadeValue, c.levelAfter);
    EXPECT_EQ(p.FadeMode, c.modeAfter);
    EXPECT_EQ(p.FadeSpeed, c.speedAfter);
}

// step = clamp(floor(speed x 36), 0, 756); a fade runs while 0.5 < level mod 756; an instant call
// or one with no fade running sets the level (instant: 756 in, 0 out; timed: 0 in, 756 out).
INSTANTIATE_TEST_SUITE_P(
    Palette, FadeStartTest,
    ::testing::Values(
        FadeStartCase{"InstantInDuringAFadeOut", 400, 0, 1, 0, 756, 1, 0},
        FadeStartCase{"InstantOutFromClear", 756, 1, 0, 0, 0, 0, 0},
        FadeStartCase{"FadeInDuringAFadeOutGoesOn", 400, 0, 1, 1, 400, 0, 36},
        FadeStartCase{"FadeOutWhenFullyFadedStartsClear", 0, 0, 0, 1, 756, 0, 36},
        FadeStartCase{"FadeInFromClearStartsFaded", 756, 1, 1, 1, 0, 1, 36},
        FadeStartCase{"PointFourIsNotRunning", 0.4, 1, 0, 1, 756, 0, 36},
        FadeStartCase{"JustBelowClearIsRunning", 755.9, 1, 0, 1, 755.9, 1, 36},
        FadeStartCase{"ModeKeptAsPassed", 756, 1, 0.7, 1, 0, 0.7, 36},
        FadeStartCase{"SpeedTwentyOneIsOneFrame", 756, 1, 0, 21, 756, 0, 756},
        FadeStartCase{"SpeedAbove21IsHeldTo756", 756, 1, 0, 30, 756, 0, 756},
        FadeStartCase{"BelowAThirtySixthIsInstant", 756, 1, 0, 1.0 / 72, 0, 0, 0},
        FadeStartCase{"NegativeIsInstant", 756, 1, 1, -1, 756, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A speed-1 fade-out started in the step of frame N: each draw first sees the level (FadeFlag),
// then takes 36 off; the picture of frame N is composed at 720 and of N + 20 at 0. The draw of N
// still sees 756 and that of N + 1 sees 720, so fade_check(1) is true from the steps of N + 2;
// FadeFlag is 2 from the draw of N + 21, so fade_check(2) is true in the steps of N + 22.
TEST_F(PaletteTest, AFadeOutIsSeenOneDrawLateByFadeCheck) {
    world.runTo(30);  // the fade-in is over
    const std::int64_t n = 31;
    std::vector<bool> active, full;
    world.painter(0).onStep = [&](Painter&) {
        if (world.stageFrame() == n) fade_perform(FadeModeOut, 0, 1);
        active.push_back(fade_check(FadeQueryActive));
        full.push_back(fade_check(FadeQueryFull));
    };
    std::vector<Real> level;
    for (std::int64_t f = n; f <= n + 22; ++f) {
        world.runTo(f);
        level.push_back(world.palette().FadeValue);
    }
    EXPECT_EQ(level[0], 720);
    EXPECT_EQ(level[1], 684);
    EXPECT_EQ(level[19], 36);
    EXPECT_EQ(level[20], 0);
    EXPECT_FALSE(active[0]);
    EXPECT_FALSE(active[1]);
    EXPECT_TRUE(active[2]);
    EXPECT_FALSE(full[21]);  // step of N + 21: the draw of N + 20 saw 36
    EXPECT_TRUE(full[22]);   // step of N + 22: the draw of N + 21 saw 0
}

TEST(FadeWithoutPalette, FadeCheckIsFalseAndFadePerformDoesNothing) {
    PresentationWorld world({.stage = false, .interface = false, .palette = false});
    world.objects = ObjectTable{};
    world.objects.add<Painter>("Painter");
    world.data.rooms[2]->instances.clear();
    world.start();
    EXPECT_FALSE(fade_check(FadeQueryActive));
    EXPECT_FALSE(fade_check(FadeQueryFull));
    EXPECT_NO_THROW(fade_perform(FadeModeOut, 0, 1));
}

}  // namespace
}  // namespace qm::testing
