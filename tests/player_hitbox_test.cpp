// The player's boxes for the level objects and the angle its sprite is drawn at.
#include <gtest/gtest.h>

#include "tests/player_world.h"

namespace qm {
namespace {

using testing::PlayerWorld;

std::vector<std::string> open_air() { return std::vector<std::string>(8, std::string(20, '.')); }

// Each coordinate floored on its own. At (100.5, 200.7): body x 92.5 .. 108.5; standing
// (RadiusY 19) y 200.7 -+ 16; ball (14) -+ 11; crouching 196.7 .. 216.7; wide -+ 24.
struct BoxCase {
    const char* name;
    double radiusY, animation;
    HitboxRect body;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }
class HitboxUpdate : public ::testing::TestWithParam<BoxCase> {};

TEST_P(HitboxUpdate, BodyAndWideBox) {
    const BoxCase& c = GetParam();
    PlayerWorld w(open_air(), 100, 100);
    Player& p = w.player();
    p.PosX = 100.5;
    p.PosY = 200.7;
    p.RadiusY = c.radiusY;
    p.Animation = c.animation;
    p.PlayerHitboxUpdate();
    ASSERT_EQ(p.HitboxData.size(), 2u);
    EXPECT_EQ(p.HitboxData[0], c.body);
    EXPECT_EQ(p.HitboxData[1], (HitboxRect{76, 176, 124, 224}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HitboxUpdate, ::testing::Values(
    BoxCase{"Standing", 19, AnimIdle, {92, 184, 108, 216}},
    BoxCase{"Ball", 14, AnimRoll, {92, 189, 108, 211}},
    BoxCase{"Crouching", 19, AnimCrouch, {92, 196, 108, 216}}),
    [](const auto& info) { return std::string(info.param.name); });

// Smooth grounded turns: VisualAngle = darctan2(dsin t + dsin(VA) k, dcos t + dcos(VA) k) with
// t = Angle and k = 2 - (|Gsp| / 16 + |Gsp| / 32) in 35.16 .. 324.84, else t = 360 and
// k = 2 - |Gsp| / 16.
//   Angle 90, Gsp 0, VA 360: darctan2(1, 2) = 26.5650512
//   Angle 90, Gsp 16, VA 360: k 0.5, darctan2(1, 0.5) = 63.4349488
//   Angle 350, Gsp 0, VA 350: darctan2(2 dsin 350, 1 + 2 dcos 350) = darctan2(-0.3472964, 2.9696155)
//     = -6.6704369
//   Angle 350, Gsp 16, VA 350: k 1, darctan2(-0.1736482, 1.9848078) = -5 (half the 350 to 360 gap)
// Airborne: VA <= 0 gets 360 first, then 2.8125 towards 0 (below 180) or 360.
// Classic: ceil((Angle - 22.5) / 45) x 45 in 23.91 .. 337.5, else 360.
struct TurnCase {
    const char* name;
    bool smooth, grounded;
    double animation, angle, gsp, visualAngle;
    double after;
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class Rotation : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Rotation, TheDrawingAngle) {
    const TurnCase& c = GetParam();
    PlayerWorld w(open_air(), 100, 100);
    global.SmoothRotation = c.smooth;
    Player& p = w.player();
    p.Grounded = c.grounded;
    p.Animation = c.animation;
    p.Angle = c.angle;
    p.Gsp = c.gsp;
    p.VisualAngle = c.visualAngle;
    p.PlayerRotation();
    EXPECT_NEAR(p.VisualAngle.value(), c.after, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rotation, ::testing::Values(
    TurnCase{"RollIsUpright", true, true, AnimRoll, 90, 3, 45, 360},
    TurnCase{"IdleIsUpright", true, true, AnimIdle, 90, 0, 45, 360},
    TurnCase{"SmoothAtRestOnAWall", true, true, AnimWalk, 90, 0, 360, 26.5650512},
    TurnCase{"SmoothFastOnAWall", true, true, AnimWalk, 90, 16, 360, 63.4349488},
    TurnCase{"SmoothOutsideTheBandGoesNegative", true, true, AnimWalk, 350, 0, 350, -6.6704369},
    TurnCase{"SmoothOutsideTheBandFast", true, true, AnimWalk, 350, 16, 350, -5},
    TurnCase{"AirborneFromMinus10", true, false, AnimWalk, 0, 0, -10, 352.8125},
    TurnCase{"AirborneFrom90", true, false, AnimWalk, 0, 0, 90, 87.1875},
    TurnCase{"AirborneFrom0", true, false, AnimWalk, 0, 0, 0, 360},
    TurnCase{"Classic23_91", false, true, AnimWalk, 23.91, 0, 0, 45},
    TurnCase{"Classic67_5", false, true, AnimWalk, 67.5, 0, 0, 45},
    TurnCase{"Classic67_6", false, true, AnimWalk, 67.6, 0, 0, 90},
    TurnCase{"Classic337_5", false, true, AnimWalk, 337.5, 0, 0, 315},
    TurnCase{"Classic337_6", false, true, AnimWalk, 337.6, 0, 0, 360},
    TurnCase{"Classic23_9", false, true, AnimWalk, 23.9, 0, 0, 360},
    TurnCase{"ClassicAirborneToo", false, false, AnimWalk, 90, 0, 0, 90}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
