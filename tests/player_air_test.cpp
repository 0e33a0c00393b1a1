// Jumping, the air phase and what a landing resets: the launch along the surface, the ceiling
// room a jump needs, the jump cut, the height of a jump with and without it, turning upright, the
// speed caps, air control and drag, the roll jump's options and the landing's own rules.
#include <gtest/gtest.h>

#include "tests/player_world.h"

namespace qm {
namespace {

using testing::PlayerWorld;

constexpr double kTol = 1e-9;

// Ten empty rows over a floor at y 160: a jump from it never reaches the ceiling of the room.
std::vector<std::string> tall_room() {
    std::vector<std::string> rows(10, std::string(20, '.'));
    rows.push_back(std::string(20, '#'));
    rows.push_back(std::string(20, '#'));
    return rows;
}
// A ceiling of full tiles in row 0 (its lowest solid row is y 15) over open air.
std::vector<std::string> under_ceiling() {
    std::vector<std::string> rows(6, std::string(20, '.'));
    rows[0] = std::string(20, '#');
    return rows;
}

// A player standing on the floor of the tall room at x 160: PosY 140.
struct Jumper : PlayerWorld {
    Jumper() : PlayerWorld(tall_room(), 160, 160) { player().Grounded = true; }
};

// The launch adds Jump along the surface normal: Xsp += Jump dsin(Angle), Ysp += Jump dcos(Angle).
struct LaunchCase {
    const char* name;
    double angle;
    double mode;
    double xsp, ysp;
    double character;
    double xspAfter, yspAfter;
};
void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }
class JumpLaunch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(JumpLaunch, AlongTheSurfaceNormal) {
    const LaunchCase& c = GetParam();
    Jumper w;
    global.Character = c.character;
    Player& p = w.player();
    p.PlayerPhysicsHandle();
    p.Angle = c.angle;
    p.CollisionMode[0] = c.mode;
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    w.hold(false, false, false, false, true);
    ASSERT_TRUE(p.PlayerJumpStart());
    EXPECT_NEAR(p.Xsp.value(), c.xspAfter, kTol);
    EXPECT_NEAR(p.Ysp.value(), c.yspAfter, kTol);
    EXPECT_FALSE(p.Grounded);
    EXPECT_TRUE(p.Jumping);
    EXPECT_TRUE(p.Spinning);
    EXPECT_EQ(p.Animation, AnimRoll);
    EXPECT_EQ(p.RadiusX, 7);
    EXPECT_EQ(p.RadiusY, 14);
    EXPECT_EQ(p.PosY, 145);  // curled up with the bottom in place
    EXPECT_TRUE(w.played(sounds::JumpSound));
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpLaunch, ::testing::Values(
    LaunchCase{"FlatFromRest", 0, Floor, 0, 0, Dashel, 0, -6.5},
    LaunchCase{"FlatFromRestBasic", 0, Floor, 0, 0, Basic, 0, -5},
    LaunchCase{"FlatRunning", 360, Floor, 4, 0, Dashel, 4, -6.5},
    // On a wall on the right: -6.5 across, Ysp unchanged.
    LaunchCase{"RightWall", 90, RightWall, 0.5, -3, Dashel, -6, -3},
    // Up a 45-degree slope: both by -6.5 x 0.7071067812 = -4.5961940777.
    LaunchCase{"Slope45", 45, Floor, 2, -2, Dashel, 2 - 4.5961940777, -2 - 4.5961940777}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JumpStart, NoPressNoJump) {
    Jumper w;
    Player& p = w.player();
    w.hold(false, false, false, false, false);
    EXPECT_FALSE(p.PlayerJumpStart());
    EXPECT_TRUE(p.Grounded);
}

// Looking up from the top corners of the box (PosY - 19) to the last free row under the ceiling,
// y 16: PosY 40 leaves 5 px, PosY 41 leaves 6. On a ceiling no probe is made.
struct ClearanceCase {
    const char* name;
    double posY;
    double mode;
    bool jumps;
};
void PrintTo(const ClearanceCase& c, std::ostream* os) { *os << c.name; }
class JumpClearance : public ::testing::TestWithParam<ClearanceCase> {};

TEST_P(JumpClearance, AJumpNeedsSixPixelsOfRoom) {
    const ClearanceCase& c = GetParam();
    PlayerWorld w(under_ceiling(), 160, 80);
    Player& p = w.player();
    p.Grounded = true;
    p.PosY = c.posY;
    p.CollisionMode[0] = c.mode;
    if (Real(c.mode) == Ceiling) p.Angle = 180;
    w.hold(false, false, false, false, true);
    EXPECT_EQ(p.PlayerJumpStart(), c.jumps);
    EXPECT_EQ(p.Grounded, !c.jumps);
    EXPECT_EQ(w.played(sounds::JumpSound), c.jumps);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpClearance, ::testing::Values(
    ClearanceCase{"FivePixels", 40, Floor, false},
    ClearanceCase{"SixPixels", 41, Floor, true},
    ClearanceCase{"OnTheCeilingAlways", 40, Ceiling, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Out of a roll: AirLock unless RolljumpControl; the standing box stays unless FixRollJump, and
// PosY does not move.
struct RollJumpCase {
    const char* name;
    bool rolljumpControl, fixRollJump;
    bool airLock;
    double radiusX, radiusY;
};
void PrintTo(const RollJumpCase& c, std::ostream* os) { *os << c.name; }
class RollJump : public ::testing::TestWithParam<RollJumpCase> {};

TEST_P(RollJump, TheOptions) {
    const RollJumpCase& c = GetParam();
    Jumper w;
    global.RolljumpControl = c.rolljumpControl;
    global.FixRollJump = c.fixRollJump;
    Player& p = w.player();
    p.Spinning = true;
    p.RadiusX = 7;
    p.RadiusY = 14;
    p.PosY = 145;
    w.hold(false, false, false, false, true);
    ASSERT_TRUE(p.PlayerJumpStart());
    EXPECT_EQ(p.AirLock, c.airLock);
    EXPECT_EQ(p.RadiusX, c.radiusX);
    EXPECT_EQ(p.RadiusY, c.radiusY);
    EXPECT_EQ(p.PosY, 145);
    EXPECT_EQ(p.Animation, AnimRoll);
}

INSTANTIATE_TEST_SUITE_P(Cases, RollJump, ::testing::Values(
    RollJumpCase{"Defaults", false, false, true, 9, 19},
    RollJumpCase{"RolljumpControl", true, false, false, 9, 19},
    RollJumpCase{"FixRollJump", false, true, true, 7, 14},
    RollJumpCase{"Both", true, true, false, 7, 14}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RollJump, WithoutAirControlTheHeldDirectionsDoNothing) {
    for (const bool control : {false, true}) {
        Jumper w;
        global.RolljumpControl = control;
        Player& p = w.player();
        p.Spinning = true;
        w.hold(false, false, false, false, true);
        w.frame();  // the jump
        w.hold(false, true, false, false, true);
        w.frame();  // the first air frame with Right held
        EXPECT_NEAR(p.Xsp.value(), control ? 0.09375 : 0, kTol) << "RolljumpControl " << control;
    }
}

// The height of a jump from rest, button held, in whole frames. The jump frame only curls up
// (PosY 140 + 5 = 145, Ysp -6.5); each air frame moves by Ysp, then adds 0.21875. After k air
// frames PosY = 145 - 6.5 k + 0.109375 k (k - 1). Ysp stays negative for 30 moves (the 30th is
// -6.5 + 29 x 0.21875 = -0.15625), so the top is reached after frame 30:
//   PosY(30) = 145 - 195 + 95.15625 = 45.15625, a rise of 99.84375; PosY(31) = 45.21875.
// Released in the first air frame the jump is cut to -4 before the move: PosY = 145 - 4 k +
// 0.109375 k (k - 1), negative moves for 19 frames (the 19th -0.0625):
//   PosY(19) = 145 - 76 + 37.40625 = 106.40625, a rise of 38.59375; PosY(20) = 106.46875.
struct HeightCase {
    const char* name;
    bool cut;
    int topFrame;
    double top;
};
void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }
class JumpHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(JumpHeight, FrameByFrameToTheTop) {
    const HeightCase& c = GetParam();
    Jumper w;
    const Player& p = w.player();
    w.hold(false, false, false, false, true);
    w.frame();
    ASSERT_EQ(p.PosY, 145);
    ASSERT_EQ(p.Ysp, -6.5);
    w.hold(false, false, false, false, !c.cut);
    const double launch = c.cut ? 4 : 6.5;
    double top = 1e9;
    int topFrame = 0;
    for (int k = 1; k <= c.topFrame + 5; ++k) {
        w.frame();
        ASSERT_NEAR(p.PosY.value(), 145 - launch * k + 0.109375 * k * (k - 1), kTol) << "air frame " << k;
        ASSERT_FALSE(p.Grounded);
        if (p.PosY.value() < top) top = p.PosY.value(), topFrame = k;
    }
    EXPECT_EQ(topFrame, c.topFrame);
    EXPECT_NEAR(top, c.top, kTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpHeight, ::testing::Values(
    HeightCase{"Held", false, 30, 45.15625},
    HeightCase{"CutAtOnce", true, 19, 106.40625}),
    [](const auto& info) { return std::string(info.param.name); });

struct CutCase {
    const char* name;
    bool jumping, held;
    double ysp, yspAfter;
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
class JumpCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(JumpCut, ReleasingTheButton) {
    const CutCase& c = GetParam();
    Jumper w;
    Player& p = w.player();
    p.Grounded = false;
    p.Jumping = c.jumping;
    p.Ysp = c.ysp;
    w.hold(false, false, false, false, c.held);
    p.PlayerJump();
    EXPECT_EQ(p.Ysp, c.yspAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, JumpCut, ::testing::Values(
    CutCase{"ReleasedRisingFast", true, false, -6, -4},
    CutCase{"ReleasedRisingSlowly", true, false, -3, -3},
    CutCase{"Held", true, true, -6, -6},
    CutCase{"NotAJump", false, false, -6, -6}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the air movement -----------------------------------------------------------------------------

struct Flier : PlayerWorld {
    Flier() : PlayerWorld(tall_room(), 160, 100) {}
};

TEST(MovementAir, TurningUprightTakes2_8125DegreesAFrame) {
    Flier w;
    Player& p = w.player();
    p.Angle = 90;  // 90 / 2.8125 = 32 frames to 0
    for (int n = 1; n <= 32; ++n) {
        p.PlayerMovementAir();
        ASSERT_NEAR(p.Angle.value(), 90 - 2.8125 * n, kTol) << "frame " << n;
    }
    p.PlayerMovementAir();
    EXPECT_EQ(p.Angle, 0);
    p.Angle = 180;  // the far side turns on up to 360
    p.PlayerMovementAir();
    EXPECT_EQ(p.Angle, 182.8125);
    p.Angle = 359;
    p.PlayerMovementAir();
    EXPECT_EQ(p.Angle, 360);
}

TEST(MovementAir, TheRiseCapAndTheLongFallFlag) {
    Flier w;
    Player& p = w.player();
    p.Ysp = -17;
    p.PlayerMovementAir();
    EXPECT_EQ(p.Ysp, -15.75);
    p.Jumping = true;
    p.Ysp = -17;
    p.PlayerMovementAir();
    EXPECT_EQ(p.Ysp, -17);
    p.Ysp = 10.49;
    p.PlayerMovementAir();
    EXPECT_FALSE(p.IsFalling);
    p.Ysp = 10.5;
    p.PlayerMovementAir();
    EXPECT_TRUE(p.IsFalling);
}

// Air control with Ysp 1 (no drag): AirAcc 0.09375, capped at TopAcc 6 when it crosses it; a speed
// already beyond the top is left alone, unless AirSpeedcap.
struct AirControlCase {
    const char* name;
    double xsp;
    bool left, right;
    bool airLock, airSpeedcap;
    double xspAfter;
    double facingAfter;
};
void PrintTo(const AirControlCase& c, std::ostream* os) { *os << c.name; }
class AirControl : public ::testing::TestWithParam<AirControlCase> {};

TEST_P(AirControl, OneAirFrame) {
    const AirControlCase& c = GetParam();
    Flier w;
    global.AirSpeedcap = c.airSpeedcap;
    Player& p = w.player();
    p.Xsp = c.xsp;
    p.Ysp = 1;
    p.AirLock = c.airLock;
    p.Facing = 0;
    w.hold(c.left, c.right);
    p.PlayerMovementAir();
    EXPECT_NEAR(p.Xsp.value(), c.xspAfter, kTol);
    EXPECT_EQ(p.Facing, c.facingAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, AirControl, ::testing::Values(
    AirControlCase{"RightFromRest", 0, false, true, false, false, 0.09375, 1},
    AirControlCase{"RightAgainstTheMotion", -1, false, true, false, false, -0.90625, 1},
    AirControlCase{"RightCappedWhenCrossingTheTop", 5.95, false, true, false, false, 6, 1},
    AirControlCase{"RightBeyondTheTopLeftAlone", 8, false, true, false, false, 8, 1},
    AirControlCase{"RightBeyondTheTopWithAirSpeedcap", 8, false, true, false, true, 6, 1},
    AirControlCase{"LeftBeyondTheTopLeftAlone", -8, true, false, false, false, -8, -1},
    AirControlCase{"LeftBeyondTheTopWithAirSpeedcap", -8, true, false, false, true, -6, -1},
    // Left first (-0.09375, facing left), then Right against it (back to 0, facing right).
    AirControlCase{"BothHeld", 0, true, true, false, false, 0, 1},
    AirControlCase{"AirLockIgnoresAll", 1, true, false, true, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Drag while -4 < Ysp < 0 and not hurt: Xsp -= floor(Xsp / 0.125) / 256.
//   3: floor(24) = 24, 3 - 0.09375 = 2.90625;  0.1: floor(0.8) = 0, unchanged;
//   -0.1: floor(-0.8) = -1, -0.1 + 0.00390625 = -0.09609375.
struct DragCase {
    const char* name;
    double xsp, ysp;
    bool hurt;
    double xspAfter;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
class AirDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(AirDrag, OnlyNearTheTopOfTheArc) {
    const DragCase& c = GetParam();
    Flier w;
    Player& p = w.player();
    p.Xsp = c.xsp;
    p.Ysp = c.ysp;
    p.Hurt = c.hurt;
    p.AirLock = true;  // no control mixed in
    p.PlayerMovementAir();
    EXPECT_NEAR(p.Xsp.value(), c.xspAfter, kTol);
}

INSTANTIATE_TEST_SUITE_P(Cases, AirDrag, ::testing::Values(
    DragCase{"Three", 3, -2, false, 2.90625},
    DragCase{"SmallPositiveUntouched", 0.1, -2, false, 0.1},
    DragCase{"SmallNegativeOneStepMore", -0.1, -2, false, -0.09609375},
    DragCase{"NotAtMinus4", 3, -4, false, 3},
    DragCase{"NotFalling", 3, 0.5, false, 3},
    DragCase{"NotWhileHurt", 3, -2, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// --- landing -------------------------------------------------------------------------------------

// A landed ball (Grounded set by the air collision) with a long fall behind it: 60 < Angle < 300
// clears the flag; any other angle kills.
struct LandingCase {
    const char* name;
    double angle;
    bool falling;
    bool dies;
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }
class ResetOnFloor : public ::testing::TestWithParam<LandingCase> {};

TEST_P(ResetOnFloor, TheLongFallAndTheAngle) {
    const LandingCase& c = GetParam();
    Flier w;
    Player& p = w.player();
    p.Grounded = true;
    p.Spinning = p.Jumping = true;
    p.IsFalling = c.falling;
    p.Angle = c.angle;
    p.RadiusX = 7;
    p.RadiusY = 14;
    p.PosY = 100;
    p.PlayerResetOnFloor();
    EXPECT_EQ(p.Death, c.dies);
    if (c.dies) {
        EXPECT_EQ(p.Ysp, -7);
        return;
    }
    EXPECT_FALSE(p.IsFalling);
    EXPECT_FALSE(p.Spinning);
    EXPECT_FALSE(p.Jumping);
    EXPECT_EQ(p.PosY, 95);  // back to the standing box, bottom in place
    EXPECT_EQ(p.RadiusY, 19);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetOnFloor, ::testing::Values(
    LandingCase{"FallAt0Kills", 0, true, true},
    LandingCase{"FallAt60Kills", 60, true, true},
    LandingCase{"FallAt61Lives", 61, true, false},
    LandingCase{"FallAt299Lives", 299, true, false},
    LandingCase{"FallAt300Kills", 300, true, true},
    LandingCase{"FallAt360Kills", 360, true, true},
    LandingCase{"NoFallAt0Lives", 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResetOnFloor, ClearsTheAirStateAndTakesTheLandingAngleWithSmoothRotation) {
    for (const bool smooth : {true, false}) {
        Flier w;
        global.SmoothRotation = smooth;
        Player& p = w.player();
        p.Grounded = true;
        p.Spinning = p.Jumping = p.AirLock = p.Pushing = p.Hurt = true;
        p.Grv = 0.1875;
        p.Gsp = 5;
        p.Animation = AnimHurt;
        p.VisualAngle = 360;
        p.Angle = 45;
        p.PosY = 100;
        p.PlayerResetOnFloor();
        EXPECT_FALSE(p.Spinning || p.Jumping || p.AirLock || p.Pushing || p.Hurt);
        EXPECT_EQ(p.Gsp, 0);  // a knock-back lands at rest, whatever its speed
        EXPECT_EQ(p.Grv, 0.21875);
        EXPECT_EQ(p.Animation, AnimWalk);
        EXPECT_EQ(p.VisualAngle, smooth ? 45 : 360) << "SmoothRotation " << smooth;
        EXPECT_EQ(p.PosY, 100);  // from the standing box nothing moves
    }
}

// With SmoothRotation the landing takes the drawing angle only from 35.16 to 324.84, both ends
// included: 35.15 and 324.85 lie outside (by more than 0.00001) and keep 360, as the flat 360 does.
TEST(ResetOnFloor, TheLandingAngleIsTakenOnlyInsideItsBand) {
    const struct {
        double angle, visualAngle;
    } cases[] = {{35.15, 360}, {35.16, 35.16}, {324.84, 324.84}, {324.85, 360}, {360, 360}};
    for (const auto& c : cases) {
        Flier w;
        global.SmoothRotation = true;
        Player& p = w.player();
        p.Grounded = true;
        p.VisualAngle = 360;
        p.Angle = c.angle;
        p.PlayerResetOnFloor();
        EXPECT_EQ(p.VisualAngle, c.visualAngle) << "Angle " << c.angle;
    }
}

TEST(ResetOnFloor, IdleOnAnObjectAndInTheAirNothing) {
    Flier w;
    Player& p = w.player();
    p.Animation = AnimRoll;
    p.Spinning = true;
    p.PlayerResetOnFloor();  // not grounded
    EXPECT_TRUE(p.Spinning);
    p.Grounded = true;
    p.OnObject = 100001;
    p.PlayerResetOnFloor();
    EXPECT_EQ(p.Animation, AnimRoll);  // an object landing leaves the animation to its owner
    p.OnObject = 0;
    p.Animation = AnimIdle;
    p.PlayerResetOnFloor();
    EXPECT_EQ(p.Animation, AnimIdle);
    EXPECT_FALSE(p.Spinning);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// A ball dropping straight onto each kind of ground, in one whole frame. Over the floor row y 80
// (last free row 79), a '/' slope in column 4 (x 64 .. 79, column k rises k + 1 px: surface row
// 79 - k) and a '\' slope in column 5 (x 80 .. 95, column k 16 - k px high: surface row 64 + k).
// The ball (7 x 14) starts the frame at PosY 50 with Ysp 5: it moves to 55 and Ysp becomes
// 5.21875; its feet look down from row 69.
//   '/' at x 72: feet at x 65 (last free 77, +8) and x 79 (last free 63, -6): the right foot
//       lands it 6 px up, angle 45, the medium band: Gsp = -Ysp / 2 = -2.609375; PosY 49, and
//       standing up 5 px, 44.
//   '\' at x 88: feet at x 81 (last free 64, -5) and x 95 (last free 78, +9): the left foot, angle
//       315, the steep band (46.41 .. 315): Xsp 0, Gsp = Ysp = 5.21875; PosY 50, standing 45.
//   flat at x 40, from PosY 70 with Xsp 2: feet from row 89, both -10 (within Ysp + 8), angle
//       360: Ysp 0, Gsp = Xsp = 2; PosY 65, standing 60.
// The landing's drawing angle follows the ground in 35.16 .. 324.84 with SmoothRotation; the end
// step's smooth turn, aimed the same way, then gives it as darctan2 does (-180 .. 180): 45, -45
// for 315, and 0 for the upright 360.
struct DropCase {
    const char* name;
    double posX, posY, xsp;
    double angle, gsp, xspAfter, yspAfter, posYAfter, visualAngle;
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
class LandingOn : public ::testing::TestWithParam<DropCase> {};

TEST_P(LandingOn, EachKindOfGround) {
    const DropCase& c = GetParam();
    testing::PlayerWorld w({"..........", "..........", "..........", "..........", "..../\\....", "##########"}, 40,
                           20);
    Player& p = w.player();
    p.PosX = c.posX;
    p.PosY = c.posY;
    p.Xsp = c.xsp;
    p.Ysp = 5;
    p.Spinning = p.Jumping = true;
    p.RadiusX = 7;
    p.RadiusY = 14;
    p.Animation = AnimRoll;
    p.VisualAngle = 360;
    w.frame();
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.Angle, c.angle);
    EXPECT_NEAR(p.Gsp.value(), c.gsp, kTol);
    EXPECT_NEAR(p.Xsp.value(), c.xspAfter, kTol);
    EXPECT_NEAR(p.Ysp.value(), c.yspAfter, kTol);
    EXPECT_NEAR(p.PosY.value(), c.posYAfter, kTol);
    EXPECT_EQ(p.RadiusY, 19);
    EXPECT_FALSE(p.Spinning || p.Jumping);
    EXPECT_EQ(p.Animation, AnimWalk);
    EXPECT_NEAR(p.VisualAngle.value(), c.visualAngle, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, LandingOn, ::testing::Values(
    DropCase{"SlopeRisingRight", 72, 50, 0, 45, -2.609375, 0, 5.21875, 44, 45},
    DropCase{"SlopeRisingLeft", 88, 50, 0, 315, 5.21875, 0, 5.21875, 45, -45},
    DropCase{"Flat", 40, 70, 2, 360, 2, 2, 0, 60, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
