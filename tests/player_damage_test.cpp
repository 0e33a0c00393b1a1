// The edges of the playable area, the fall-out line, hurts with their knock-back and kills.
#include <gtest/gtest.h>

#include "audio/audio_commands.h"
#include "tests/player_world.h"

namespace qm {
namespace {

using testing::PlayerWorld;

constexpr double kTol = 1e-9;

// Open air, 320 x 128: nothing for the sensors to find.
std::vector<std::string> open_air() { return std::vector<std::string>(8, std::string(20, '.')); }

struct Room : PlayerWorld {
    Room() : PlayerWorld(open_air(), 160, 100) {}
};

// The test is on floor(PosX + Xsp), the position the player is about to take. Limits: left 16 at
// the room edge, else LeftBoundary + 10; right RightBoundary - 24 at the room edge (320), else
// RightBoundary - 11; once the stage is finished RightBoundary + 40, without a push.
struct BoundCase {
    const char* name;
    double left, right;
    bool finished;
    double posX, xsp, facing;
    bool spinning;
    double posXAfter, xspAfter;
    bool pushing;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }
class LevelBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(LevelBound, TheLimits) {
    const BoundCase& c = GetParam();
    Room w;
    Stage& s = w.stage();
    s.LeftBoundary = c.left;
    s.RightBoundary = c.right;
    s.IsFinished = c.finished;
    Player& p = w.player();
    p.PosX = c.posX;
    p.Xsp = c.xsp;
    p.Gsp = c.xsp;
    p.Facing = c.facing;
    p.Spinning = c.spinning;
    p.PlayerLevelBound();
    EXPECT_NEAR(p.PosX.value(), c.posXAfter, kTol);
    EXPECT_NEAR(p.Xsp.value(), c.xspAfter, kTol);
    EXPECT_NEAR(p.Gsp.value(), c.xspAfter, kTol);
    EXPECT_EQ(p.Pushing, c.pushing);
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelBound, ::testing::Values(
    BoundCase{"LeftRoomEdgeStopsAt16WithoutPush", 0, 320, false, 17, -2, -1, false, 16, 0, false},
    BoundCase{"LeftInnerStopsAt110WithPush", 100, 320, false, 112, -3, -1, false, 110, 0, true},
    BoundCase{"LeftInnerRollingNoPush", 100, 320, false, 112, -3, -1, true, 110, 0, false},
    BoundCase{"LeftInnerFacingAwayNoPush", 100, 320, false, 112, -3, 1, false, 110, 0, false},
    // floor(16.9 - 0.5) = 16 is not below 16: the player moves on to 16.4.
    BoundCase{"FlooredTargetOnTheLimitPasses", 0, 320, false, 16.9, -0.5, -1, false, 16.9, -0.5, false},
    BoundCase{"RightRoomEdgeStops24Before", 0, 320, false, 295, 2, 1, false, 296, 0, false},
    BoundCase{"RightInnerStops11BeforeWithPush", 0, 200, false, 188, 2, 1, false, 189, 0, true},
    BoundCase{"RightInnerOnTheLimitPasses", 0, 200, false, 188, 1.5, 1, false, 188, 1.5, false},
    BoundCase{"FinishedRunsOnPastTheInnerLimit", 0, 200, true, 230, 3, 1, false, 230, 3, false},
    BoundCase{"FinishedStops40BeyondWithoutPush", 0, 200, true, 238, 3, 1, false, 240, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelBound, TheDeathLineKillsOnePixelBelowIt) {
    struct Case {
        double posY;
        bool death, drown;
        bool dies;
    };
    // floor(PosY) must be above DeathBoundary 100.
    for (const Case c : {Case{100.9, false, false, false}, Case{101, false, false, true}, Case{150, false, true, false}}) {
        Room w;
        w.stage().DeathBoundary = 100;
        Player& p = w.player();
        p.PosY = c.posY;
        p.Drown = c.drown;
        p.PlayerLevelBound();
        EXPECT_EQ(p.Death, c.dies) << "PosY " << c.posY;
        EXPECT_EQ(w.played(sounds::HitSound), c.dies) << "PosY " << c.posY;
    }
}

// The fall-out death in whole frames. From rest at PosY 80 the player falls 0.109375 k (k - 1) in
// k frames: after frame 11 it is at 80 + 12.03125 = 92.03125, so frame 12's bound test sees
// floor 92 > 90 and kills; that frame still moves it by the death leap: 92.03125 - 7 = 85.03125,
// and Ysp -7 + 0.21875.
TEST(LevelBound, FallingOutOfTheStageKills) {
    Room w;
    w.stage().DeathBoundary = 90;
    const Player& p = w.player();
    for (int k = 1; k <= 11; ++k) {
        w.frame();
        ASSERT_FALSE(p.Death) << "frame " << k;
        ASSERT_NEAR(p.PosY.value(), 80 + 0.109375 * k * (k - 1), kTol) << "frame " << k;
    }
    w.frame();
    EXPECT_TRUE(p.Death);
    EXPECT_NEAR(p.PosY.value(), 85.03125, kTol);
    EXPECT_NEAR(p.Ysp.value(), -6.78125, kTol);
    EXPECT_FALSE(w.camera().Enabled);
    EXPECT_FALSE(p.AllowCollision);
    EXPECT_EQ(p.Animation, AnimDeath);
    EXPECT_EQ(p.depth, 50);
    // It goes on falling with gravity; the fall-out test does not kill again.
    w.quiet();
    w.frame();
    EXPECT_NEAR(p.PosY.value(), 85.03125 - 6.78125, kTol);
    EXPECT_FALSE(w.played(sounds::HitSound));
}

// Hurt from a hazard: Xsp 2 away from it when floor(PosX) > floor(its x), else -2.
struct KnockCase {
    const char* name;
    double posX, sourceX;
    double xsp;
};
void PrintTo(const KnockCase& c, std::ostream* os) { *os << c.name; }
class KnockBack : public ::testing::TestWithParam<KnockCase> {};

TEST_P(KnockBack, AwayFromTheSource) {
    const KnockCase& c = GetParam();
    Room w;
    Player& p = w.player();
    p.PosX = c.posX;
    p.Grounded = true;
    p.Spinning = true;
    p.Jumping = true;
    p.OnObject = 100001;
    p.RadiusX = 7;
    p.RadiusY = 14;
    p.PosY = 85;
    w.hurtFrom(c.sourceX, 85);
    EXPECT_EQ(p.Xsp, c.xsp);
    EXPECT_EQ(p.Ysp, -4);
    EXPECT_EQ(p.Grv, 0.1875);
    EXPECT_TRUE(p.Hurt);
    EXPECT_EQ(p.Animation, AnimHurt);
    EXPECT_EQ(p.InvincibilityFrames, 120);
    EXPECT_TRUE(p.AirLock);
    EXPECT_FALSE(p.Grounded || p.Spinning || p.Jumping || truthy(p.OnObject));
    // The standing box without moving PosY.
    EXPECT_EQ(p.RadiusX, 9);
    EXPECT_EQ(p.RadiusY, 19);
    EXPECT_EQ(p.PosY, 85);
    EXPECT_TRUE(w.played(sounds::HitSound));
}

INSTANTIATE_TEST_SUITE_P(Cases, KnockBack, ::testing::Values(
    KnockCase{"SourceTenPixelsLeft", 160, 150, 2},
    KnockCase{"SourceRight", 160, 170, -2},
    KnockCase{"SameFlooredXKnocksLeft", 160.7, 160.2, -2}),
    [](const auto& info) { return std::string(info.param.name); });

// The knock-back flight: no air control, no drag, gravity 0.1875. After k frames
// PosX = 160 + 2 k and PosY = 80 - 4 k + 0.09375 k (k - 1).
TEST(KnockBack, FliesWithoutControlOrDrag) {
    Room w;
    const Player& p = w.player();
    w.hurtFrom(150, 80);
    w.hold(true, false);
    for (int k = 1; k <= 10; ++k) {
        w.frame();
        ASSERT_NEAR(p.PosX.value(), 160 + 2.0 * k, kTol) << "frame " << k;
        ASSERT_NEAR(p.PosY.value(), 80 - 4.0 * k + 0.09375 * k * (k - 1), kTol) << "frame " << k;
    }
}

struct GateCase {
    const char* name;
    double invincibility;
    bool hurt;
    bool kill;
    bool guardPlaying;
    bool hits;
    bool sound;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
class DamageGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(DamageGate, InvincibilityDeathAndTheGuardSound) {
    const GateCase& c = GetParam();
    Room w;
    Player& p = w.player();
    p.InvincibilityFrames = c.invincibility;
    p.Hurt = c.hurt;
    if (c.guardPlaying) audio_sfx_play(sounds::HitGuardSound, false);
    player_damage(false, false, c.kill);
    EXPECT_EQ(c.kill ? p.Death : p.Ysp == -4, c.hits);
    if (c.kill && c.hits) {
        EXPECT_EQ(p.InvincibilityFrames, 0);
    }
    EXPECT_EQ(w.played(sounds::HitSound), c.sound);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamageGate, ::testing::Values(
    GateCase{"HurtWhenNotInvincible", 0, false, false, false, true, true},
    GateCase{"HalfAFrameIsNotInvincible", 0.5, false, false, false, true, true},
    GateCase{"NoHurtWhileInvincible", 1, false, false, false, false, false},
    GateCase{"AKillWhileHurtKills", 120, true, true, false, true, true},
    GateCase{"SilentWhileTheGuardSoundPlays", 0, false, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Damage, TheDeadAreNotHurtOrKilledAgain) {
    Room w;
    Player& p = w.player();
    player_damage(false, false, true);
    EXPECT_TRUE(p.Death);
    EXPECT_EQ(p.Ysp, -7);
    p.Ysp = 3;
    w.quiet();
    player_damage(false, false, true);
    player_damage(false, false, false);
    EXPECT_EQ(p.Ysp, 3);
    EXPECT_FALSE(w.played(sounds::HitSound));
}

}  // namespace
}  // namespace qm
