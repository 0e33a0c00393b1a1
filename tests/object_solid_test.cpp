// Solid objects: the player resolved against a box - pushed out at the sides, landed on the top,
// stopped or crushed at the bottom, carried while it stands on it - and the contact flags each
// call leaves. The player has DefaultRadiusX 9 and RadiusY 19 throughout.
#include <gtest/gtest.h>

#include <string>

#include "collision/object_solid.h"
#include "level_world.h"

namespace qm {
namespace {

struct Box {
    Real x, y, solidX, solidY;
};
struct Faces {
    bool sides, top, bottom;
};
struct Flags {
    bool u = false, d = false, l = false, r = false, push = false;
};
struct PlayerState {
    Real posX, posY, xsp, ysp;
    bool grounded;
};
struct Outcome {
    Real posX, posY, xsp, ysp, gsp;
    bool grounded, onBox, pushing;
    Flags flags;
};

struct SolidCase {
    const char* name;
    Box box;
    Faces faces;
    PlayerState before;
    Outcome after;
};

// Wall block at (100, 200): Obj_SolidX 8, Obj_SolidY 32, so cw = 8 + 9 + 2 = 19, ch = 32 + 19 + 1
// = 52. A player level with its centre (py 200) has dy = 200 - 200 + 52 + 4 = 56 = clipY, far
// above any |clipX| here, so it is resolved sideways.
//   px 90: dx = 90 - 100 + 19 = 9, clipX = 9 (px <= x) -> PosX 90.5 - 9 = 81.5 (x - cw, plus .5)
//   px 81: dx = clipX = 0 -> unmoved, still flagged left
//   px 100: dx = 19, clipX = 19 (px > x is false) -> PosX 81.0, flagged right (px < x is false)
//   px 101: dx = 20, clipX = 20 - 38 + 1 = -17 -> PosX 118.0 (x + cw - 1), flagged right
//   px 110: dx = 29, clipX = -8 -> PosX 118.25
//   px 80: dx = -1, px 119: dx = 38 > 2cw - 1 = 37: outside, untouched
//   px 83, py 147: dx = 2 = clipX, dy = 147 - 200 + 56 = 3 = clipY; |2| < |3| goes sideways but
//     |clipY| <= 4: no push at all
//   px 100, py 150: dy = clipY = 6 < |clipX| 19 -> vertical, and the block has no top: nothing
//   px 86, py 149: dx = 5 = clipX, dy = 5 = clipY: the tie goes vertical, so no push either
//   px 84: dx = clipX = 3; py 148: clipY 4, not beyond 4: no push; py 149: clipY 5, pushed to
//     84.5 - 3 = 81.5. Below the centre (py > y) clipY = dy - 103: py 243 gives dy 99, clipY -4,
//     no push; py 242 gives dy 98, clipY -5, pushed
constexpr Box kWall{100, 200, 8, 32};
constexpr Faces kSidesOnly{true, false, false};

// Sinking platform at (300, 200): Obj_SolidX 32, Obj_SolidY 10, so cw = 43, ch = 30.
//   px 300, py 175: dx = 43 = clipX, dy = 175 - 200 + 30 + 4 = 9 = clipY -> vertical, lands:
//     PosY 175.3 - (9 - 4) = 170.3, Gsp = Xsp, Ysp 0, Angle 360
//   py 181: clipY 15 -> lands at 181 - 11 = 170; py 182: clipY 16 is too deep
//   py 166: clipY 0 -> lands at 170; py 165: dy -1, outside
//   px 267: r = 267 - 300 + 32 = -1, beside the platform's own columns; px 331: r = 63 lands
//   px 332: dx = 75, clipX = 75 - 86 + 1 = -10, |clipX| >= 9, r = 64: beside, nothing
//   px 258, py 200: dx = 1 = clipX, dy = 34 = clipY -> sideways, and the platform has no sides
//   px 268, py 177: dx = 11 = clipX, dy = 11 = clipY: the tie goes vertical; r = 0, over the
//     platform's first column: lands at 177.5 - (11 - 4) = 170.5
constexpr Box kPlatform{300, 200, 32, 10};
constexpr Faces kTopOnly{false, true, false};

// A box solid on every face at (250, 100), 32 x 32: cw = 16 + 11 = 27, ch = 16 + 20 = 36.
//   px 250, py 130: dx = 27 = clipX, dy = 130 - 100 + 40 = 70, clipY = 70 - 72 + 1 = -1 ->
//     vertical, bottom face: a rising player moves to PosY - (-1 - 4) = 135.5, the row
//     y + ch - 1 = 135 plus its fraction
constexpr Box kBlock{250, 100, 16, 16};
constexpr Faces kAllFaces{true, true, true};

const SolidCase kCases[] = {
    // --- sides ---
    {"GroundedWalkingIntoTheLeftSideIsPushedOutAndPushes", kWall, kSidesOnly, {90.5, 200, 2, 0, true},
     {81.5, 200, 0, 0, 0, true, false, true, {.l = true, .push = true}}},
    {"StandingStillAgainstTheLeftSideStaysAndIsOnlyTouched", kWall, kSidesOnly, {81.5, 200, 0, 0, true},
     {81.5, 200, 0, 0, 0, true, false, false, {.l = true}}},
    {"AirborneIntoTheSideStopsWithoutPushing", kWall, kSidesOnly, {90.5, 200, 2, 1, false},
     {81.5, 200, 0, 1, 0, false, false, false, {.l = true}}},
    {"WalkingAwayFromTheSideKeepsItsSpeed", kWall, kSidesOnly, {90.5, 200, -2, 0, true},
     {81.5, 200, -2, 0, -2, true, false, false, {.l = true}}},
    {"CentreOnTheBlocksXIsPushedLeftButFlaggedRight", kWall, kSidesOnly, {100, 200, 0, 0, true},
     {81, 200, 0, 0, 0, true, false, false, {.r = true}}},
    {"OnePixelRightOfTheCentreIsPushedRight", kWall, kSidesOnly, {101, 200, 0, 0, true},
     {118, 200, 0, 0, 0, true, false, false, {.r = true}}},
    {"GroundedWalkingIntoTheRightSidePushes", kWall, kSidesOnly, {110.25, 200, -1.5, 0, true},
     {118.25, 200, 0, 0, 0, true, false, true, {.r = true, .push = true}}},
    {"JustLeftOfTheCombinedBoxIsUntouched", kWall, kSidesOnly, {80.5, 200, 2, 0, true},
     {80.5, 200, 2, 0, 2, true, false, false, {}}},
    {"JustRightOfTheCombinedBoxIsUntouched", kWall, kSidesOnly, {119, 200, -2, 0, true},
     {119, 200, -2, 0, -2, true, false, false, {}}},
    {"GrazingTheTopCornerIsNotPushedSideways", kWall, kSidesOnly, {83.5, 147, 2, 0, false},
     {83.5, 147, 2, 0, 2, false, false, false, {}}},
    {"ASideOnlyBlockNeverTakesAPlayerFromAbove", kWall, kSidesOnly, {100, 150, 0, 3, false},
     {100, 150, 0, 3, 0, false, false, false, {}}},
    {"ATieOfTheOverlapsIsNotASidePush", kWall, kSidesOnly, {86.5, 149, 2, 0, true},
     {86.5, 149, 2, 0, 2, true, false, false, {}}},
    {"FourPixelsIntoTheTopRowsIsNoSidePush", kWall, kSidesOnly, {84.5, 148, 2, 0, true},
     {84.5, 148, 2, 0, 2, true, false, false, {}}},
    {"FivePixelsIntoTheTopRowsIsPushed", kWall, kSidesOnly, {84.5, 149, 2, 0, true},
     {81.5, 149, 0, 0, 0, true, false, true, {.l = true, .push = true}}},
    {"FourPixelsIntoTheBottomRowsIsNoSidePush", kWall, kSidesOnly, {84.5, 243, 2, 0, true},
     {84.5, 243, 2, 0, 2, true, false, false, {}}},
    {"FivePixelsIntoTheBottomRowsIsPushed", kWall, kSidesOnly, {84.5, 242, 2, 0, true},
     {81.5, 242, 0, 0, 0, true, false, true, {.l = true, .push = true}}},
    // --- top ---
    {"FallingOntoTheTopLands", kPlatform, kTopOnly, {300, 175.3, 1.5, 2, false},
     {300, 170.3, 1.5, 0, 1.5, true, true, false, {.u = true}}},
    {"RisingThroughTheTopDoesNotLand", kPlatform, kTopOnly, {300, 175.3, 1.5, -3, false},
     {300, 175.3, 1.5, -3, 1.5, false, false, false, {}}},
    {"FifteenPixelsDeepStillLands", kPlatform, kTopOnly, {300, 181, 0, 4, false},
     {300, 170, 0, 0, 0, true, true, false, {.u = true}}},
    {"SixteenPixelsDeepIsTooDeepToLand", kPlatform, kTopOnly, {300, 182, 0, 4, false},
     {300, 182, 0, 4, 0, false, false, false, {}}},
    {"TouchingTheTopRowLands", kPlatform, kTopOnly, {300, 166, 0, 1, false},
     {300, 170, 0, 0, 0, true, true, false, {.u = true}}},
    {"OneRowAboveTheCombinedBoxIsUntouched", kPlatform, kTopOnly, {300, 165, 0, 1, false},
     {300, 165, 0, 1, 0, false, false, false, {}}},
    {"CentreOneColumnLeftOfThePlatformDoesNotLand", kPlatform, kTopOnly, {267, 175, 0, 1, false},
     {267, 175, 0, 1, 0, false, false, false, {}}},
    {"CentreOverTheLastColumnLands", kPlatform, kTopOnly, {331, 175, 0, 1, false},
     {331, 170, 0, 0, 0, true, true, false, {.u = true}}},
    {"CentreOneColumnRightOfThePlatformDoesNotLand", kPlatform, kTopOnly, {332, 175, 0, 1, false},
     {332, 175, 0, 1, 0, false, false, false, {}}},
    {"ATopOnlyPlatformLetsThePlayerPassItsSide", kPlatform, kTopOnly, {258, 200, 3, 0, true},
     {258, 200, 3, 0, 3, true, false, false, {}}},
    {"ATieOfTheOverlapsLandsOnTheTop", kPlatform, kTopOnly, {268, 177.5, 0, 2, false},
     {268, 170.5, 0, 0, 0, true, true, false, {.u = true}}},
    // --- bottom ---
    {"RisingIntoTheBottomIsStopped", kBlock, kAllFaces, {250, 130.5, 0, -4, false},
     {250, 135.5, 0, 0, 0, false, false, false, {.d = true}}},
    {"FallingUnderTheBottomIsOnlyTouched", kBlock, kAllFaces, {250, 130.5, 0, 2, false},
     {250, 130.5, 0, 2, 0, false, false, false, {.d = true}}},
    {"GroundedAndMovingUnderTheBottomIsOnlyTouched", kBlock, kAllFaces, {250, 130.5, 0, 1, true},
     {250, 130.5, 0, 1, 0, true, false, false, {.d = true}}},
};

void PrintTo(const SolidCase& c, std::ostream* os) { *os << c.name; }

class SolidObjectCase : public ::testing::TestWithParam<SolidCase>, public testing::LevelWorld {};

TEST_P(SolidObjectCase, ResolvesThePlayerAndSetsTheFlags) {
    const SolidCase& c = GetParam();
    addProbes<obj::SinkingPlatform>();
    begin();
    Instance& box = instanceAt(obj::SinkingPlatform, c.box.x, c.box.y);
    object_set_solidbox(box, c.box.solidX, c.box.solidY, std::nullopt);
    box.Obj_SolidTouchU = box.Obj_SolidTouchD = box.Obj_SolidTouchL = box.Obj_SolidTouchR = true;  // stale
    box.Obj_SolidPush = true;
    putPlayer(c.before.posX, c.before.posY, c.before.xsp, c.before.ysp, c.before.grounded);
    Player& p = *thePlayer;
    p.Angle = 20;

    object_act_solid(box, c.faces.sides, c.faces.top, c.faces.bottom);

    EXPECT_EQ(p.PosX, c.after.posX);
    EXPECT_EQ(p.PosY, c.after.posY);
    EXPECT_EQ(p.Xsp, c.after.xsp);
    EXPECT_EQ(p.Ysp, c.after.ysp);
    EXPECT_EQ(p.Gsp, c.after.gsp);
    EXPECT_EQ(p.Grounded, c.after.grounded);
    EXPECT_EQ(p.OnObject == Real(static_cast<double>(box.id)), c.after.onBox);
    EXPECT_EQ(p.Angle, c.after.onBox ? 360 : 20);
    EXPECT_EQ(p.Pushing, c.after.pushing);
    EXPECT_EQ(box.Obj_SolidTouchU, c.after.flags.u);
    EXPECT_EQ(box.Obj_SolidTouchD, c.after.flags.d);
    EXPECT_EQ(box.Obj_SolidTouchL, c.after.flags.l);
    EXPECT_EQ(box.Obj_SolidTouchR, c.after.flags.r);
    EXPECT_EQ(box.Obj_SolidPush, c.after.flags.push);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolidObjectCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- standing on a solid ---------------------------------------------------------------------------

class StandingOnASolid : public ::testing::Test, public testing::LevelWorld {
protected:
    void SetUp() override {
        addProbes<obj::SinkingPlatform>();
        begin();
    }
    Instance& platformAt(Real x, Real y) {
        Instance& box = instanceAt(obj::SinkingPlatform, x, y);
        object_set_solidbox(box, 32, 10, std::nullopt);
        return box;
    }
    void standOn(const Instance& box, Real posX) {
        putPlayer(posX, 0, 0, 0, true);
        thePlayer->OnObject = static_cast<double>(box.id);
    }
    bool onIt(const Instance& box) const { return thePlayer->OnObject == Real(static_cast<double>(box.id)); }
};

// The standing height is y - Obj_SolidY - RadiusY - 1: 201 - 10 - 19 - 1 = 171 over a platform
// sunk one pixel, and the player moves by the platform's own x - xprevious.
TEST_F(StandingOnASolid, ThePlayerFollowsThePlatformsHeightAndMotion) {
    Instance& box = platformAt(300, 200);
    standOn(box, 310.7);
    box.x = 302;
    box.y = 201;  // moved this step: 2 right, 1 down
    object_act_solid(box, false, true, false);
    EXPECT_EQ(thePlayer->PosX, 312.7);
    EXPECT_EQ(thePlayer->PosY, 171);
    EXPECT_TRUE(onIt(box));
    EXPECT_TRUE(box.Obj_SolidTouchU);
}

// Without sides the span is the platform's own columns: r = px - x + 32 must stay in 0 .. 63.
TEST_F(StandingOnASolid, WalkingPastEitherEdgeLeavesItButStillTouchesThatFrame) {
    Instance& box = platformAt(300, 200);
    for (const auto& [posX, stays] : {std::pair{331.9, true}, {332.0, false}, {268.0, true}, {267.9, false}}) {
        standOn(box, posX);
        object_act_solid(box, false, true, false);
        EXPECT_EQ(onIt(box), stays) << "PosX " << posX;
        EXPECT_TRUE(box.Obj_SolidTouchU) << "PosX " << posX;
        EXPECT_EQ(thePlayer->PosY, 170) << "PosX " << posX;
    }
}

// With sides the span is the combined box less a pixel each side: r = px - x + 19 in 1 .. 36, so a
// player on a block at x 100 stays from px 82 to px 117.
TEST_F(StandingOnASolid, WithSidesTheSpanIsTheCombinedBoxLessAPixel) {
    Instance& box = instanceAt(obj::SinkingPlatform, 100, 200);
    object_set_solidbox(box, 8, 32, std::nullopt);
    for (const auto& [posX, stays] : {std::pair{82.0, true}, {81.9, false}, {117.9, true}, {118.0, false}}) {
        standOn(box, posX);
        object_act_solid(box, true, true, false);
        EXPECT_EQ(onIt(box), stays) << "PosX " << posX;
    }
}

// Standing on one solid is not a landing on another that the player overlaps.
TEST_F(StandingOnASolid, APlayerOnAnotherSolidDoesNotLand) {
    Instance& first = platformAt(300, 200);
    Instance& second = platformAt(300, 203);
    standOn(first, 300);
    thePlayer->PosY = 175;
    thePlayer->Ysp = 0;
    object_act_solid(second, false, true, false);
    EXPECT_TRUE(onIt(first));
    EXPECT_FALSE(second.Obj_SolidTouchU);
    EXPECT_EQ(thePlayer->PosY, 175);
}

// --- a shaped top ---------------------------------------------------------------------------------

// A 16 x 16 box at (100, 100) whose height map rises one pixel a column (map[c] = c). Standing at
// px 95: column 95 - 92 = 3, topOffset = 16 - 3 = 13, PosY = 100 - 8 + 13 - 19 - 1 = 85. Mirrored it
// reads from the right edge: column 107 - 95 = 12, topOffset 4, PosY 76. Left of the box the column
// clamps to 0: topOffset 16, PosY 88.
TEST_F(StandingOnASolid, AHeightMapShapesTheTopAndAMirroredObjectReadsItFromTheRight) {
    Instance& box = instanceAt(obj::SinkingPlatform, 100, 100);
    SolidHeightMap ramp;
    for (int c = 0; c < 16; ++c) ramp.push_back(c);
    object_set_solidbox(box, 8, 8, ramp);
    struct Row {
        Real posX, xscale, posY;
    };
    for (const Row& row : {Row{95, 1, 85}, Row{95, -1, 76}, Row{80.5, 1, 88}}) {
        box.image_xscale = row.xscale;
        standOn(box, row.posX);
        object_act_solid(box, false, true, false);
        EXPECT_EQ(thePlayer->PosY, row.posY) << "PosX " << row.posX.value() << " xscale " << row.xscale.value();
    }
}

// The landing resets an airborne player on the floor (a jump's ball ends: Spinning and Jumping
// false); a player already on the ground that walks onto the top keeps its state. The platform at
// (300, 200), the player at px 300, py 175: clipY 9, a landing to PosY 170.
TEST_F(StandingOnASolid, ALandingResetsOnlyAnAirbornePlayerOnTheFloor) {
    Instance& box = platformAt(300, 200);
    for (const bool grounded : {false, true}) {
        putPlayer(300, 175, 1, grounded ? 0 : 2, grounded);
        thePlayer->OnObject = 0;
        thePlayer->Spinning = thePlayer->Jumping = true;
        object_act_solid(box, false, true, false);
        EXPECT_TRUE(onIt(box)) << "grounded " << grounded;
        EXPECT_EQ(thePlayer->PosY, 170) << "grounded " << grounded;
        EXPECT_EQ(thePlayer->Spinning, grounded) << "grounded " << grounded;
        EXPECT_EQ(thePlayer->Jumping, grounded) << "grounded " << grounded;
    }
}

// A grounded player at rest caught under a bottom face (the block at (250, 100) as in the table,
// px 250, py 130: clipY -1, |clipX| 27 >= 1) is crushed: killed at once through the damage step.
TEST_F(StandingOnASolid, AGroundedPlayerAtRestUnderTheBottomIsCrushed) {
    Instance& box = instanceAt(obj::SinkingPlatform, 250, 100);
    object_set_solidbox(box, 16, 16, std::nullopt);
    putPlayer(250, 130.5, 0, 0, true);
    object_act_solid(box, true, true, true);
    EXPECT_TRUE(thePlayer->Death);
    EXPECT_FALSE(thePlayer->AllowCollision);
    EXPECT_TRUE(box.Obj_SolidTouchD);
    EXPECT_EQ(thePlayer->PosY, 130.5);  // the kill moves nothing itself
}

// --- when nothing happens -------------------------------------------------------------------------

class SolidGates : public StandingOnASolid {};

TEST_F(SolidGates, ADyingPlayerIsNeitherMovedNorFlagged) {
    Instance& box = platformAt(300, 200);
    putPlayer(300, 175.3, 0, 2, false);
    thePlayer->AllowCollision = false;
    box.Obj_SolidTouchL = true;
    object_act_solid(box, true, true, true);
    EXPECT_EQ(thePlayer->PosY, 175.3);
    EXPECT_FALSE(thePlayer->Grounded);
    EXPECT_FALSE(box.Obj_SolidTouchL || box.Obj_SolidTouchU);
}

// Without a Player (none in the room, or none active) there is nobody to resolve: the flags are
// cleared and nothing else happens.
TEST_F(SolidGates, WithoutAPlayerOnlyTheFlagsAreCleared) {
    Instance& box = platformAt(300, 200);
    putPlayer(300, 175.3, 0, 2, false);
    box.Obj_SolidTouchU = box.Obj_SolidPush = true;
    runner->instance_deactivate_object(*thePlayer);
    object_act_solid(box, true, true, true);
    EXPECT_FALSE(box.Obj_SolidTouchU || box.Obj_SolidPush);
    EXPECT_EQ(thePlayer->PosY, 175.3);
    EXPECT_FALSE(thePlayer->Grounded);
}

TEST_F(SolidGates, NoFacesOrNoSizeOrOutOfViewDoesNothingAndKeepsTheRider) {
    Instance& box = platformAt(300, 200);
    const auto riderUntouched = [&](const char* why) {
        standOn(box, 300);
        thePlayer->PosY = 150;
        object_act_solid(box, false, true, false);
        EXPECT_EQ(thePlayer->PosY, 150) << why;
        EXPECT_TRUE(onIt(box)) << why;
        EXPECT_FALSE(box.Obj_SolidTouchU) << why;
    };
    box.Obj_SolidX = 0.5;
    riderUntouched("half width 0.5");
    box.Obj_SolidX = 32;
    box.x = 1000;  // the view spans 0 .. 320 and the probe has no sprite
    riderUntouched("off screen");
    box.x = 300;
    standOn(box, 300);
    thePlayer->PosY = 150;
    object_act_solid(box, false, false, false);
    EXPECT_EQ(thePlayer->PosY, 150);
}

}  // namespace
}  // namespace qm
