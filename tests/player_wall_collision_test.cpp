// The grounded player at walls (the probe one step ahead, the speed cut flush and the push) and
// balancing at ledges, on tiles and on a solid object.
//
// The wall probe reaches DefaultRadiusX + 1 = 10 px beside the point the player will move to,
// (PosX + Xsp, PosY + Ysp), dropped 8 px at Angle 360. A rightward sensor at x gives base + 15 - w
// - x, a leftward one x - (base + w), an upward one y - (base + h); inside a full block with free
// space behind, base is the block's own start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/tile_pairs.h"
#include "framework/globals.h"
#include "player/player.h"
#include "tests/player_terrain.h"

namespace qm {
namespace {

using testing::kBox;
using testing::PlayerTerrain;
using testing::TestPlayer;

// Floor rows 4 and 5 (the last free row y 63); a full wall in column 0 above it (x .. 15); in
// column 5 of row 3 (x 80 .. 95) a 12-high step (y 52 .. 63), which only the dropped probe meets.
const std::vector<std::string> kWalls = {
    "#.......", "#.......", "#.......", "#....w..", "########", "########",
};

struct WallCase : testing::NamedCase {
    const std::vector<std::string>* map;
    int mode;
    double angle, posX, posY, xsp, ysp, gsp, facing;
    bool spinning, wexorWall;
    // expected
    double xsp2, ysp2, gsp2;
    bool pushing;
};

class WallStop : public PlayerTerrain, public ::testing::WithParamInterface<WallCase> {};

//  Step ahead at 360: PosX 67 + Xsp 4 = 71, probe (81, 44 + 8 = 52): the step's row 4 is full
//    width, the tile behind empty: 80 + 15 - 16 - 81 = -2. Xsp 4 - 2 = 2 ends the move at 69, the
//    body's reach at 79, flush. Gsp 0; facing right and standing: pushing.
//  At Angle 0 the same probe is not dropped: (81, 44) over empty tiles, 96 + 15 - 0 - 81 = 30.
//  One pixel short: PosX 65, probe x 79 in the empty tile before the step: 80 + 15 - 16 - 79 = 0.
//  Wall on the left: PosX 28 - 4 = 24, probe (14, 52) inside the wall: 14 - (0 + 16) = -2,
//    Xsp -4 + 2 = -2.
//  Quadrant bounds on the box floor (PosY 92, feet on the floor; Xsp 3, Ysp -3, so py 89):
//    at 43.59 quadrant 0: probe (PosX 100 + 3 + 10 = 113, 89) in the right wall: 112 + 15 - 16 -
//    113 = -2, Xsp 1; at 45 quadrant 1, Gsp > 0 probes upward at (103, 79): 79 - (48 + 0) = 31, no
//    wall. At 316.41 quadrant 0 with Gsp < 0: (28 - 3 - 10 = 15, 89), 15 - 16 = -1, Xsp -2; at 315
//    quadrant 3 probes upward at (25, 79): 31, no wall.
//  Box right wall, running up (Angle 90, Gsp 4, Ysp -4): quadrant 1 probes up at (92, 24 - 4 -
//    10 = 10) inside the ceiling: 10 - (0 + 16) = -6; RightWall mode cuts Ysp, -4 + 6 = 2, and
//    the ground speed stops (no push on a wall). At 91.40625 (below 91.41) the same; at 91.41 no
//    probe.
//  Box ceiling (Angle 180, Ceiling mode, Gsp 4 moving left: Xsp -4), PosX 28: quadrant 2, Gsp > 0
//    probes left at (24 - 10 = 14, 35): 14 - 16 = -2, Xsp -4 + 2 = -2, Gsp 0, facing 1: pushing.
//    Without WexorWallCollision 180 is skipped.
//  The other way along each side, where only the sign of the cut tells the sides apart:
//  - box right wall going down (Angle 90, Gsp -4, Ysp 4), PosX 92, PosY 100: quadrant 1, Gsp < 0
//    probes down at (92, 100 + 4 + 10 = 114) in the floor: 112 + 15 - 16 - 114 = -3; RightWall,
//    Gsp < 0: Ysp += d, 4 - 3 = 1; it has met the floor at the wall's foot, so Gsp stays -4 (the
//    floor takes over, below); no push;
//  - box ceiling the other way (Angle 180, Gsp -4, Xsp 4), PosX 100, PosY 35: quadrant 2, Gsp < 0
//    probes right at (104 + 10 = 114, 35) in the right wall: 112 + 15 - 16 - 114 = -3; Ceiling,
//    Gsp < 0: Xsp += d, 4 - 3 = 1; Gsp 0; facing -1 and standing: pushing;
//  - box left wall at Angle 300 (quadrant 3), PosX 35: Gsp -4 rising (Ysp -4, PosY 28) probes up
//    at (35, 28 - 4 - 10 = 14) in the ceiling: 14 - (0 + 16) = -2; LeftWall, Gsp < 0: Ysp -= d,
//    -4 + 2 = -2. Gsp 4 falling (Ysp 4, PosY 100) probes down at (35, 114): -3; LeftWall, Gsp > 0:
//    Ysp += d, 4 - 3 = 1. The rise into the ceiling stops Gsp; the fall onto the floor keeps it;
//    neither pushes.
//  Under the box ceiling (PosX 60, PosY 28, Xsp and Ysp 3 across, -3 up) the upward probes of
//    quadrants 1 and 3 meet it where quadrant 0's sideways probe finds nothing; the cut is along
//    the probe, so Ysp: at 45, Gsp 4, up from (63, 25 - 10 = 15): 15 - 16 = -1, Ysp -3 + 1 = -2,
//    Gsp 0, pushing (the floor side is still Floor); at 315, Gsp -4, up from (57, 15): -1, Ysp -2,
//    Gsp 0, pushing (facing left).
//  Going down the same slopes towards the box floor (PosX 60, PosY 100, Ysp 3): at 315, Gsp 4
//    (Xsp 3), quadrant 3 probes down from (63, 103 + 10 = 113): 112 + 15 - 16 - 113 = -2, Ysp
//    3 - 2 = 1: the move ends with the probe point flush on the floor, Xsp stays; at 45, Gsp -4
//    (Xsp -3), quadrant 1 the same from (57, 113). A vertical distance taken off Xsp instead would
//    leave the whole fall into the floor.
//  At Angle 270, the top of the skipped band, the same fall is probed only with
//    WexorWallCollision (270 mod 90 is 0): quadrant 3, Ysp 1, Gsp kept; without it nothing.
const WallCase kWallCases[] = {
    {"StepAheadAtThreeSixty", &kWalls, Floor, 360, 67, 44, 4, 0, 4, 1, false, true, 2, 0, 0, true},
    {"StepUnseenAtZero", &kWalls, Floor, 0, 67, 44, 4, 0, 4, 1, false, true, 4, 0, 4, false},
    {"OnePixelShort", &kWalls, Floor, 360, 65, 44, 4, 0, 4, 1, false, true, 4, 0, 4, false},
    {"RollingDoesNotPush", &kWalls, Floor, 360, 67, 44, 4, 0, 4, 1, true, true, 2, 0, 0, false},
    {"FacingAwayDoesNotPush", &kWalls, Floor, 360, 67, 44, 4, 0, 4, -1, false, true, 2, 0, 0, false},
    {"StandingStillProbesNothing", &kWalls, Floor, 360, 67, 44, 4, 0, 0, 1, false, true, 4, 0, 0, false},
    {"WallOnTheLeft", &kWalls, Floor, 360, 28, 44, -4, 0, -4, -1, false, true, -2, 0, 0, true},
    {"QuadrantZeroUpTo4359", &kBox, Floor, 43.59, 100, 92, 3, -3, 4, 1, false, true, 1, -3, 0, true},
    {"QuadrantOneFrom45", &kBox, Floor, 45, 100, 92, 3, -3, 4, 1, false, true, 3, -3, 4, false},
    {"QuadrantZeroFrom31641", &kBox, Floor, 316.41, 28, 92, -3, -3, -4, -1, false, true, -2, -3, 0, true},
    {"QuadrantThreeUpTo315", &kBox, Floor, 315, 28, 92, -3, -3, -4, -1, false, true, -3, -3, -4, false},
    {"RightWallCutsYspAndStops", &kBox, RightWall, 90, 92, 24, 0, -4, 4, 1, false, true, 0, 2, 0, false},
    {"TileAngleBelow9141IsChecked", &kBox, RightWall, 91.40625, 92, 24, 0, -4, 4, 1, false, false, 0, 2, 0, false},
    {"From9141Skipped", &kBox, RightWall, 91.41, 92, 24, 0, -4, 4, 1, false, true, 0, -4, 4, false},
    {"CeilingWithWexor", &kBox, Ceiling, 180, 28, 35, -4, 0, 4, 1, false, true, -2, 0, 0, true},
    {"CeilingWithoutWexorSkipped", &kBox, Ceiling, 180, 28, 35, -4, 0, 4, 1, false, false, -4, 0, 4, false},
    {"RightWallGoingDownCutsYspAndRunsOn", &kBox, RightWall, 90, 92, 100, 0, 4, -4, -1, false, true, 0, 1, -4, false},
    {"CeilingTheOtherWay", &kBox, Ceiling, 180, 100, 35, 4, 0, -4, -1, false, true, 1, 0, 0, true},
    {"LeftWallRisingCutsYspAndStops", &kBox, LeftWall, 300, 35, 28, 0, -4, -4, -1, false, true, 0, -2, 0, false},
    {"LeftWallFallingCutsYspAndRunsOn", &kBox, LeftWall, 300, 35, 100, 0, 4, 4, 1, false, true, 0, 1, 4, false},
    {"QuadrantOneAt45ProbesUp", &kBox, Floor, 45, 60, 28, 3, -3, 4, 1, false, true, 3, -2, 0, true},
    {"QuadrantThreeAt315ProbesUp", &kBox, Floor, 315, 60, 28, -3, -3, -4, -1, false, true, -3, -2, 0, true},
    {"QuadrantThreeAt315ProbesDown", &kBox, Floor, 315, 60, 100, 3, 3, 4, 1, false, true, 3, 1, 0, true},
    {"QuadrantOneAt45ProbesDown", &kBox, Floor, 45, 60, 100, -3, 3, -4, -1, false, true, -3, 1, 0, true},
    {"LeftWallAt270WithWexor", &kBox, LeftWall, 270, 35, 100, 0, 4, 4, 1, false, true, 0, 1, 4, false},
    {"LeftWallAt270WithoutWexorSkipped", &kBox, LeftWall, 270, 35, 100, 0, 4, 4, 1, false, false, 0, 4, 4, false},
};

TEST_P(WallStop, CutsTheMoveAtTheWall) {
    const WallCase& c = GetParam();
    build(*c.map);
    global.WexorWallCollision = c.wexorWall;
    Player& p = playerAt(c.posX, c.posY, c.angle, true);
    p.CollisionMode = {Real(c.mode), 0};
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    p.Gsp = c.gsp;
    p.Facing = c.facing;
    p.Spinning = c.spinning;
    run(&Player::PlayerGroundWallCollision);
    EXPECT_EQ(p.Xsp, c.xsp2);
    EXPECT_EQ(p.Ysp, c.ysp2);
    EXPECT_EQ(p.Gsp, c.gsp2);
    EXPECT_EQ(p.Pushing, c.pushing);
    EXPECT_EQ(p.PosX, c.posX) << "the step only changes speeds";
}

INSTANTIATE_TEST_SUITE_P(GroundWallCollision, WallStop, ::testing::ValuesIn(kWallCases), testing::CaseName());

class GroundWallCollision : public PlayerTerrain {};

// Run down a wall into the floor at its foot, the player runs on along that floor: the side becomes
// Floor and the angle the floor's (the downward probe's flat 360), the ground speed as it was. Run
// up into the ceiling, the side stays. The cases of the table above: the right wall going down and
// the left wall falling meet the box floor; the two rising ones meet its ceiling.
TEST_F(GroundWallCollision, AtTheFootOfAWallTheFloorTakesOver) {
    struct Along {
        int mode;
        double angle, posX, posY, ysp, gsp;
        int mode2;
        double angle2;
    };
    for (const Along& a : {Along{RightWall, 90, 92, 100, 4, -4, Floor, 360}, Along{LeftWall, 300, 35, 100, 4, 4, Floor, 360},
                           Along{RightWall, 90, 92, 24, -4, 4, RightWall, 90}, Along{LeftWall, 300, 35, 28, -4, -4, LeftWall, 300}}) {
        build(kBox);
        Player& p = playerAt(a.posX, a.posY, a.angle, true);
        p.CollisionMode = {Real(a.mode), 0};
        p.Ysp = a.ysp;
        p.Gsp = a.gsp;
        run(&Player::PlayerGroundWallCollision);
        EXPECT_EQ(p.CollisionMode[0], a.mode2) << "from side " << a.mode << " at " << a.posY;
        EXPECT_EQ(p.Angle, a.angle2) << "from side " << a.mode << " at " << a.posY;
    }
}

// Whole frames along the box's walls, from the wall-side start (the feet flush with the wall:
// PosX 111 - 19 = 92 or 16 + 19 = 35 standing, 111 - 14 = 97 or 16 + 14 = 30 as a ball) until
// the player has come to rest. The probe 10 px ahead meets the floor (y 112 ..) when the centre is
// at PosY 101 and a fraction: the move is cut there, the floor takes over, and its feet, 19 (14)
// below the centre, are 9 (4) inside it: the floor collision puts them on the last free row, 111,
// so the centre's pixel row is 92 (97), and 92 once a ball has stood up. The centre is never in the
// rock, and no frame stands still with the ground speed at 4 or more.
// Letting go just above the foot: from PosY 99 at Gsp -2 (2 the other way on the left wall) the
// first frame takes 0.125 slope factor and gives back 0.046875 friction, Gsp -2.078125, and moves
// down to 101.078125; the probe point, 111.08, is the floor's last free row (0), no hit. Below 2.5
// the player lets go of the wall: the upright feet, 120.08, are 9 inside the floor. Falling on by
// Ysp 2.078 they would be 11 inside next frame, beyond a landing's reach of Ysp + 8 = 10.3, and the
// player would sink into the rock; lifted out (PosY 92.08) they touch the floor 2 deep after the
// fall, and it lands there.
struct WallRunCase : testing::NamedCase {
    int mode;
    double angle, posX, posY, gsp;
    bool spinning, right;
};
class WallEnd : public PlayerTerrain, public ::testing::WithParamInterface<WallRunCase> {};

const WallRunCase kWallRuns[] = {
    {"RunningDownTheRightWall", RightWall, 90, 92, 60, -6, false, false},
    {"RollingDownTheRightWall", RightWall, 90, 97, 60, -6, true, false},
    {"RunningDownTheLeftWall", LeftWall, 270, 35, 60, 6, false, false},
    {"RollingDownTheLeftWall", LeftWall, 270, 30, 60, 6, true, false},
    {"SlippingOffTheRightWallAtItsFoot", RightWall, 90, 92, 90, -6, false, true},
    {"RunningUpTheRightWallIntoTheCeiling", RightWall, 90, 92, 60, 6, false, false},
    {"LettingGoOfTheRightWallJustAboveItsFoot", RightWall, 90, 92, 99, -2, false, false},
    {"LettingGoOfTheLeftWallJustAboveItsFoot", LeftWall, 270, 35, 99, 2, false, false},
};

TEST_P(WallEnd, StopsThereAndStandsOnTheFloor) {
    const WallRunCase& c = GetParam();
    build(kBox);
    TestPlayer& p = player();
    playerAt(c.posX, c.posY, c.angle, true);
    p.CollisionMode = {Real(c.mode), 0};
    p.Gsp = c.gsp;
    if (c.spinning) {
        p.Spinning = true;
        p.RadiusX = p.SmallRadiusX;
        p.RadiusY = p.SmallRadiusY;
    }
    input().Right = c.right;
    p.step = [&p] { p.Player::beginStep(); };
    int still = 0;
    for (int frame = 1; frame <= 120; ++frame) {
        const Real x = p.PosX, y = p.PosY;
        runner->event_perform(p, EventType::BeginStep);
        ASSERT_FALSE(tile_check(p.PosX, p.PosY, true, LayerA)) << "frame " << frame << " inside the rock";
        if (p.Grounded && abs(p.Gsp) >= 4 && abs(p.PosX - x) < 1 && abs(p.PosY - y) < 1) ++still;
    }
    p.step = nullptr;
    EXPECT_EQ(still, 0) << "frames standing still at speed";
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.CollisionMode[0], Floor);
    EXPECT_EQ(p.Angle, 360);
    EXPECT_FALSE(p.Spinning);
    EXPECT_EQ(floor(p.PosY), 92);
}

INSTANTIATE_TEST_SUITE_P(GroundWallCollision, WallEnd, ::testing::ValuesIn(kWallRuns), testing::CaseName());

// Down the box's left wall at Gsp 6 (the slope factor at 270 adds 0.125 a frame, friction takes
// 0.046875 off while no key is held): the frame the floor takes over, the runner goes on along it
// at the speed it came down with, 6 or more, not stopped dead at the foot as against a wall.
TEST_F(GroundWallCollision, RunningDownAWallRunsOnAlongTheFloorAtItsFoot) {
    build(kBox);
    TestPlayer& p = player();
    playerAt(35, 60, 270, true);
    p.CollisionMode = {Real(LeftWall), 0};
    p.Gsp = 6;
    p.step = [&p] { p.Player::beginStep(); };
    int frame = 1;
    for (; frame <= 20 && p.CollisionMode[0] != Floor; ++frame) runner->event_perform(p, EventType::BeginStep);
    p.step = nullptr;
    ASSERT_EQ(p.CollisionMode[0].value(), Floor) << "never reached the floor";
    EXPECT_TRUE(p.Grounded);
    EXPECT_GE(p.Gsp.value(), 6) << "frame " << frame;
}

TEST_F(GroundWallCollision, PushingIsNeverCleared) {
    build(kWalls);
    Player& p = playerAt(40, 44, 360, true);
    p.Xsp = p.Gsp = 4;
    p.Pushing = true;
    run(&Player::PlayerGroundWallCollision);
    EXPECT_TRUE(p.Pushing);
    EXPECT_EQ(p.Gsp, 4);
}

TEST_F(GroundWallCollision, WithoutCollisionNoWallStops) {
    build(kWalls);
    Player& p = playerAt(67, 44, 360, true);
    p.Xsp = p.Gsp = 4;
    p.AllowCollision = false;
    run(&Player::PlayerGroundWallCollision);
    EXPECT_EQ(p.Xsp, 4);
    EXPECT_EQ(p.Gsp, 4);
}

// --- balancing -------------------------------------------------------------------------------

// Ground in columns 0 .. 3 (x .. 63), nothing right of it down to the room's bottom; the mirror;
// and a ledge with a 4-high step beyond it (its top y 76: seen from the feet at y 63, 64 + 15 -
// 4 - 63 = 12).
const std::vector<std::string> kLedgeRight = {"........", "........", "........", "........", "####....", "####...."};
const std::vector<std::string> kLedgeLeft = {"........", "........", "........", "........", "....####", "....####"};
const std::vector<std::string> kLowStep = {"........", "........", "........", "........", "####qqqq", "########"};
const std::vector<std::string> kStepLedge = {"........", "........", "........", "........", "###q....", "####...."};
const std::vector<std::string> kPillar = {"........", "........", "........", "........", "...#....", "...#...."};

struct BalanceCase : testing::NamedCase {
    const std::vector<std::string>* map;
    double posX, angle;
    bool wexorCrouch, down;
    // expected
    double facing, animation;
};

class TileLedge : public PlayerTerrain, public ::testing::WithParamInterface<BalanceCase> {};

// The player stands with its feet on y 63 (PosY 44), Gsp 0, Facing 0 and Animation 4 (crouch)
// before the step, so every change shows.
//  Right ledge, PosX 66: centre (66, 63) over empty tiles, 64 + 15 - 0 - 63 = 16 >= 12; left foot
//    (57, 63) finds the floor (360, ground), right foot (75, 63) no shape: balance right.
//  Left ledge, PosX 62: centre (62, 63) 16; left foot (53, 63) none, right foot (71, 63) ground:
//    balance left.
//  Centre over ground: right ledge at PosX 60, centre (60, 63) 0 < 12: no balance.
//  Steep angle 50 (in 46.41 .. 313.59): no balance; 313.6 is outside the band again.
//  A foot over a step in reach: PosX 66 over "####qqqq", centre 12 (not below 12), right foot 12
//    at 360: both feet have ground, no balance.
//  The centre exactly 12 above ground is still a ledge: PosX 56 over "###q....", centre (56, 63)
//    over the 4-high step, 64 + 15 - 4 - 63 = 12 (not below 12); left foot (47, 63) on the full
//    block (360), right foot (65, 63) no shape: balance right.
//  Pillar (column 3 only), PosX 56: centre (56, 63) on the pillar, 0: no balance.
//  Down held: without WexorCrouch the balance replaces the crouch; with it the player crouches.
const BalanceCase kBalanceCases[] = {
    {"LedgeOnTheRight", &kLedgeRight, 66, 360, false, false, 1, AnimBalance},
    {"LedgeOnTheLeft", &kLedgeLeft, 62, 360, false, false, -1, AnimBalance},
    {"CentreOverGround", &kLedgeRight, 60, 360, false, false, 0, AnimCrouch},
    {"SteepAngle", &kLedgeRight, 66, 50, false, false, 0, AnimCrouch},
    {"JustOutsideTheSteepBand", &kLedgeRight, 66, 313.6, false, false, 1, AnimBalance},
    {"FootOverGroundInReach", &kLowStep, 66, 360, false, false, 0, AnimCrouch},
    {"CentreTwelveAboveGroundIsALedge", &kStepLedge, 56, 360, false, false, 1, AnimBalance},
    {"Pillar", &kPillar, 56, 360, false, false, 0, AnimCrouch},
    {"DownHeldWithoutWexorCrouch", &kLedgeRight, 66, 360, false, true, 1, AnimBalance},
    {"DownHeldWithWexorCrouch", &kLedgeRight, 66, 360, true, true, 0, AnimCrouch},
    {"WexorCrouchWithoutDown", &kLedgeRight, 66, 360, true, false, 1, AnimBalance},
};

TEST_P(TileLedge, Balances) {
    const BalanceCase& c = GetParam();
    build(*c.map);
    global.WexorCrouch = c.wexorCrouch;
    input().Down = c.down;
    Player& p = playerAt(c.posX, 44, c.angle, true);
    p.Facing = 0;
    p.Animation = AnimCrouch;
    run(&Player::PlayerBalance);
    EXPECT_EQ(p.Facing, c.facing);
    EXPECT_EQ(p.Animation, c.animation);
}

INSTANTIATE_TEST_SUITE_P(PlayerBalance, TileLedge, ::testing::ValuesIn(kBalanceCases), testing::CaseName());

class PlayerBalanceTest : public PlayerTerrain {};

TEST_F(PlayerBalanceTest, MovingPlayerNeitherBalancesNorBindsTheOperations) {
    build(kLedgeRight);
    Player& p = playerAt(66, 44, 360, true);
    p.Gsp = 0.25;
    run(&Player::PlayerBalance);
    EXPECT_EQ(p.Animation, AnimIdle);
    EXPECT_FALSE(p.PlayerBalanceLeft);
    EXPECT_FALSE(p.PlayerBalanceRight);

    // At rest they are bound to this player, whatever the ground, and do what their names say.
    p.PosX = 30;
    p.Gsp = 0.000005;  // within the tolerance of 0
    run(&Player::PlayerBalance);
    ASSERT_TRUE(p.PlayerBalanceLeft);
    ASSERT_TRUE(p.PlayerBalanceRight);
    EXPECT_EQ(p.Animation, AnimIdle);
    p.PlayerBalanceLeft();
    EXPECT_EQ(p.Facing, -1);
    EXPECT_EQ(p.Animation, AnimBalance);
    p.Animation = AnimIdle;
    p.PlayerBalanceRight();
    EXPECT_EQ(p.Facing, 1);
    EXPECT_EQ(p.Animation, AnimBalance);
}

// On a solid object at x 100 with Obj_SolidX 16 (columns 0 .. 31 of its box): the column is
// floor(PosX) - 100 + 16. PosX 85 gives 1 (< 2): left; 86 gives 2: nothing; 113 gives 29 (not
// above 31 - 2): nothing; 114 gives 30: right; 85.9 floors to 85: left. The player stands in the
// air over no tiles: only the object counts.
TEST_F(PlayerBalanceTest, OnAnObjectTheEndsOfItsSolidBoxCount) {
    const struct {
        double posX, facing, animation;
    } cases[] = {{85, -1, AnimBalance}, {86, 0, AnimIdle}, {113, 0, AnimIdle}, {114, 1, AnimBalance}, {85.9, -1, AnimBalance}};
    for (const auto& c : cases) {
        build(kLedgeRight);
        Instance& solid = solidObject();
        solid.x = 100;
        solid.Obj_SolidX = 16;
        Player& p = playerAt(c.posX, 20, 0, true);
        p.OnObject = static_cast<double>(solid.id);
        p.Angle = 90;  // no angle test on objects
        p.Facing = 0;
        run(&Player::PlayerBalance);
        EXPECT_EQ(p.Facing, c.facing) << "PosX " << c.posX;
        EXPECT_EQ(p.Animation, c.animation) << "PosX " << c.posX;
    }
}

TEST_F(PlayerBalanceTest, AnObjectThatIsGoneHasNoLedge) {
    build(kLedgeRight);
    Player& p = player();
    p.Grounded = true;
    p.OnObject = 999999;
    p.PosX = 66;  // over the tile ledge, which does not count while on an object
    p.PosY = 44;
    p.Angle = 360;
    run(&Player::PlayerBalance);
    EXPECT_EQ(p.Animation, AnimIdle);
}

}  // namespace
}  // namespace qm
