// The grounded player's floor collision: which side its floor lies on, following the floor on
// slopes and in each floor mode, losing it, and the tile-grip and speed-tolerance options.
//
// Standing box: RX 9, RY 19 unless a case says otherwise. Every distance below is worked out from
// the sensor rules: a downward sensor at y over a tile whose column is h high, found in the tile
// starting at `base`, gives base + 15 - h - y; an upward one y - (base + h); a rightward one
// base + 15 - w - x; a leftward one x - (base + w).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/globals.h"
#include "player/player.h"
#include "tests/player_terrain.h"

namespace qm {
namespace {

using testing::kBox;
using testing::PlayerTerrain;

// A 1:1 slope rising right from the bottom left corner: tile (c, 7 - c) is '/', full below. The
// last free pixel of column x is y = 126 - x (tile row r = 7 - c, column k = x - 16c:
// 16r + 15 - (k + 1) = 126 - x). Mirrored, rising left: last free pixel y = x - 1.
const std::vector<std::string> kSlopeRight = {
    "......./", "....../#", "...../##", "..../###", ".../####", "../#####", "./######", "/#######",
};
const std::vector<std::string> kSlopeLeft = {
    "\\.......", "#\\......", "##\\.....", "###\\....", "####\\...", "#####\\..", "######\\.", "#######\\",
};

// Flat ground: rows 4 and 5 full, the last free pixel row y 63.
const std::vector<std::string> kFlat = {
    "......", "......", "......", "......", "######", "######",
};

struct FloorCase : testing::NamedCase {
    const std::vector<std::string>* map;
    int mode;
    double angle;
    double posX, posY, xsp, ysp;
    // expected
    int mode2;
    double posX2, posY2, angle2;
    bool grounded;
};


class FloorFollow : public PlayerTerrain, public ::testing::WithParamInterface<FloorCase> {};

// Each case: where the feet are, what the nearer foot finds, and the move it makes.
//  Flat, feet at y 60 (PosY 41): both feet 64 + 15 - 16 - 60 = 3 (flat 360); Xsp 0: tolerance
//    min(abs(floor 0) + 4, 14) = 4, so 3 snaps: PosY 44.
//  Flat, feet at y 58 (PosY 39): 5 > 4, the floor is lost; no move.
//  Flat, Xsp -0.5: floor(-0.5) = -1, tolerance 5: 5 snaps (PosY 44); Xsp 0.5: floor 0, tolerance 4.
//  Flat, feet 14 px inside (y 77, PosY 58): the tile above is empty, so 64 + 15 - 16 - 77 = -14
//    snaps back to PosY 44. Feet 15 inside (y 78, PosY 59): -15 < -14, left where it is. (At Angle
//    360: the grip probes, 10 px above the feet, lie inside the ground too, but a flat block
//    seen sideways is 90 or 270, and 90 - 0 and 360 - 270 are not below 45.)
//  Slope right, PosX 60 (feet x 51, 69), feet y 55 (PosY 36): left 126 - 51 - 55 = 20, right
//    126 - 69 - 55 = 2 (45): right is nearer; Xsp 2.83: tolerance 6; PosY 38, Angle 45.
//  Slope left, PosX 68 (feet x 59, 77), feet y 56 (PosY 37): left 59 - 1 - 56 = 2 (315), right
//    76 - 56 = 20; Xsp -2.83: floor -3, tolerance 7; PosY 39, Angle 315.
//  Box, right wall: PosX 89 (feet x 108, at y 60 +- 9), 112 + 15 - 16 - 108 = 3, flat seen right
//    = 90: PosX 92. Ysp -4: tolerance min(4 + 4, 14) = 8.
//  Box, ceiling: PosY 37 (head y 18), upward 18 - (0 + 16) = 2, flat seen up = 180: PosY 35.
//  Box, left wall: PosX 38 (feet x 19), leftward 19 - (0 + 16) = 3, flat seen left = 270: PosX 35.
//  Box, floor: PosY 91 (feet y 110): 112 + 15 - 16 - 110 = 1: PosY 92.
const FloorCase kFloorCases[] = {
    {"FlatSnapsWithinTolerance", &kFlat, Floor, 0, 40, 41, 0, 0, Floor, 40, 44, 360, true},
    {"FlatLostBeyondTolerance", &kFlat, Floor, 0, 40, 39, 0, 0, Floor, 40, 39, 0, false},
    {"NegativeSpeedWidensTolerance", &kFlat, Floor, 0, 40, 39, -0.5, 0, Floor, 40, 44, 360, true},
    {"PositiveFractionKeepsFour", &kFlat, Floor, 0, 40, 39, 0.5, 0, Floor, 40, 39, 0, false},
    {"FourteenDeepSnapsBack", &kFlat, Floor, 360, 40, 58, 0, 0, Floor, 40, 44, 360, true},
    {"FifteenDeepIsLeftAlone", &kFlat, Floor, 360, 40, 59, 0, 0, Floor, 40, 59, 360, true},
    {"SlopeRisingRight", &kSlopeRight, Floor, 45, 60, 36, 2.83, -2.83, Floor, 60, 38, 45, true},
    {"SlopeRisingLeft", &kSlopeLeft, Floor, 315, 68, 37, -2.83, -2.83, Floor, 68, 39, 315, true},
    {"BoxFloor", &kBox, Floor, 360, 60, 91, 3, 0, Floor, 60, 92, 360, true},
    {"BoxRightWall", &kBox, RightWall, 90, 89, 60, 0, -4, RightWall, 92, 60, 90, true},
    {"BoxCeiling", &kBox, Ceiling, 180, 60, 37, -4, 0, Ceiling, 60, 35, 180, true},
    {"BoxLeftWall", &kBox, LeftWall, 270, 38, 60, 0, 4, LeftWall, 35, 60, 270, true},
};

TEST_P(FloorFollow, SnapsOrLetsGo) {
    const FloorCase& c = GetParam();
    build(*c.map);
    Player& p = playerAt(c.posX, c.posY, c.angle, true);
    p.CollisionMode = {Real(c.mode), 0};
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    p.Pushing = true;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], c.mode2);
    EXPECT_EQ(p.PosX, c.posX2);
    EXPECT_EQ(p.PosY, c.posY2);
    EXPECT_EQ(p.Angle, c.angle2);
    EXPECT_EQ(p.Grounded, c.grounded);
    EXPECT_EQ(p.Pushing, c.grounded) << "losing the floor stops the push";
}

INSTANTIATE_TEST_SUITE_P(GroundFloorCollision, FloorFollow, ::testing::ValuesIn(kFloorCases), testing::CaseName());

class GroundFloorCollision : public PlayerTerrain {
protected:
    Player& standOnFlat(double posY) {
        build(kFlat);
        Player& p = playerAt(40, posY, 0, true);
        return p;
    }
};

// Without the speed tolerance the floor may drop 14 px: feet y 49 (PosY 30), 64 + 15 - 16 - 49 =
// 14 snaps; feet y 48, 15, is lost. With it (Xsp 0), 14 is far beyond 4.
TEST_F(GroundFloorCollision, FixedToleranceWithoutPennik) {
    Player& p = standOnFlat(30);
    global.PennikFloorCollision = false;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.PosY, 44);

    p.PosY = 29;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_FALSE(p.Grounded);
    EXPECT_EQ(p.PosY, 29);

    p.Grounded = true;
    p.PosY = 30;
    global.PennikFloorCollision = true;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_FALSE(p.Grounded);
}

// Xsp 12: min(12 + 4, 14) = 14, the same 14-px reach as without the option.
TEST_F(GroundFloorCollision, FastSpeedToleranceIsCappedAtFourteen) {
    Player& p = standOnFlat(30);
    p.Xsp = 12;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.PosY, 44);
    p.PosY = 29;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_FALSE(p.Grounded);
}

TEST_F(GroundFloorCollision, StickToConvexNeverLetsGo) {
    // Feet y 39: row 2 is empty, the sensor looks one tile on (row 3, empty too) and reports the end
    // of it, 48 + 15 - 0 - 39 = 24, with no shape; far beyond any tolerance, but taken as it is.
    Player& p = standOnFlat(20);
    p.StickToConvex = true;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.PosY, 44);
    EXPECT_EQ(p.Angle, noone);
}

TEST_F(GroundFloorCollision, OnAnObjectOrWithoutCollisionNothingChanges) {
    for (const bool onObject : {true, false}) {
        Player& p = standOnFlat(30);
        p.CollisionMode = {Real(RightWall), 1};
        if (onObject) p.OnObject = static_cast<double>(solidObject().id);
        else p.AllowCollision = false;
        run(&Player::PlayerGroundFloorCollision);
        EXPECT_EQ(p.PosY, 30);
        EXPECT_EQ(p.Angle, 0);
        EXPECT_EQ(p.CollisionMode[0], RightWall);
        EXPECT_EQ(p.CollisionMode[1], 1);
        EXPECT_TRUE(p.Grounded);
    }
}

TEST_F(GroundFloorCollision, LosingTheFloorWhileWalkingRestartsTheAnimation) {
    for (const Real animation : {Real(AnimWalk), Real(AnimRoll)}) {
        Player& p = standOnFlat(10);
        p.Animation = animation;
        p.image_index = 3;
        p.Obj_AnimDuration = Real(5);
        p.Obj_AnimTimer = 2;
        run(&Player::PlayerGroundFloorCollision);
        EXPECT_FALSE(p.Grounded);
        if (animation == AnimWalk) {
            EXPECT_EQ(p.image_index, 0);
            EXPECT_EQ(p.Obj_AnimTimer, 6);  // the duration 5, plus 1
        } else {
            EXPECT_EQ(p.image_index, 3);
            EXPECT_EQ(p.Obj_AnimTimer, 2);
        }
    }
}

// Both feet the same distance away: the left foot's angle. At PosX 24 the left foot (x 15) stands
// on column 15 of '/', 16 high (45), the right one (x 33) on a full block (360); feet y 47, both
// 48 + 15 - 16 - 47 = 0. 45 lies no more than 45 from Angle 0, so no quarter snap.
TEST_F(GroundFloorCollision, TieTakesTheLeftFoot) {
    build({"....", "....", "....", "/###", "####"});
    Player& p = player();
    p.Grounded = true;
    p.PosX = 24;
    p.PosY = 28;  // feet x 15 and 33, y 47
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.PosY, 28);
    EXPECT_EQ(p.Angle, 45);

    // Mirrored: the right foot (x 48) on '\' reads its column 15 - 0, 16 high (315); the left
    // foot (x 30) on a full block (360) wins the tie.
    build({"....", "....", "....", "###\\", "####"});
    Player& q = player();
    q.Grounded = true;
    q.PosX = 39;
    q.PosY = 28;  // feet x 30 and 48
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(q.Angle, 360);
}

// One foot over a steep face reads it far inside the ground, the other stands on the floor: the
// floor under the other foot is taken. Column 0 is rock from row 1 down (its top y 16), the floor
// row 4 (y 64 ..). At PosX 24, PosY 42 the left foot (x 15, y 61) is inside column 0: it looks up
// through rows 3 and 2, both full, and reports -29, deeper than the 14 px a surface may lie inside
// and be taken; the right foot (x 33) reads 64 + 15 - 16 - 61 = 2 to the floor, flat (360). Taking
// neither, the player would stay at 42 with the angle it had (a 315 slope here, the curve it came
// up), and run on into the face.
TEST_F(GroundFloorCollision, AFootDeepInAFaceLeavesTheFloorToTheOther) {
    build({"....", "#...", "#...", "#...", "####"});
    Player& p = player();
    p.Grounded = true;
    p.PosX = 24;
    p.PosY = 42;
    p.Angle = 315;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.PosY.value(), 44);
    EXPECT_EQ(p.Angle.value(), 360);
}

// The angle bands that choose the floor side without tile grip, literal bounds included.
struct BandCase : testing::NamedCase {
    double angle;
    int expected;  // -1: the side stays
};
class FloorModeBands : public ::testing::TestWithParam<BandCase> {};

const BandCase kBands[] = {
    {"Zero", 0, Floor},
    {"FortyFive", 45, Floor},
    {"JustOverFortyFiveIsAGap", 45.0001, -1},
    {"TileAngleBelowBandIsAGap", 46.40625, -1},
    {"RightWallFrom", 46.41, RightWall},
    {"RightWallTo", 133.59, RightWall},
    {"TileAngleAboveBandIsAGap", 133.59375, -1},
    {"CeilingFrom", 135, Ceiling},
    {"CeilingTo", 225, Ceiling},
    {"TileAngleBelowLeftWallIsAGap", 226.40625, -1},
    {"LeftWallFrom", 226.41, LeftWall},
    {"LeftWallTo", 313.59, LeftWall},
    {"TileAngleAboveLeftWallIsAGap", 313.59375, -1},
    {"ThreeFifteen", 315, Floor},
    {"ThreeSixty", 360, Floor},
    {"WithinToleranceOfFortyFive", 45.000005, Floor},
};

TEST_P(FloorModeBands, ChooseTheSide) {
    const BandCase& c = GetParam();
    for (const int current : {Floor, RightWall, Ceiling, LeftWall})
        EXPECT_EQ(floor_mode_for_angle(c.angle, current), c.expected < 0 ? current : c.expected);
}

INSTANTIATE_TEST_SUITE_P(GroundFloorCollision, FloorModeBands, ::testing::ValuesIn(kBands), testing::CaseName());

// Without tile grip the step takes the side from the bands before it senses: on the box's right
// wall at Angle 90 a player still marked Floor becomes RightWall and follows the wall (as in the
// right wall case above: PosX 89 -> 92).
TEST_F(GroundFloorCollision, WithoutTileGripTheAngleChoosesTheSide) {
    build(kBox);
    global.BetterPlayerTileGrip = false;
    Player& p = playerAt(89, 60, 90, true);
    p.CollisionMode = {Real(Floor), 1};
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], RightWall);
    EXPECT_EQ(p.CollisionMode[1], 1) << "nothing but tile grip clears JustLanded";
    EXPECT_EQ(p.PosX, 92);
    EXPECT_EQ(p.Angle, 90);

    // With tile grip the same player keeps Floor (no probe reaches into the wall: probe A at
    // (89 + 17, 69) looks right, 112 + 15 - 16 - 106 = 5) and its feet (y 79) find nothing within
    // the next tile: 80 + 15 - 0 - 79 = 16, beyond the tolerance of 4.
    build(kBox);
    Player& q = playerAt(89, 60, 90, true);
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(q.CollisionMode[0], Floor);
    EXPECT_FALSE(q.Grounded);
}

// Tile grip on flat ground with a 2:1 slope tile ahead: floor row 5 (y 80 ..), 'S' in column 6 of
// row 4 (x 96 .. 111), full blocks beyond it. PosX 86, PosY 60 (feet x 77 and 95 at y 79, on the
// floor: distance 0). Probe A at (86 + 17, 60 + 9) = (103, 69): row 4 local row 5, 'S' is 11
// wide there (columns 5 .. 15 reach 12 .. 16 >= 11), base 96: 96 + 15 - 11 - 103 = -3, angle
// 63.28125. Probe B at (69, 69) looks left over empty tiles: no grip.
//  Angle 360: 63.28125 - (360 mod 360) = 63.28 >= 45, stays Floor.
//  Angle 20: 43.28 < 45: RightWall.
//  Angle 18.28125: exactly 45, stays Floor; 18.3: 44.98, RightWall.
// After a switch to RightWall the feet look right from (105, 69) and (105, 51): the first finds
// 96 + 15 - 11 - 105 = -5 at 63.28125 (within 45 of the current angle: no quarter snap), the second
// nothing near (22): PosX 86 - 5 = 81, Angle 63.28125.
const std::vector<std::string> kSteepAhead = {
    "..........", "..........", "..........", "..........", "......S###", "##########",
};

struct GripCase : testing::NamedCase {
    double angle;
    int mode2;
    double posX2, angle2;
};
class TileGrip : public PlayerTerrain, public ::testing::WithParamInterface<GripCase> {};

const GripCase kGripCases[] = {
    {"FlatAngleKeepsFloor", 360, Floor, 86, 360},
    {"TwentyGripsTheSlope", 20, RightWall, 81, 63.28125},
    {"ExactlyFortyFiveApartKeepsFloor", 18.28125, Floor, 86, 360},
    {"JustUnderFortyFiveApartGrips", 18.3, RightWall, 81, 63.28125},
};

TEST_P(TileGrip, SwitchesByTheProbeAhead) {
    const GripCase& c = GetParam();
    build(kSteepAhead);
    Player& p = playerAt(86, 60, c.angle, true);
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], c.mode2);
    EXPECT_EQ(p.PosX, c.posX2);
    EXPECT_EQ(p.PosY, 60);
    EXPECT_EQ(p.Angle, c.angle2);
    EXPECT_TRUE(p.Grounded);
}

INSTANTIATE_TEST_SUITE_P(GroundFloorCollision, TileGrip, ::testing::ValuesIn(kGripCases), testing::CaseName());

// Tile grip on the other sides, each at a corner where the surface ahead turns into a 2:1 slope
// tile. The probe point, what it finds and the test:
//  Right wall into the floor: wall column 7, 'S' in the corner at (6, 6) (x 96 .., y 96 ..).
//    PosX 92 (feet on the wall, x 111), PosY 85: probe A looks down from (101, 102); column 5 of
//    'S' is 12 high, 96 + 15 - 12 - 102 = -3 at 63.28125; Angle - (r mod 360): 90 - 63.28 = 26.7,
//    Floor. At Angle 120: 56.7, the wall stays.
//  Ceiling into the right wall: ceiling row 0, 'T' (flipped 'S', 116.71875) at (6, 1). PosX 86,
//    PosY 35 (head on the ceiling, y 16): probe A looks right from (103, 26); the flip reads row
//    15 - 10 = 5, 11 wide: 96 + 15 - 11 - 103 = -3; Angle - r: 150 - 116.72 = 33.3, RightWall. At
//    Angle 180: 63.3, the ceiling stays.
//  Left wall into the ceiling: wall column 0, 'Y' (flipped and mirrored 'S', 243.28125) at (1, 1).
//    PosX 35 (feet on the wall, x 16), PosY 42: probe B looks up from (26, 25); the mirror reads
//    column 5, 12 high from the top: 25 - (16 + 12) = -3; Angle - r: 270 - 243.28 = 26.7, Ceiling.
//    At Angle 300: 56.7, the wall stays.
// The other probe of each finds free space more than a tile away.
// The corners the other way round, where the test is r - Angle, so that an Angle well below the
// surface ahead keeps the side (a test the wrong way round would be negative and always grip):
//  Right wall into the ceiling, the ceiling corner above: PosX 92, PosY 43; probe B looks up from
//    (101, 26) into 'T': column 5 is 12 high from the top, 26 - (16 + 12) = -2 at 116.71875;
//    r - Angle: 116.72 - 90 = 26.7, Ceiling. At Angle 60: 56.7, the wall stays. (Probe A looks
//    down from (101, 60): below the room, nothing.)
//  Ceiling into the left wall, the left wall corner: PosX 42, PosY 35 (head y 16); probe B looks
//    left from (25, 26) into 'Y': the flip reads row 15 - 10 = 5, 11 wide from the left: 25 -
//    (16 + 11) = -2 at 243.28125; r - Angle: 243.28 - 210 = 33.3, LeftWall. At Angle 180: 63.3,
//    the ceiling stays.
//  Left wall into the floor: wall column 0, 'Z' (mirrored 'S', 296.71875) at (1, 6), floor row 7.
//    PosX 35 (feet on the wall, x 16), PosY 85; probe A looks down from (26, 102); the mirror
//    reads column 5, 12 high: 96 + 15 - 12 - 102 = -3; r - Angle: 296.72 - 270 = 26.7, Floor. At
//    Angle 240: 56.7, the wall stays.
// On the new side the feet find the corner tile within 4 (-4, -4, -5); on the old one they touch
// the flat wall or ceiling (0): grounded either way.
const std::vector<std::string> kRightWallCorner = {
    ".......#", ".......#", ".......#", ".......#", ".......#", ".......#", "......S#", "########",
};
const std::vector<std::string> kCeilingCorner = {"########", "......T#", ".......#", ".......#"};
const std::vector<std::string> kLeftWallCorner = {"########", "#Y......", "#.......", "#.......", "#......."};
const std::vector<std::string> kFloorCorner = {
    "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#Z......", "########",
};

struct SideGripCase : testing::NamedCase {
    const std::vector<std::string>* map;
    int mode;
    double angle, posX, posY;
    int mode2;
};
class TileGripEverySide : public PlayerTerrain, public ::testing::WithParamInterface<SideGripCase> {};

const SideGripCase kSideGrips[] = {
    {"RightWallOntoTheFloor", &kRightWallCorner, RightWall, 90, 92, 85, Floor},
    {"RightWallStays", &kRightWallCorner, RightWall, 120, 92, 85, RightWall},
    {"CeilingOntoTheRightWall", &kCeilingCorner, Ceiling, 150, 86, 35, RightWall},
    {"CeilingStays", &kCeilingCorner, Ceiling, 180, 86, 35, Ceiling},
    {"LeftWallOntoTheCeiling", &kLeftWallCorner, LeftWall, 270, 35, 42, Ceiling},
    {"LeftWallStays", &kLeftWallCorner, LeftWall, 300, 35, 42, LeftWall},
    {"RightWallOntoTheCeiling", &kCeilingCorner, RightWall, 90, 92, 43, Ceiling},
    {"RightWallBelowTheCeilingStays", &kCeilingCorner, RightWall, 60, 92, 43, RightWall},
    {"CeilingOntoTheLeftWall", &kLeftWallCorner, Ceiling, 210, 42, 35, LeftWall},
    {"CeilingBesideTheLeftWallStays", &kLeftWallCorner, Ceiling, 180, 42, 35, Ceiling},
    {"LeftWallOntoTheFloor", &kFloorCorner, LeftWall, 270, 35, 85, Floor},
    {"LeftWallAboveTheFloorStays", &kFloorCorner, LeftWall, 240, 35, 85, LeftWall},
};

TEST_P(TileGripEverySide, SwitchesAtTheCorner) {
    const SideGripCase& c = GetParam();
    build(*c.map);
    Player& p = playerAt(c.posX, c.posY, c.angle, true);
    p.CollisionMode = {Real(c.mode), 0};
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], c.mode2);
    EXPECT_TRUE(p.Grounded);
}

INSTANTIATE_TEST_SUITE_P(GroundFloorCollision, TileGripEverySide, ::testing::ValuesIn(kSideGrips), testing::CaseName());

// The frame after a tile-grip landing keeps the landing's side without probing, and clears the
// flag; the next frame probes again.
TEST_F(GroundFloorCollision, JustLandedSkipsTheProbesOnce) {
    build(kSteepAhead);
    Player& p = playerAt(86, 60, 20, true);
    p.CollisionMode = {Real(Floor), 1};
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], Floor);
    EXPECT_EQ(p.CollisionMode[1], 0);
    EXPECT_EQ(p.Angle, 360);  // the flat floor under both feet
    p.Angle = 20;
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], RightWall);
}

// The angle test takes the turn between the two angles the short way round (-180 .. 180), so an
// angle near 0 and the same angle near 360 grip alike. Each map's tile row 4 (y 64 .. 79) holds
// the surfaces, row 5 is full; the probes sit at (PosX + 17, PosY + 9) looking right (A) and at
// (PosX - 17, PosY + 9) looking left (B); a probe over two empty tiles finds nothing (16 or more).
//  A valley, a 1:1 slope rising right ahead: '/' in column 6 (x 96 ..), PosX 86, PosY 64: A at
//    (103, 73), row 9 of '/' is 10 wide: 96 + 15 - 10 - 103 = -2 at 45. Coming down a 315 slope,
//    45 - 315 is -270, a turn of 90: the floor stays (the plain difference would grip).
//  Its mirror, a 1:1 slope rising left behind: '\' in column 3 (x 48 .. 63), PosX 74, PosY 64: B
//    at (57, 73), 57 - (48 + 10) = -1 at 315. On a 45 slope, 45 - 315 = -270, 90: the floor stays.
//  A 2:1 slope behind: 'Z' in column 3, PosX 74, PosY 60: B at (57, 69), row 5 of 'Z' is 11 wide,
//    57 - 59 = -2 at 296.71875. At Angle 0, 0 - 296.72 = -296.72 is a turn of 63.28, as at 360:
//    no grip either way.
//  1:2 slopes on both sides: 'z' in column 3 and 's' in column 5 (x 80 .. 95), PosX 72, PosY 68:
//    A at (89, 77), row 13 of 's' is 12 wide, 80 + 15 - 12 - 89 = -6 at 26.71875; B at (55, 77),
//    55 - (48 + 12) = -5 at 333.28125. At 360 A turns 26.72 - 0 and B 360 - 333.28, 26.72 each; at
//    0 B's -333.28 is the same 26.72: both grip, and B's side stands.
struct SeamCase : testing::NamedCase {
    const char* row4;
    double posX, posY, angle;
    int mode2;
};
class TileGripAcrossTheSeam : public PlayerTerrain, public ::testing::WithParamInterface<SeamCase> {};

const SeamCase kSeamCases[] = {
    {"ValleyAheadKeepsFloor", "....../...", 86, 64, 315, Floor},
    {"ValleyBehindKeepsFloor", "...\\......", 74, 64, 45, Floor},
    {"SteepBehindAtZeroKeepsFloor", "...Z......", 74, 60, 0, Floor},
    {"SteepBehindAtThreeSixtyKeepsFloor", "...Z......", 74, 60, 360, Floor},
    {"BothShallowAtThreeSixtyTakeTheOneBehind", "...z.s....", 72, 68, 360, LeftWall},
    {"BothShallowAtZeroTakeTheOneBehind", "...z.s....", 72, 68, 0, LeftWall},
};

TEST_P(TileGripAcrossTheSeam, TurnsTheShortWayRound) {
    const SeamCase& c = GetParam();
    build({"..........", "..........", "..........", "..........", c.row4, "##########"});
    Player& p = playerAt(c.posX, c.posY, c.angle, true);
    run(&Player::PlayerGroundFloorCollision);
    EXPECT_EQ(p.CollisionMode[0], c.mode2);
}

INSTANTIATE_TEST_SUITE_P(GroundFloorCollision, TileGripAcrossTheSeam, ::testing::ValuesIn(kSeamCases),
                         testing::CaseName());

}  // namespace
}  // namespace qm
