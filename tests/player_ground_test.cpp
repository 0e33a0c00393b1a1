// Walking, running and rolling: acceleration, friction, reversing, the skid, the speed caps, the
// slope factors and the release from steep slopes, each option at both settings where it changes
// the outcome. Whole frames run on a long flat floor; single steps run on a player set up by hand.
#include <gtest/gtest.h>

#include "tests/player_world.h"

namespace qm {
namespace {

using testing::PlayerWorld;

constexpr double kTol = 1e-9;

// A floor 64 tiles (1024 px) long from y 64 down; placed at (64, 64) the player stands on it.
std::vector<std::string> long_flat() {
    std::vector<std::string> rows(4, std::string(64, '.'));
    rows.push_back(std::string(64, '#'));
    rows.push_back(std::string(64, '#'));
    return rows;
}

// A walking player standing on the long floor.
struct Walker : PlayerWorld {
    Walker() : PlayerWorld(long_flat(), 64, 64) { player().Grounded = true; }
};

// Holding Right from rest: Acc 0.046875 a frame until TopAcc 6, which takes 6 / 0.046875 = 128
// frames. After n frames Gsp = 0.046875 n (n <= 128) and, since each frame moves by that frame's
// speed, PosX = 64 + 0.046875 (1 + 2 + ... + n) = 64 + 0.0234375 n (n + 1). From frame 129 on the
// speed stays 6 and PosX grows by 6 a frame.
//   n:     1          2          64      127        128   129   130
//   Gsp:   0.046875   0.09375    3       5.953125   6     6     6
//   PosX:  64.046875  64.140625  161.5   445        451   457   463
TEST(GroundMovement, FromStandstillToTopSpeedFrameByFrame) {
    Walker w;
    w.hold(false, true);
    const Player& p = w.player();
    for (int n = 1; n <= 130; ++n) {
        w.frame();
        const double gsp = n <= 128 ? 0.046875 * n : 6;
        const double posX = n <= 128 ? 64 + 0.0234375 * n * (n + 1) : 451 + 6.0 * (n - 128);
        ASSERT_NEAR(p.Gsp.value(), gsp, kTol) << "frame " << n;
        ASSERT_NEAR(p.Xsp.value(), gsp, kTol) << "frame " << n;
        ASSERT_NEAR(p.PosX.value(), posX, kTol) << "frame " << n;
        ASSERT_NEAR(p.PosY.value(), 44, kTol) << "frame " << n;
        ASSERT_TRUE(p.Grounded) << "frame " << n;
        ASSERT_EQ(p.Animation, AnimWalk) << "frame " << n;
    }
    EXPECT_NEAR(p.PosX.value(), 463, kTol);
}

// Letting go at 6: Frc 0.046875 a frame, so 128 frames to stop, and the distance is the same
// triangle as the run-up: after n frames Gsp = 6 - 0.046875 n and PosX = 64 + 6 n - 0.0234375 n (n + 1).
//   n:     1          64       128   129
//   Gsp:   5.953125   3        0     0
//   PosX:  69.953125  350.5    445   445
TEST(GroundMovement, FrictionBringsTopSpeedToRestIn128Frames) {
    Walker w;
    Player& p = w.player();
    p.Gsp = 6;
    w.hold(false, false);
    for (int n = 1; n <= 129; ++n) {
        w.frame();
        const int m = n <= 128 ? n : 128;
        ASSERT_NEAR(p.Gsp.value(), 6 - 0.046875 * m, kTol) << "frame " << n;
        ASSERT_NEAR(p.PosX.value(), 64 + 6.0 * m - 0.0234375 * m * (m + 1), kTol) << "frame " << n;
    }
    EXPECT_EQ(p.Animation, AnimIdle);
}

// One PlayerMovementGround with a held direction, on flat ground.
struct ControlCase {
    const char* name;
    double gsp;
    bool left, right;
    double facing;
    double gspAfter;
    double facingAfter;
    bool skid;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
class GroundControl : public ::testing::TestWithParam<ControlCase> {};

TEST_P(GroundControl, OneFrameOfControl) {
    const ControlCase& c = GetParam();
    Walker w;
    Player& p = w.player();
    p.Gsp = c.gsp;
    p.Facing = c.facing;
    p.Animation = AnimWalk;
    w.hold(c.left, c.right);
    p.PlayerMovementGround();
    EXPECT_NEAR(p.Gsp.value(), c.gspAfter, kTol);
    EXPECT_EQ(p.Facing, c.facingAfter);
    EXPECT_EQ(p.Animation == AnimSkid, c.skid);
    EXPECT_EQ(w.played(sounds::SkidSound), c.skid);
}

// Reversing takes Dec 0.5 off; a result at or past 0 snaps to 0.5 the other way. A skid needs
// Gsp of 4 or more after this frame's braking.
INSTANTIATE_TEST_SUITE_P(Cases, GroundControl, ::testing::Values(
    ControlCase{"LeftAtRestTurnsAndAccelerates", 0, true, false, 1, -0.046875, -1, false},
    ControlCase{"LeftBrakes_0_3MinusHalfSnapsToMinusHalf", 0.3, true, false, 1, -0.5, 1, false},
    ControlCase{"LeftBrakes_0_5ToExactlyZeroSnapsToMinusHalf", 0.5, true, false, 1, -0.5, 1, false},
    ControlCase{"RightBrakes_Minus0_5ToExactlyZeroSnapsToHalf", -0.5, false, true, -1, 0.5, -1, false},
    ControlCase{"LeftAt4_4Gives3_9AndNoSkid", 4.4, true, false, 1, 3.9, 1, false},
    ControlCase{"LeftAt4_5Gives4AndSkids", 4.5, true, false, 1, 4.0, 1, true},
    ControlCase{"RightAtMinus4_5Skids", -4.5, false, true, -1, -4.0, -1, true},
    ControlCase{"LeftWinsWhenBothAreHeld", 1, true, true, 1, 0.5, 1, false},
    ControlCase{"RightBeyondTopSpeedIsLeftAlone", 8, false, true, 1, 8, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The floor band of the skid and of the at-rest animations: Angle at most 45 or at least 316.41
// (not 315).
TEST(GroundMovement, TheSkidAndRestBandsEndAt45And316_41) {
    struct Case {
        double angle;
        bool floor;
    };
    for (const Case c : {Case{45, true}, Case{45.1, false}, Case{315, false}, Case{316.40, false},
                         Case{316.41, true}, Case{360, true}}) {
        Walker w;
        Player& p = w.player();
        p.Angle = c.angle;
        p.Gsp = 4.5;
        p.Animation = AnimWalk;
        w.hold(true, false);
        p.PlayerMovementGround();
        EXPECT_EQ(p.Animation == AnimSkid, c.floor) << "Angle " << c.angle;
        p.Gsp = 0;
        p.Animation = AnimBalance;
        w.hold(false, false, true, false);
        p.PlayerMovementGround();
        EXPECT_EQ(p.Animation == AnimLookUp, c.floor) << "Angle " << c.angle;
    }
}

TEST(GroundMovement, GroundSpeedcapCutsASpeedBeyondTheTopAtOnce) {
    for (const bool cap : {false, true}) {
        Walker w;
        global.GroundSpeedcap = cap;
        Player& p = w.player();
        p.Gsp = 8;  // after unrolling, say
        w.hold(false, true);
        p.PlayerMovementGround();
        EXPECT_EQ(p.Gsp, cap ? 6 : 8) << "GroundSpeedcap " << cap;
        p.Gsp = -8;
        w.hold(true, false);
        p.PlayerMovementGround();
        EXPECT_EQ(p.Gsp, cap ? -6 : -8) << "GroundSpeedcap " << cap;
    }
}

// The skid and turn in whole frames, from 4.5 to the right with Left held:
//   frame 1: 4.5 - 0.5 = 4 (a skid starts, with its sound)
//   frames 2..8: 3.5, 3, ..., 0.5, still skidding (the skid only ends by pressing along the motion)
//   frame 9: 0.5 - 0.5 = 0, which snaps to -0.5; moving left with Left held ends the skid
//   frame 10: the turn: Facing -1, then -0.5 - 0.046875
TEST(GroundMovement, TheSkidAndTurn) {
    Walker w;
    Player& p = w.player();
    p.Gsp = 4.5;
    p.Animation = AnimWalk;
    w.hold(true, false);
    const double gsp[] = {4, 3.5, 3, 2.5, 2, 1.5, 1, 0.5, -0.5, -0.546875, -0.59375};
    for (int n = 1; n <= 11; ++n) {
        w.frame();
        ASSERT_NEAR(p.Gsp.value(), gsp[n - 1], kTol) << "frame " << n;
        ASSERT_EQ(p.Animation, n <= 8 ? AnimSkid : AnimWalk) << "frame " << n;
        ASSERT_EQ(p.Facing, n <= 9 ? 1 : -1) << "frame " << n;
    }
    EXPECT_TRUE(w.played(sounds::SkidSound));
}

TEST(GroundMovement, BasicNeverSkidsLooksUpOrCrouches) {
    Walker w;
    global.Character = Basic;
    Player& p = w.player();
    p.Gsp = 5;
    w.hold(true, false);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Animation, AnimWalk);
    EXPECT_FALSE(w.played(sounds::SkidSound));
    p.Gsp = 0;
    for (const bool up : {true, false}) {
        w.hold(false, false, up, !up);
        p.PlayerMovementGround();
        EXPECT_EQ(p.Animation, AnimIdle);
    }
}

TEST(GroundMovement, AtRestUpLooksUpDownCrouchesAndAPoseIsKept) {
    Walker w;
    Player& p = w.player();
    w.hold(false, false, true, false);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Animation, AnimLookUp);
    w.hold(false, false, false, true);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Animation, AnimCrouch);
    p.Animation = AnimPose;
    w.hold(false, false);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Animation, AnimPose);
    // On a slope steeper than the floor bands a player at rest keeps what it shows.
    p.Angle = 50;
    p.Animation = AnimBalance;
    w.hold(false, false, true, false);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Animation, AnimBalance);
}

TEST(GroundMovement, PushingShowsThePushUntilTheDirectionsAreReleased) {
    Walker w;
    Player& p = w.player();
    p.Pushing = true;
    w.hold(false, true);
    p.Gsp = 0;
    p.PlayerMovementGround();  // accelerating right does not clear the push
    EXPECT_EQ(p.Animation, AnimPush);
    w.hold(false, false);
    p.PlayerMovementGround();
    EXPECT_FALSE(p.Pushing);
}

// Past the wall, holding Right, the player picks up speed from rest by Acc: after n frames Gsp is
// 0.046875 n, a pixel a frame first at n = 22 (21 frames give 0.984375). Up to then it shows the
// push; from then on it walks, and the flag is gone.
TEST(GroundMovement, RunningOnFromAPushEndsIt) {
    Walker w;
    Player& p = w.player();
    p.Pushing = true;
    w.hold(false, true);
    for (int n = 1; n <= 40; ++n) {
        w.frame();
        ASSERT_EQ(p.Animation, n < 22 ? AnimPush : AnimWalk) << "frame " << n;
        ASSERT_EQ(p.Pushing, n < 22) << "frame " << n;
    }
}

// Against a wall the push holds: each touch stops the player (Gsp 0), and between touches it
// creeps a fraction of a pixel. A wall in column 8 (x 128 ..); standing at PosX 100 and holding
// Right, the player walks into it and from the first touch on shows the push in every frame.
TEST(GroundMovement, PushingAgainstAWallHoldsThePose) {
    std::vector<std::string> rows = long_flat();
    for (int r = 0; r < 4; ++r) rows[static_cast<std::size_t>(r)][8] = '#';
    PlayerWorld w(rows, 100, 64);
    Player& p = w.player();
    p.Grounded = true;
    w.hold(false, true);
    int touched = 0;
    for (int n = 1; n <= 120; ++n) {
        w.frame();
        if (!touched && p.Pushing) touched = n;
        if (touched && n > touched) {
            ASSERT_EQ(p.Animation, AnimPush) << "frame " << n;
        }
    }
    EXPECT_NE(touched, 0) << "the player never reached the wall";
    EXPECT_LT(p.PosX, 128 - 9);
}

// While locked the directions do nothing, and friction needs both released.
TEST(GroundMovement, TheGroundLockIgnoresTheDirectionsButNotFriction) {
    Walker w;
    Player& p = w.player();
    p.GroundLock = 10;
    p.Gsp = 1;
    w.hold(true, false);
    p.PlayerMovementGround();
    EXPECT_EQ(p.Gsp, 1);
    w.hold(false, false);
    p.PlayerMovementGround();
    EXPECT_NEAR(p.Gsp.value(), 0.953125, kTol);
}

// The walking slope factor is 0.125 dsin(Angle): dsin(30) = 0.5 gives 0.0625, dsin(20) = 0.34202
// gives 0.0427525, dsin(45) gives 0.0883883. At rest it applies only with TamzelSlopePhysics and
// a factor above 0.05078125; in the ceiling band 136.41 .. 225 nothing changes.
struct ResistCase {
    const char* name;
    double angle, gsp;
    bool tamzel;
    double gspAfter;
};
void PrintTo(const ResistCase& c, std::ostream* os) { *os << c.name; }
class SlopeResist : public ::testing::TestWithParam<ResistCase> {};

TEST_P(SlopeResist, TheSlopeFactor) {
    const ResistCase& c = GetParam();
    Walker w;
    global.TamzelSlopePhysics = c.tamzel;
    Player& p = w.player();
    p.Angle = c.angle;
    p.Gsp = c.gsp;
    p.PlayerSlopeResist();
    EXPECT_NEAR(p.Gsp.value(), c.gspAfter, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlopeResist, ::testing::Values(
    ResistCase{"UphillAt45", 45, 3, false, 3 - 0.0883883},
    ResistCase{"DownhillAt45", 45, -3, false, -3 - 0.0883883},
    ResistCase{"RestOn30StaysWithoutTamzel", 30, 0, false, 0},
    ResistCase{"RestOn30SlidesWithTamzel", 30, 0, true, -0.0625},
    ResistCase{"RestOn20StaysWithTamzel", 20, 0, true, 0},
    ResistCase{"RestOn330SlidesRightWithTamzel", 330, 0, true, 0.0625},
    ResistCase{"NoFactorAt136_41", 136.41, 3, false, 3},
    ResistCase{"NoFactorAt225", 225, 3, false, 3},
    ResistCase{"FactorAt136_40", 136.40, 3, false, 3 - 0.125 * 0.6896195},
    ResistCase{"FactorAt226", 226, 3, false, 3 + 0.125 * 0.7193398}),
    [](const auto& info) { return std::string(info.param.name); });

// The release from a slope too steep for the speed.
struct RepelCase {
    const char* name;
    double angle, gsp;
    bool tamzel;
    bool grounded;
    double gspAfter;
    double lock;
};
void PrintTo(const RepelCase& c, std::ostream* os) { *os << c.name; }
class SlopeRepel : public ::testing::TestWithParam<RepelCase> {};

TEST_P(SlopeRepel, ReleaseOrSlide) {
    const RepelCase& c = GetParam();
    Walker w;
    global.TamzelSlopePhysics = c.tamzel;
    Player& p = w.player();
    p.Angle = c.angle;
    p.Gsp = c.gsp;
    p.Xsp = 0.25;
    p.PlayerSlopeRepel();
    EXPECT_EQ(p.Grounded, c.grounded);
    EXPECT_NEAR(p.Gsp.value(), c.gspAfter, kTol);
    EXPECT_EQ(p.GroundLock, c.lock);
    EXPECT_EQ(p.Xsp, 0.25);  // it leaves along the surface
}

// Classic: 46.41 .. 315 and abs(Gsp) below 2.5 drops with Gsp 0 and a 30-frame lock.
// Tamzel: 35.16 .. 326.25 below 2.5; inside 68.91 .. 292.5 it drops keeping Gsp, outside it slides
// 0.5 downhill (+ above 180, - below); a 30-frame lock either way.
INSTANTIATE_TEST_SUITE_P(Cases, SlopeRepel, ::testing::Values(
    RepelCase{"ClassicWallAt90Drops", 90, 2, false, false, 0, 30},
    RepelCase{"ClassicFastEnoughStays", 90, 2.5, false, true, 2.5, 0},
    RepelCase{"ClassicAt46_41Drops", 46.41, -1, false, false, 0, 30},
    RepelCase{"ClassicAt46_40Stays", 46.40, -1, false, true, -1, 0},
    RepelCase{"ClassicAt315Drops", 315, 1, false, false, 0, 30},
    RepelCase{"ClassicAt316Stays", 316, 1, false, true, 1, 0},
    RepelCase{"TamzelWallAt90DropsKeepingGsp", 90, 2, true, false, 2, 30},
    RepelCase{"TamzelAt40SlidesDownhill", 40, 1, true, true, 0.5, 30},
    RepelCase{"TamzelAt300SlidesDownhill", 300, 1, true, true, 1.5, 30},
    RepelCase{"TamzelAt35_15Stays", 35.15, 1, true, true, 1, 0},
    RepelCase{"TamzelAt326_25Slides", 326.25, 1, true, true, 1.5, 30},
    RepelCase{"TamzelAt68_91Drops", 68.91, 1, true, false, 1, 30},
    RepelCase{"TamzelAt292_5Drops", 292.5, 1, true, false, 1, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlopeRepel, TheLockOnlyCountsDownAndStickToConvexStopsAll) {
    Walker w;
    Player& p = w.player();
    p.Angle = 90;
    p.Gsp = 1;
    p.GroundLock = 2;
    p.PlayerSlopeRepel();
    EXPECT_TRUE(p.Grounded);
    EXPECT_EQ(p.GroundLock, 1);
    p.StickToConvex = true;
    p.PlayerSlopeRepel();
    EXPECT_EQ(p.GroundLock, 1);
    p.StickToConvex = false;
    p.PlayerSlopeRepel();
    p.PlayerSlopeRepel();
    EXPECT_FALSE(p.Grounded);
    EXPECT_EQ(p.GroundLock, 30);
}

// --- rolling ----------------------------------------------------------------------------------

struct RollStartCase {
    const char* name;
    double gsp;
    bool left, right;
    bool wexor;
    double character;
    bool rolls;
    double animation;
};
void PrintTo(const RollStartCase& c, std::ostream* os) { *os << c.name; }
class RollStart : public ::testing::TestWithParam<RollStartCase> {};

TEST_P(RollStart, DownWhileMoving) {
    const RollStartCase& c = GetParam();
    Walker w;
    global.WexorCrouch = c.wexor;
    global.Character = c.character;
    Player& p = w.player();
    p.Gsp = c.gsp;
    p.Animation = AnimWalk;
    w.hold(c.left, c.right, false, true);
    p.PlayerRollStart();
    EXPECT_EQ(p.Spinning, c.rolls);
    EXPECT_EQ(p.Animation, c.animation);
    EXPECT_EQ(p.PosY, c.rolls ? 49 : 44);  // the ball's bottom stays: + 19 - 14
    EXPECT_EQ(p.RadiusY, c.rolls ? 14 : 19);
    EXPECT_EQ(p.RadiusX, c.rolls ? 7 : 9);
    EXPECT_EQ(w.played(sounds::RollSound), c.rolls);
}

INSTANTIATE_TEST_SUITE_P(Cases, RollStart, ::testing::Values(
    RollStartCase{"At0_49NoRoll", 0.49, false, false, false, Dashel, false, AnimWalk},
    RollStartCase{"At0_5Rolls", 0.5, false, false, false, Dashel, true, AnimRoll},
    RollStartCase{"MovingLeftAtHalfRolls", -0.5, false, false, false, Dashel, true, AnimRoll},
    RollStartCase{"WithLeftHeldNoRoll", 3, true, false, false, Dashel, false, AnimWalk},
    RollStartCase{"WithRightHeldNoRoll", 3, false, true, false, Dashel, false, AnimWalk},
    RollStartCase{"BasicNeverRolls", 3, false, false, false, Basic, false, AnimWalk},
    RollStartCase{"WexorAt0_5Crouches", 0.5, false, false, true, Dashel, false, AnimCrouch},
    RollStartCase{"WexorAt1Rolls", 1, false, false, true, Dashel, true, AnimRoll}),
    [](const auto& info) { return std::string(info.param.name); });

// A rolling player on flat ground, one PlayerMovementRoll.
struct RollCase {
    const char* name;
    double gsp;
    bool left, right;
    bool wexor;
    double gspAfter;
    bool stillRolling;
};
void PrintTo(const RollCase& c, std::ostream* os) { *os << c.name; }
class RollMovement : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollMovement, OneFrameOfRolling) {
    const RollCase& c = GetParam();
    Walker w;
    global.WexorCrouch = c.wexor;
    Player& p = w.player();
    p.Spinning = true;
    p.RadiusX = 7;
    p.RadiusY = 14;
    p.PosY = 49;
    p.Gsp = c.gsp;
    w.hold(c.left, c.right);
    p.PlayerMovementRoll();
    EXPECT_NEAR(p.Gsp.value(), c.gspAfter, kTol);
    EXPECT_EQ(p.Spinning, c.stillRolling);
    EXPECT_EQ(p.PosY, c.stillRolling ? 49 : 44);
    EXPECT_EQ(p.RadiusY, c.stillRolling ? 14 : 19);
    if (!c.stillRolling) {
        EXPECT_EQ(p.Animation, AnimIdle);
    }
}

// RollDec 0.125 only brakes; RollFrc 0.0234375 always; the roll ends at Gsp 0 (Wexor: below 0.5).
INSTANTIATE_TEST_SUITE_P(Cases, RollMovement, ::testing::Values(
    RollCase{"FrictionOnly", 3, false, false, false, 2.9765625, true},
    RollCase{"HoldingAlongNeverAccelerates", 3, false, true, false, 2.9765625, true},
    // 3 - 0.125 = 2.875 from Left, then Right only faces; less friction 2.8515625.
    RollCase{"BothHeld", 3, true, true, false, 2.8515625, true},
    // 0.125 - 0.125 is exactly 0: it stays 0 and the roll ends in this frame.
    RollCase{"BrakeToExactlyZeroEnds", 0.125, true, false, false, 0, false},
    // -0.125 + 0.125 = 0, which the right side snaps to 0.5; less friction 0.4765625.
    RollCase{"BrakeFromTheLeftSnapsToHalf", -0.125, false, true, false, 0.4765625, true},
    RollCase{"FrictionToZeroEnds", 0.02, false, false, false, 0, false},
    RollCase{"SlowRollGoesOnWithoutWexor", 0.4, false, false, false, 0.3765625, true},
    RollCase{"SlowRollEndsWithWexor", 0.4, false, false, true, 0.3765625, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RollMovement, TheScreenSpeedCapAndNoRollSpeedLimit) {
    for (const bool noLimit : {false, true}) {
        Walker w;
        global.NoRollSpeedLimit = noLimit;
        Player& p = w.player();
        p.Spinning = true;
        p.Gsp = 20;
        p.PlayerMovementRoll();
        // 20 - 0.0234375; only Xsp is capped.
        EXPECT_NEAR(p.Gsp.value(), 19.9765625, kTol);
        EXPECT_NEAR(p.Xsp.value(), noLimit ? 19.9765625 : 16, kTol) << "NoRollSpeedLimit " << noLimit;
    }
}

// Rolling down a 45-degree slope (rising to the right, so downhill is -x) from rest: sign(0)
// differs from sign(dsin 45), so the downhill factor 0.3125 x 0.70710678 = 0.22097087 applies,
// less friction 0.0234375: each frame Gsp falls by 0.19753337. Against it (rolling uphill, Gsp
// 3) the factor is 0.078125 x 0.70710678 = 0.05524272.
TEST(RollMovement, RollingDownASlopeGathersSpeed) {
    Walker w;
    Player& p = w.player();
    p.Spinning = true;
    p.Angle = 45;
    for (int n = 1; n <= 5; ++n) {
        p.PlayerSlopeResistRoll();
        p.PlayerMovementRoll();
        ASSERT_NEAR(p.Gsp.value(), -0.19753337 * n, 1e-7) << "frame " << n;
        ASSERT_NEAR(p.Xsp.value(), -0.19753337 * n * 0.70710678, 1e-7) << "frame " << n;
        ASSERT_NEAR(p.Ysp.value(), 0.19753337 * n * 0.70710678, 1e-7) << "frame " << n;  // down the slope
    }
    p.Gsp = 3;
    p.PlayerSlopeResistRoll();
    EXPECT_NEAR(p.Gsp.value(), 3 - 0.05524272, 1e-7);
}

// A forced roll never stands up: at rest it is sent off at 2 again; a slow one (0.4 less friction,
// 0.3765625) goes on even with WexorCrouch, whose end of the roll it skips.
TEST(RollMovement, AForcedRollNeverEnds) {
    const struct {
        double gsp;
        bool wexor;
        double gspAfter;
    } cases[] = {{0, false, 2}, {0.4, true, 0.3765625}};
    for (const auto& c : cases) {
        Walker w;
        global.WexorCrouch = c.wexor;
        Player& p = w.player();
        p.ForcedRoll = true;
        p.Spinning = true;
        p.RadiusX = 7;
        p.RadiusY = 14;
        p.PosY = 49;
        p.Gsp = c.gsp;
        p.PlayerMovementRoll();
        EXPECT_NEAR(p.Gsp.value(), c.gspAfter, kTol) << "Gsp " << c.gsp;
        EXPECT_TRUE(p.Spinning) << "Gsp " << c.gsp;
        EXPECT_EQ(p.PosY, 49) << "Gsp " << c.gsp;
    }
}

// The rolling slope factor rests on ceiling angles from 136.41 (not 135) to 225, Gsp 3:
//  136: dsin = sin 44 = 0.69465837, the sign of Gsp: uphill 0.078125 x 0.69465837 = 0.05427019,
//    Gsp 2.94572981;
//  136.41 and 225: no factor, Gsp 3;
//  225.1: dsin = -sin 45.1 = -0.70833984, against Gsp: downhill 0.3125 x -0.70833984 =
//    -0.22135620, Gsp 3.22135620.
TEST(RollMovement, NoRollingSlopeFactorOnTheCeilingBand) {
    const struct {
        double angle, gspAfter;
    } cases[] = {{136, 2.94572981}, {136.41, 3}, {225, 3}, {225.1, 3.22135620}};
    for (const auto& c : cases) {
        Walker w;
        Player& p = w.player();
        p.Spinning = true;
        p.Angle = c.angle;
        p.Gsp = 3;
        p.PlayerSlopeResistRoll();
        EXPECT_NEAR(p.Gsp.value(), c.gspAfter, 1e-8) << "Angle " << c.angle;
    }
}

TEST(RollMovement, ABallAtRestOnFlatGroundStandsUpInThatFrame) {
    Walker w;
    Player& p = w.player();
    p.Spinning = true;
    p.PosY = 49;
    p.PlayerSlopeResistRoll();
    p.PlayerMovementRoll();
    EXPECT_FALSE(p.Spinning);
    EXPECT_EQ(p.PosY, 44);
}

}  // namespace
}  // namespace qm
