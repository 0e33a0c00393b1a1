// The airborne player against the terrain: landing on floors of every slope with the ground speed
// the slope gives, stopping at ceilings or catching on steep ones, stopping at walls, and the floor
// side a tile-grip landing chooses.
//
// Standing box RX 9, RY 19; the wall reach is DefaultRadiusX + 1 = 10. Distances: a downward sensor
// at y over a tile column h high in the tile starting at base gives base + 15 - h - y (inside a
// full block with free space above, base is the block's own start); an upward one y - (base + h).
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

// Row 3 (y 48 .. 63) all of one tile, full blocks below.
std::vector<std::string> floor_of(char tile) { return {"......", "......", "......", std::string(6, tile), "######"}; }
// Row 1 (y 16 .. 31) all of one tile, full blocks above.
std::vector<std::string> ceiling_of(char tile) { return {"######", std::string(6, tile), "......", "......", "......"}; }

struct LandingCase : testing::NamedCase {
    char tile;
    double storedAngle;  // 0: the fixture's own angle for the tile's shape
    double posY, xsp, ysp;
    // expected
    bool grounded;
    double posY2, angle2, xsp2, ysp2, gsp2;
};

class Landing : public PlayerTerrain, public ::testing::WithParamInterface<LandingCase> {};

// Falling (Ysp 6 > Xsp 1: "MoveDown"), PosX 48: the left foot at x 39 is column 7 of its tile, the
// right foot at x 57 column 9 (mirrored tiles read 8 and 6). Feet at y 60 (PosY 41): a foot over a
// column h high is 48 + 15 - h - 60 = 3 - h away; the nearer lands, the left on a tie, when one
// foot is no deeper than -(6 + 8) = -14.
//  '#'  both -13 (full, tile above empty), 360: flat, Ysp 0, Gsp = Xsp 1; PosY 28.
//  '/'  left h 8: -5, right h 10: -7 wins; 45 is medium (below 46.41): Gsp -6 / 2; PosY 34.
//  '\'  left h 9: -6 wins, right h 7: -4; 315 is steep: Xsp 0, Gsp = Ysp (315 >= 180); PosY 35.
//  's'  left h 4: -1, right h 5: -2 wins; 26.71875 medium, Gsp -3; PosY 39.
//  'z'  left h 5: -2 wins; 333.28125 medium, Gsp +3; PosY 39.
//  'S'  both 16 high: -13, the left; 63.28125 steep: Xsp 0, Gsp -6; PosY 28.
//  'Z'  left 16: -13 wins over 14: -11; 296.71875 steep, Gsp 6; PosY 28.
//  'g'  feet at y 63 (PosY 44): left h 2: -2, right h 3: -3 wins; 14.0625 flat: Gsp 1; PosY 41.
//  'G'  left h 3: -3 wins; 345.9375 flat; PosY 41.
//  Band edges, by the stored angle of '/' (right foot, PosY 34) and '\' (left foot, 360 - stored,
//  PosY 35): 46.40625 medium; 60 steep; 23.90625 flat (below 23.91); 23.91 medium; 316.40625
//  medium (above 315); 337.5 medium; 338.90625 flat.
//  Ysp 16 on 'S': the allowance is 24, -13 lands; steep caps Ysp at 15.75: Gsp -15.75.
//  Ysp 4 on '#': both feet -13, deeper than -12: no landing, nothing changes.
//  Ysp 4 on 'Z': the left foot -13 is deeper than -12 but the right -11 is not, so it lands, on
//    the nearer (left) foot: PosY 28, steep 296.71875, Xsp 0, Gsp = Ysp 4.
const LandingCase kLandings[] = {
    {"Flat", '#', 0, 41, 1, 6, true, 28, 360, 1, 0, 1},
    {"OneToOneRisingRight", '/', 0, 41, 1, 6, true, 34, 45, 1, 6, -3},
    {"OneToOneRisingLeft", '\\', 0, 41, 1, 6, true, 35, 315, 0, 6, 6},
    {"OneToTwoRisingRight", 's', 0, 41, 1, 6, true, 39, 26.71875, 1, 6, -3},
    {"OneToTwoRisingLeft", 'z', 0, 41, 1, 6, true, 39, 333.28125, 1, 6, 3},
    {"TwoToOneRisingRight", 'S', 0, 41, 1, 6, true, 28, 63.28125, 0, 6, -6},
    {"TwoToOneRisingLeft", 'Z', 0, 41, 1, 6, true, 28, 296.71875, 0, 6, 6},
    {"OneToFourRisingRight", 'g', 0, 44, 1, 6, true, 41, 14.0625, 1, 0, 1},
    {"OneToFourRisingLeft", 'G', 0, 44, 1, 6, true, 41, 345.9375, 1, 0, 1},
    {"TileAngleBelowSteepIsMedium", '/', 46.40625, 41, 1, 6, true, 34, 46.40625, 1, 6, -3},
    {"SixtyIsSteep", '/', 60, 41, 1, 6, true, 34, 60, 0, 6, -6},
    {"BelowMediumIsFlat", '/', 23.90625, 41, 1, 6, true, 34, 23.90625, 1, 0, 1},
    {"MediumFrom2391", '/', 23.91, 41, 1, 6, true, 34, 23.91, 1, 6, -3},
    {"AboveThreeFifteenIsMedium", '\\', 43.59375, 41, 1, 6, true, 35, 316.40625, 1, 6, 3},
    {"MediumTo3375", '\\', 22.5, 41, 1, 6, true, 35, 337.5, 1, 6, 3},
    {"AboveMediumIsFlat", '\\', 21.09375, 41, 1, 6, true, 35, 338.90625, 1, 0, 1},
    {"SteepLandingCapsTheSpeed", 'S', 0, 41, 1, 16, true, 28, 63.28125, 0, 15.75, -15.75},
    {"BothFeetTooDeep", '#', 0, 41, 1, 4, false, 41, 0, 1, 4, 0},
    {"OneFootShallowEnoughLands", 'Z', 0, 41, 1, 4, true, 28, 296.71875, 0, 4, 4},
};

TEST_P(Landing, TurnsTheFallIntoGroundSpeed) {
    const LandingCase& c = GetParam();
    build(floor_of(c.tile));
    if (c.storedAngle != 0) global.TileAngle[2] = c.storedAngle;
    Player& p = playerAt(48, c.posY, 0, false);
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_EQ(p.Grounded, c.grounded);
    EXPECT_EQ(p.PosX, 48);
    EXPECT_EQ(p.PosY, c.posY2);
    EXPECT_EQ(p.Angle, c.angle2);
    EXPECT_EQ(p.Xsp, c.xsp2);
    EXPECT_EQ(p.Ysp, c.ysp2);
    EXPECT_EQ(p.Gsp, c.gsp2);
}

INSTANTIATE_TEST_SUITE_P(AirLevelCollision, Landing, ::testing::ValuesIn(kLandings), testing::CaseName());

struct CeilingCase : testing::NamedCase {
    char tile;
    double storedAngle;
    // expected
    bool attached;
    double posY2, angle2, ysp2, gsp2;
};

class CeilingHit : public PlayerTerrain, public ::testing::WithParamInterface<CeilingCase> {};

// Rising (Ysp -5, Xsp 1: "MoveUp"), PosX 48, PosY 39: the head points (39, 20) and (57, 20), 4 px
// into row 1. A column h high (from the top, as an upward sensor sees it) is 20 - (16 + h) = 4 - h
// away; a full block with the tile below empty is 20 - 32 = -12.
//  '#'  both -12, 180: no catch, Ysp 0, pushed down 12: PosY 51.
//  'F'  flipped '/': left h 8: -4, right h 10: -6 wins; (540 - 45) mod 360 = 135 catches (up to
//       136.41): Angle 135, Gsp = -Ysp = 5 (below 180), grounded; PosY 45.
//  'X'  flipped and mirrored '/': 360 - 135 = 225, below 226.41: Ysp 0; left h 9: -5 wins; PosY 44.
//  'T'  flipped 'S': both 16, -12; 540 - 63.28125 - 360 = 116.71875 catches: Gsp 5; PosY 51.
//  'Y'  flipped and mirrored 'S': 243.28125 catches (226.41 .. 268.59): Gsp = Ysp = -5; left 16:
//       -12 wins over 14: -10; PosY 51.
//  Band edges by the stored angle s of '/': flipped gives (540 - s) mod 360 (right head, PosY
//  45), flipped and mirrored 360 minus that (left head, PosY 44):
//       s 43.59375: 136.40625 catches; s 42.1875: 137.8125 stops; s 88.59375: 91.40625 stops;
//       mirrored s 46.40625: 226.40625 stops; s 47.8125: 227.8125 catches; s 88.59375: 268.59375
//       stops; s 87.1875: 267.1875 catches.
const CeilingCase kCeilings[] = {
    {"FlatCeilingStops", '#', 0, false, 51, 0, 0, 0},
    {"OneThirtyFiveCatches", 'F', 0, true, 45, 135, -5, 5},
    {"TwoTwentyFiveStops", 'X', 0, false, 44, 0, 0, 0},
    {"SteepRightCatches", 'T', 0, true, 51, 116.71875, -5, 5},
    {"SteepLeftCatches", 'Y', 0, true, 51, 243.28125, -5, -5},
    {"TileAngleBelow13641Catches", 'F', 43.59375, true, 45, 136.40625, -5, 5},
    {"Above13641Stops", 'F', 42.1875, false, 45, 0, 0, 0},
    {"TileAngleBelow9141Stops", 'F', 88.59375, false, 45, 0, 0, 0},
    {"TileAngleBelow22641Stops", 'X', 46.40625, false, 44, 0, 0, 0},
    {"Above22641Catches", 'X', 47.8125, true, 44, 227.8125, -5, -5},
    {"TileAngleAbove26859Stops", 'X', 88.59375, false, 44, 0, 0, 0},
    {"Below26859Catches", 'X', 87.1875, true, 44, 267.1875, -5, -5},
};

TEST_P(CeilingHit, StopsOrCatches) {
    const CeilingCase& c = GetParam();
    build(ceiling_of(c.tile));
    if (c.storedAngle != 0) global.TileAngle[2] = c.storedAngle;
    Player& p = playerAt(48, 39, 0, false);
    p.Xsp = 1;
    p.Ysp = -5;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_EQ(p.Grounded, c.attached);
    EXPECT_EQ(p.PosY, c.posY2);
    EXPECT_EQ(p.Angle, c.angle2);
    EXPECT_EQ(p.Xsp, 1);
    EXPECT_EQ(p.Ysp, c.ysp2);
    EXPECT_EQ(p.Gsp, c.gsp2);
}

INSTANTIATE_TEST_SUITE_P(AirLevelCollision, CeilingHit, ::testing::ValuesIn(kCeilings), testing::CaseName());

struct SidewaysCase : testing::NamedCase {
    bool slopeFloor;  // the '/' floor instead of the box
    double posX, posY, xsp, ysp;
    // expected
    bool grounded;
    double posX2, posY2, xsp2, ysp2, gsp2, angle2;
};

class AirSideways : public PlayerTerrain, public ::testing::WithParamInterface<SidewaysCase> {};

// In the box (walls x .. 15 and 112 .., ceiling .. 15, floor 112 ..), Gsp starting at 0:
//  Into the right wall: PosX 105, the probe (115, 60) inside it: 112 + 15 - 16 - 115 = -4, PosX
//    101; Gsp takes Ysp 2, Xsp 0, and the floor is not probed (the feet at y 114 are 3 px inside
//    the floor, PosY 95: it stays).
//  Into the left wall: PosX 22, probe (12, 95): 12 - 16 = -4, PosX 26.
//  Head in the ceiling: PosY 33, head y 14: 14 - 16 = -2, pushed down to 35; Ysp -1 becomes 0, a
//    falling Ysp 1 stays.
//  Feet in the floor while falling: PosY 95, feet y 114: 112 + 15 - 16 - 114 = -3, PosY 92, Angle
//    360, Gsp = Xsp 5, Ysp 0.
//  Feet in the floor while rising (Ysp -1): no floor probe.
//  Xsp 0 and Ysp 0 is "MoveLeft": nothing is probed below, the feet stay in the floor.
//  Equal magnitudes (Xsp 6, Ysp 6) are "MoveRight": on the '/' floor (PosX 48, PosY 41, the right
//    foot -7 at 45) the landing takes Gsp = Xsp 6 without the slope's conversion, Ysp 0.
const SidewaysCase kSideways[] = {
    {"IntoTheRightWall", false, 105, 95, 5, 2, false, 101, 95, 0, 2, 2, 0},
    {"IntoTheLeftWall", false, 22, 95, -5, 2, false, 26, 95, 0, 2, 2, 0},
    {"RisingIntoTheCeiling", false, 60, 33, 5, -1, false, 60, 35, 5, 0, 0, 0},
    {"FallingWithTheHeadInTheCeiling", false, 60, 33, -5, 1, false, 60, 35, -5, 1, 0, 0},
    {"FallingOntoTheFloor", false, 60, 95, 5, 1, true, 60, 92, 5, 0, 5, 360},
    {"RisingKeepsOffTheFloor", false, 60, 95, -5, -1, false, 60, 95, -5, -1, 0, 0},
    {"StillIsMovingLeft", false, 60, 95, 0, 0, false, 60, 95, 0, 0, 0, 0},
    {"EqualSpeedsMoveSideways", true, 48, 41, 6, 6, true, 48, 34, 6, 0, 6, 45},
};

TEST_P(AirSideways, WallsCeilingsAndFloors) {
    const SidewaysCase& c = GetParam();
    build(c.slopeFloor ? floor_of('/') : kBox);
    Player& p = playerAt(c.posX, c.posY, 0, false);
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_EQ(p.Grounded, c.grounded);
    EXPECT_EQ(p.PosX, c.posX2);
    EXPECT_EQ(p.PosY, c.posY2);
    EXPECT_EQ(p.Xsp, c.xsp2);
    EXPECT_EQ(p.Ysp, c.ysp2);
    EXPECT_EQ(p.Gsp, c.gsp2);
    EXPECT_EQ(p.Angle, c.angle2);
}

INSTANTIATE_TEST_SUITE_P(AirLevelCollision, AirSideways, ::testing::ValuesIn(kSideways), testing::CaseName());

class AirLevelCollision : public PlayerTerrain {};

// Falling or rising beside a wall, both walls are probed first: left from PosX 22 (probe x 12,
// -4: PosX 26), right from PosX 105 (probe x 115, -4: PosX 101); Xsp becomes 0 and the fall goes on
// (PosY 60: the feet at y 79 are far above the floor).
TEST_F(AirLevelCollision, VerticalMotionIsPushedOutOfWalls) {
    const struct {
        double posX, ysp, posX2;
    } cases[] = {{22, 6, 26}, {105, 6, 101}, {22, -6, 26}, {105, -6, 101}};
    for (const auto& c : cases) {
        build(kBox);
        Player& p = playerAt(c.posX, 60, 0, false);
        p.Xsp = 1;
        p.Ysp = c.ysp;
        run(&Player::PlayerAirLevelCollision);
        EXPECT_EQ(p.PosX, c.posX2) << "from " << c.posX << " at Ysp " << c.ysp;
        EXPECT_EQ(p.Xsp, 0);
        EXPECT_EQ(p.Ysp, c.ysp);
        EXPECT_FALSE(p.Grounded);
    }
}

// Both feet equally deep in different slopes: 's' under the left foot (x 39, column 7: 7 div 2 + 1
// = 4 high) and 'z' under the right (x 57, column 9 read mirrored as 6: 4 high), feet at y 60:
// both 48 + 15 - 4 - 60 = -1. The left foot wins the tie: 26.71875, medium, Gsp = -6 / 2 = -3
// (the right foot's 333.28125 would give +3); PosY 41 - 1 = 40.
TEST_F(AirLevelCollision, FeetEquallyDeepTakeTheLeftFootsSlope) {
    build({"......", "......", "......", "..sz..", "######"});
    Player& p = playerAt(48, 41, 0, false);
    p.Xsp = 1;
    p.Ysp = 6;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.PosY, 40);
    EXPECT_EQ(p.Angle, 26.71875);
    EXPECT_EQ(p.Gsp, -3);
}

TEST_F(AirLevelCollision, WithoutCollisionFallsThrough) {
    build(floor_of('#'));
    Player& p = playerAt(48, 41, 0, false);
    p.Ysp = 6;
    p.AllowCollision = false;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_FALSE(p.Grounded);
    EXPECT_EQ(p.PosY, 41);
}

// With tile grip a landing (or a catch on a ceiling) chooses the floor side from the new angle and
// marks the landing; without it the side is left as it was (Ceiling here) and nothing is marked.
//  'S' floor 63.28125: RightWall. '/' floor 45: Floor. 'T' ceiling 116.71875: RightWall. 'F'
//  ceiling 135: Ceiling. '/' stored 46.40625 lies in the gap after 45: the side stays, the landing
//  is still marked.
TEST_F(AirLevelCollision, TileGripLandingChoosesTheFloorSide) {
    const struct {
        bool ceiling;
        char tile;
        double storedAngle;
        int mode;
    } cases[] = {{false, 'S', 0, RightWall}, {false, '/', 0, Floor}, {true, 'T', 0, RightWall},
                 {true, 'F', 0, Ceiling}, {false, '/', 46.40625, Ceiling}};
    for (const bool grip : {true, false}) {
        for (const auto& c : cases) {
            build(c.ceiling ? ceiling_of(c.tile) : floor_of(c.tile));
            global.BetterPlayerTileGrip = grip;
            if (c.storedAngle != 0) global.TileAngle[2] = c.storedAngle;
            Player& p = playerAt(48, c.ceiling ? 39 : 41, 0, false);
            p.CollisionMode = {Real(Ceiling), 0};
            p.Xsp = 1;
            p.Ysp = c.ceiling ? -5 : 6;
            run(&Player::PlayerAirLevelCollision);
            ASSERT_TRUE(p.Grounded) << c.tile;
            EXPECT_EQ(p.CollisionMode[0], grip ? c.mode : Ceiling) << c.tile << " grip " << grip;
            EXPECT_EQ(p.CollisionMode[1], grip ? 1 : 0) << c.tile << " grip " << grip;
        }
    }
}

// No landing, no change of side: a flat ceiling stops the rise and the side stays.
TEST_F(AirLevelCollision, NoLandingLeavesTheSideAlone) {
    build(ceiling_of('#'));
    Player& p = playerAt(48, 39, 0, false);
    p.CollisionMode = {Real(LeftWall), 0};
    p.Ysp = -5;
    run(&Player::PlayerAirLevelCollision);
    EXPECT_FALSE(p.Grounded);
    EXPECT_EQ(p.CollisionMode[0], LeftWall);
    EXPECT_EQ(p.CollisionMode[1], 0);
}

}  // namespace
}  // namespace qm
