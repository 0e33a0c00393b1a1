// The player's start, its frame gate and the order of its begin step, run frame by frame in a small
// room: what a frame moves, what it leaves alone, and the position history.
#include <gtest/gtest.h>

#include "tests/player_world.h"

namespace qm {
namespace {

using testing::PlayerWorld;

// A floor of full tiles from y 64 down; the player placed at (160, 64) stands on it with its centre
// at y 44 (64 - 19 - 1) and the bottom of its box on the last free row, 63.
const std::vector<std::string> kFlat = {
    "....................",
    "....................",
    "....................",
    "....................",
    "####################",
    "####################",
};
// Open air: nothing within reach of the player's sensors.
const std::vector<std::string> kOpen = {
    "....................", "....................", "....................", "....................",
    "....................", "....................", "....................", "....................",
};

constexpr double kTol = 1e-9;

TEST(PlayerStartup, EveryVariableStartsAsTheTableSays) {
    PlayerWorld w(kFlat, 160, 64);
    const Player& p = w.player();
    EXPECT_EQ(p.PosX, 160);
    EXPECT_EQ(p.PosY, 44);  // 64 - RadiusY 19 - 1
    EXPECT_EQ(p.Xsp, 0);
    EXPECT_EQ(p.Ysp, 0);
    EXPECT_EQ(p.Gsp, 0);
    EXPECT_EQ(p.Angle, 0);
    EXPECT_EQ(p.Grv, 0.21875);
    EXPECT_FALSE(p.Grounded);
    EXPECT_FALSE(p.Spinning);
    EXPECT_TRUE(p.AllowCollision);
    EXPECT_TRUE(p.AllowMovement);
    EXPECT_EQ(p.Facing, 1);
    EXPECT_EQ(p.Animation, AnimIdle);
    EXPECT_EQ(p.sprite_index, Player::IdleSprite);
    EXPECT_EQ(p.RadiusX, 9);
    EXPECT_EQ(p.RadiusY, 19);
    EXPECT_EQ(p.CollisionMode[0], Floor);
    EXPECT_EQ(p.CollisionMode[1], 0);
    // The create event writes the constants right after the start.
    EXPECT_EQ(p.Acc, 0.046875);
    EXPECT_EQ(p.Dec, 0.5);
    EXPECT_EQ(p.Frc, 0.046875);
    EXPECT_EQ(p.RollDec, 0.125);
    EXPECT_EQ(p.RollFrc, 0.0234375);
    EXPECT_EQ(p.AirAcc, 0.09375);
    EXPECT_EQ(p.TopAcc, 6);
    EXPECT_EQ(p.JumpMin, -4);
    EXPECT_EQ(p.Jump, -6.5);
}

TEST(PlayerStartup, TheCameraStartsOnThePlayerAndTheBoxesExist) {
    PlayerWorld w(kFlat, 160, 64);
    // PosX - 320 / 2 and PosY - 224 / 2 + 16.
    EXPECT_EQ(w.camera().PosX, 0);
    EXPECT_EQ(w.camera().PosY, 44 - 112 + 16);
    const Player& p = w.player();
    ASSERT_EQ(p.HitboxData.size(), 2u);
    // Body: 160 -+ 8, 44 -+ (19 - 3); wide: -+ 24.
    EXPECT_EQ(p.HitboxData[0], (HitboxRect{152, 28, 168, 60}));
    EXPECT_EQ(p.HitboxData[1], (HitboxRect{136, 20, 184, 68}));
}

TEST(PlayerStartup, TheHistoryHoldsTheRoomPositionNotTheBoxCentre) {
    PlayerWorld w(kOpen, 100, 50);
    const Player& p = w.player();
    ASSERT_EQ(p.RecordedPosX.size(), 32u);
    ASSERT_EQ(p.RecordedPosY.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(p.RecordedPosX[static_cast<std::size_t>(i)], 100);
        EXPECT_EQ(p.RecordedPosY[static_cast<std::size_t>(i)], 50);
    }
}

TEST(PlayerPosition, AnAirFrameFromRestMovesNothingAndEndsWithGravity) {
    PlayerWorld w(kOpen, 100, 50);
    w.frame();
    const Player& p = w.player();
    EXPECT_EQ(p.PosY, 30);         // moved by Ysp 0
    EXPECT_EQ(p.Ysp, 0.21875);     // gravity after the move
    // The newest entry is this frame's position; the oldest room position dropped.
    ASSERT_EQ(p.RecordedPosX.size(), 32u);
    EXPECT_EQ(p.RecordedPosX[0], 100);
    EXPECT_EQ(p.RecordedPosY[0], 30);
    EXPECT_EQ(p.RecordedPosY[1], 50);
    EXPECT_EQ(p.RecordedPosY[31], 50);
    w.frame();
    EXPECT_EQ(p.PosY, 30.21875);
    EXPECT_EQ(p.Ysp, 0.4375);
    EXPECT_EQ(p.RecordedPosY[0], 30.21875);
    EXPECT_EQ(p.RecordedPosY[1], 30);
}

TEST(PlayerPosition, WithoutMovementNothingMovesFallsOrIsRecorded) {
    PlayerWorld w(kOpen, 100, 50);
    Player& p = w.player();
    p.AllowMovement = false;
    p.Xsp = 3;
    p.Ysp = 1;
    w.frame();
    EXPECT_EQ(p.PosX, 100);
    EXPECT_EQ(p.PosY, 30);
    EXPECT_EQ(p.Ysp, 1);
    EXPECT_EQ(p.RecordedPosY[0], 50);
}

TEST(PlayerPipeline, TheFrameAJumpStartsMovesNothingAndKeepsLastFramesBoxes) {
    PlayerWorld w(kFlat, 160, 64);
    Player& p = w.player();
    p.Grounded = true;
    const auto boxes = p.HitboxData;
    w.hold(false, false, false, false, true);
    w.frame();
    EXPECT_FALSE(p.Grounded);
    EXPECT_TRUE(p.Jumping);
    EXPECT_EQ(p.Ysp, -6.5);
    EXPECT_EQ(p.PosY, 49);  // only the curl into the ball: 44 + 19 - 14
    EXPECT_EQ(p.HitboxData, boxes);
    EXPECT_EQ(p.RecordedPosY[0], 64);  // no history entry
}

TEST(PlayerPipeline, TheBranchChosenAtTheStartHoldsForTheWholeFrame) {
    PlayerWorld w(kFlat, 160, 64);
    Player& p = w.player();
    p.Grounded = true;
    p.Gsp = 2;
    p.Xsp = 2;
    w.hold(false, false, false, true);
    // Frame 1 walks: walking friction 2 - 0.046875, then the roll starts (PosY + 5).
    w.frame();
    EXPECT_TRUE(p.Spinning);
    EXPECT_NEAR(p.Gsp.value(), 1.953125, kTol);
    EXPECT_NEAR(p.PosX.value(), 161.953125, kTol);
    EXPECT_NEAR(p.PosY.value(), 49, kTol);
    // Frame 2 rolls: rolling friction 1.953125 - 0.0234375.
    w.frame();
    EXPECT_NEAR(p.Gsp.value(), 1.9296875, kTol);
    EXPECT_NEAR(p.PosX.value(), 163.8828125, kTol);
}

// Whether the begin and end steps run, by the stage's pause, a visible fade and the option.
struct GateCase {
    const char* name;
    bool paused;
    bool fadeVisible;
    bool fadeCheck;
    bool runs;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
class PlayerProcessGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(PlayerProcessGate, HeldPlayersNeitherMoveNorRefresh) {
    const GateCase& c = GetParam();
    PlayerWorld w(kOpen, 100, 50);
    global.FadeCheck = c.fadeCheck;
    w.stage().IsPaused = c.paused;
    w.palette().FadeFlag = c.fadeVisible ? 1 : 0;
    Player& p = w.player();
    p.Acc = 1;                // the end step's constants refresh would set 0.046875
    p.Animation = AnimRoll;   // the end step's rotation would set 360
    p.VisualAngle = 10;
    w.frame();
    EXPECT_EQ(p.PosY == 30.0 && p.Ysp == 0.21875, c.runs);
    EXPECT_EQ(p.Acc == 0.046875, c.runs);
    EXPECT_EQ(p.VisualAngle == 360, c.runs);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerProcessGate,
                         ::testing::Values(GateCase{"Free", false, false, true, true},
                                           GateCase{"Paused", true, false, true, false},
                                           GateCase{"FadeVisible", false, true, true, false},
                                           GateCase{"FadeVisibleWithoutFadeCheck", false, true, false, true},
                                           GateCase{"PausedWithoutFadeCheck", true, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerPhysicsHandle, ACharacterChangeTakesEffectAtTheNextEndStep) {
    PlayerWorld w(kOpen, 100, 50);
    global.Character = Basic;
    EXPECT_EQ(w.player().Jump, -6.5);
    w.frame();
    EXPECT_EQ(w.player().Jump, -5);
}

TEST(PlayerEnd, TheHistoryIsGoneAtRoomEnd) {
    PlayerWorld w(kOpen, 100, 50);
    Player& p = w.player();
    p.PlayerEnd();
    EXPECT_TRUE(p.RecordedPosX.empty());
    w.frame();  // moving on records nothing and does not fail
    EXPECT_TRUE(p.RecordedPosY.empty());
}

}  // namespace
}  // namespace qm
